#!/usr/bin/env bash
# 32-bit x86 Linux, cross-built: the programs carry the C library (-static-pie), the tests
# and the .deb's programs link against the target's shared one, as Debian i386 runs them:
# the suite, every counting kernel the CPU has, and the same bytes as the x86-64 programs.
# The programs run natively where this kernel runs 32-bit programs (with the machine's
# 32-bit libraries, installed here on x86-64), else under qemu-i386 with the cross
# compiler's libraries; GRIDTOOLS_I686_NATIVE=OFF takes qemu-i386 on any machine, as a
# kernel without 32-bit support would.
source "$(dirname "${BASH_SOURCE[0]}")/cross.sh"
need_packages g++ cmake make dpkg-dev libgtest-dev googletest g++-i686-linux-gnu qemu-user
if [ "$(dpkg --print-architecture)" = amd64 ] && [ "${GRIDTOOLS_I686_NATIVE:-}" != OFF ]; then
  need_packages libc6-i386 lib32stdc++6
fi
# Build folders configured when the programs were linked statically keep -static otherwise.
cross_cmake_args=(-UCMAKE_EXE_LINKER_FLAGS)
if [ -n "${GRIDTOOLS_I686_NATIVE:-}" ]; then
  cross_cmake_args+=(-DGRIDTOOLS_I686_NATIVE="$GRIDTOOLS_I686_NATIVE")
else
  # A build folder from another machine (or an earlier forced run) must ask again.
  cross_cmake_args+=(-UGRIDTOOLS_I686_NATIVE)
fi
cross_stage i686 cmake/i686-linux-gnu.cmake i386
