#!/usr/bin/env bash
# 32-bit ARM Linux (armhf), cross-built and run under qemu-user: the suite on a 32-bit
# machine whose char is unsigned, with the portable kernels, and the same bytes as the
# x86-64 programs. Built again as a 32-bit system on an AArch64 kernel sees itself (its
# processor named aarch64), the programs are the same, byte for byte: AArch64's NEON kernel
# is not theirs, and the .deb that build packs is still armhf's.
source "$(dirname "${BASH_SOURCE[0]}")/cross.sh"
source "$(dirname "${BASH_SOURCE[0]}")/stage_controls.sh"
need_packages g++ cmake make dpkg-dev libgtest-dev googletest qemu-user g++-arm-linux-gnueabihf
cross_stage armhf cmake/arm-linux-gnueabihf.cmake armhf

# check_built_on_aarch64 SUITE_BUILD BUILD: BUILD is configured for the processor aarch64, its
# programs are SUITE_BUILD's, byte for byte, and the .deb it packed is for armhf and named so.
check_built_on_aarch64() {
  local suite=$1 build=$2 processor program deb arch status=0
  processor=$(sed -n 's/^set(CMAKE_SYSTEM_PROCESSOR "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeSystem.cmake)
  [ "$processor" = aarch64 ] ||
    { echo "FAIL: $build is configured for the processor ${processor:-none}, not aarch64"; return 1; }
  for program in gridgen gridcount; do
    cmp -s "$suite/$program" "$build/$program" ||
      { echo "FAIL: $program built as on an AArch64 kernel is not the suite's"; status=1; }
  done
  deb=$(ls "$build"/gridtools_*.deb) || { echo "FAIL: no .deb in $build"; return 1; }
  arch=$(dpkg-deb -f "$deb" Architecture)
  [ "$arch" = armhf ] || { echo "FAIL: the .deb built as on an AArch64 kernel is for $arch, not armhf"; status=1; }
  check_deb_name "$deb" armhf || status=1
  return $status
}

on_aarch64="build-armhf-on-aarch64"
cmake -S . -B "$on_aarch64" -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake \
  -DCMAKE_SYSTEM_PROCESSOR=aarch64 -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON \
  -DGRIDTOOLS_TESTS=OFF >/dev/null
cmake --build "$on_aarch64" -j"$(nproc)" >/dev/null
rm -f "$on_aarch64"/gridtools[-_]*.{tar.gz,deb}
(cd "$on_aarch64" && cpack >cpack.log 2>&1) || { cat "$on_aarch64/cpack.log"; echo "FAIL: cpack in $on_aarch64"; exit 1; }
check_built_on_aarch64 build-armhf "$on_aarch64" || exit 1
echo "ok: the programs built as on an AArch64 kernel are the suite's, byte for byte, and its .deb is for armhf"

# Controls: the suite's own build in place of the one on AArch64, and that build with one
# thing wrong (its .deb's architecture, the .deb's name, its gridcount) as the table says.
status=0
must_fail "the suite's own build" "is configured for the processor armv7l, not aarch64" \
  check_built_on_aarch64 build-armhf build-armhf || status=1
deb=$(ls "$on_aarch64"/gridtools_*.deb)
version=$(dpkg-deb -f "$deb" Version)
for row in "a .deb for arm64|arm64|armhf|gridcount|for arm64, not armhf" \
  "a .deb named for arm64|armhf|arm64|gridcount|is not named as Debian names packages" \
  "a gridcount that is its gridgen|armhf|armhf|gridgen|gridcount built as on an AArch64 kernel is not the suite's"; do
  IFS='|' read -r name field_arch name_arch as_gridcount reason <<<"$row"
  wrong=$(mktemp -d)
  mkdir -p "$wrong/CMakeFiles/system"
  cp "$on_aarch64"/CMakeFiles/*/CMakeSystem.cmake "$wrong/CMakeFiles/system/"
  cp "$on_aarch64/gridgen" "$wrong/gridgen"
  cp "$on_aarch64/$as_gridcount" "$wrong/gridcount"
  remade_deb "$deb" "$wrong/gridtools_${version}_$name_arch.deb" Architecture "$field_arch"
  must_fail "$name" "$reason" check_built_on_aarch64 build-armhf "$wrong" || status=1
  rm -rf "$wrong"
done
exit $status
