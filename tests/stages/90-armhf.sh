#!/usr/bin/env bash
# 32-bit ARM Linux (armhf), cross-built and run under qemu-user: the suite on a 32-bit
# machine whose char is unsigned, with the portable kernels, and the same bytes as the
# x86-64 programs. Built again as a 32-bit system on an AArch64 kernel sees itself (its
# processor named aarch64), the programs are the same, byte for byte: AArch64's NEON kernel
# is not theirs, and the .deb is still armhf's.
source "$(dirname "${BASH_SOURCE[0]}")/cross.sh"
need_packages g++ cmake make dpkg-dev libgtest-dev googletest qemu-user g++-arm-linux-gnueabihf
cross_stage armhf cmake/arm-linux-gnueabihf.cmake armhf

on_aarch64=build-armhf-on-aarch64
cmake -S . -B "$on_aarch64" -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake \
  -DCMAKE_SYSTEM_PROCESSOR=aarch64 -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON \
  -DGRIDTOOLS_TESTS=OFF >/dev/null
cmake --build "$on_aarch64" -j"$(nproc)" --target gridgen gridcount >/dev/null
for program in gridgen gridcount; do
  cmp -s "build-armhf/$program" "$on_aarch64/$program" ||
    { echo "FAIL: $program built as on an AArch64 kernel is not the suite's"; exit 1; }
done
grep -qxF 'set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "armhf")' "$on_aarch64/CPackConfig.cmake" ||
  { echo "FAIL: the .deb built as on an AArch64 kernel is not for armhf"; exit 1; }
echo "ok: the programs built as on an AArch64 kernel are the suite's, byte for byte, and its .deb is for armhf"
