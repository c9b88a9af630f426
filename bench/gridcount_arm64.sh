#!/usr/bin/env bash
# gridcount's AArch64 build against its scalar-only build (GRIDTOOLS_VECTOR_KERNELS=OFF), both
# cross-built with cmake/aarch64-linux-gnu.cmake and run under qemu-aarch64 on the eleven-case
# file. First both must give the native build's trel.sol and console bytes; then one hyperfine
# run holds ROUNDS rounds of RUNS runs of each, the two taking turns. Emulated time is not the
# hardware's, so only the ratio means anything. Target: the NEON build at most 0.15 of the
# scalar-only build's time. The scalar-only build takes about 100 s a run under qemu, so the
# defaults (3 rounds of 1 run) take about 7 minutes.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
for tool in aarch64-linux-gnu-g++ qemu-aarch64; do
  command -v "$tool" >/dev/null ||
    { echo "missing $tool: apt-get install g++-aarch64-linux-gnu qemu-user" >&2; exit 2; }
done
emulator="qemu-aarch64 -L /usr/aarch64-linux-gnu"
neon=$build-arm64-neon
scalar=$build-arm64-scalar
for arm in "$neon:ON" "$scalar:OFF"; do
  configure "$root" "${arm%:*}" -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DGRIDTOOLS_VECTOR_KERNELS="${arm#*:}"
  cmake --build "${arm%:*}" --target gridcount >/dev/null
  print_build "${arm%:*}"
done
echo "runs under: $emulator ($(qemu-aarch64 --version | head -1)), on the CPU above"

"$build/gridgen"
"$build/gridcount" >expected.console
cp trel.sol expected.sol
for arm in "$neon" "$scalar"; do
  rm trel.sol
  $emulator "$arm/gridcount" >arm.console
  cmp -s trel.sol expected.sol || { echo "$arm/gridcount writes another trel.sol" >&2; exit 1; }
  cmp -s arm.console expected.console ||
    { echo "$arm/gridcount prints other console bytes" >&2; exit 1; }
done
echo "both AArch64 builds write the native build's trel.sol and console bytes"

# The round number stands in a shell comment: it only tells hyperfine's rounds apart.
hyperfine --runs "${RUNS:-1}" --export-csv turns.csv -L round "$(seq -s, 1 "${ROUNDS:-3}")" \
  "$emulator $scalar/gridcount >/dev/null # round {round}" \
  "$emulator $neon/gridcount >/dev/null # round {round}"
slow=$(mean_over turns.csv "$emulator $scalar/gridcount")
fast=$(mean_over turns.csv "$emulator $neon/gridcount")
echo
echo "under qemu-aarch64: NEON build mean ${fast}s, scalar-only build mean ${slow}s:" \
  "NEON/scalar-only = $(awk -v a="$fast" -v b="$slow" 'BEGIN { printf "%.3f", a / b }')" \
  "(target <= 0.15)"
