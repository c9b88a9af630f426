#!/usr/bin/env bash
# 32-bit x86 Linux, cross-built and linked statically: the suite, every counting kernel the
# CPU has, and the same bytes as the x86-64 programs. The programs run natively where this
# kernel runs 32-bit programs, else under qemu-i386; GRIDTOOLS_I686_NATIVE=OFF takes
# qemu-i386 on any machine, as a kernel without 32-bit support would.
source "$(dirname "${BASH_SOURCE[0]}")/cross.sh"
need_packages g++ cmake make dpkg-dev libgtest-dev googletest g++-i686-linux-gnu qemu-user
if [ -n "${GRIDTOOLS_I686_NATIVE:-}" ]; then
  cross_cmake_args=(-DGRIDTOOLS_I686_NATIVE="$GRIDTOOLS_I686_NATIVE")
else
  # A build folder from another machine (or an earlier forced run) must ask again.
  cross_cmake_args=(-UGRIDTOOLS_I686_NATIVE)
fi
# shellcheck disable=SC2046  # one kernel name a word
cross_stage i686 cmake/i686-linux-gnu.cmake i386 $(x86_kernels)
