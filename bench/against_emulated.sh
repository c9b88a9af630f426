#!/usr/bin/env bash
# The main job (gridgen, then gridcount on the file it wrote) cross-built for another Linux
# machine, against its own build at COMMIT, both run under the machine's qemu-user:
#   bash bench/against_emulated.sh COMMIT TOOLCHAIN
# TOOLCHAIN names a file of cmake/ without its .cmake, e.g. s390x-linux-gnu, riscv64-linux-gnu.
# Both builds must write the native build's trel.inp, trel.sol and console bytes; then one
# hyperfine run holds ROUNDS rounds of RUNS runs of each job, the two taking turns. Emulated
# time is not the hardware's: only the ratio means anything. Prints now/before, mean and least.
[ $# -eq 2 ] || { echo "usage: bash bench/against_emulated.sh COMMIT TOOLCHAIN" >&2; exit 2; }
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
toolchain=$root/cmake/$2.cmake
[ -f "$toolchain" ] || { echo "no toolchain file $toolchain" >&2; exit 2; }
triplet=$(sed -n 's/^set(GRIDTOOLS_TRIPLET \(.*\))$/\1/p' "$toolchain")
qemu=$(sed -n 's/^set(GRIDTOOLS_QEMU \(.*\))$/\1/p' "$toolchain")
for tool in "$triplet-g++" "$qemu"; do
  command -v "$tool" >/dev/null ||
    { echo "missing $tool: apt-get install g++-$triplet qemu-user" >&2; exit 2; }
done
emulator="$qemu -L /usr/$triplet"
before=$1

cross=$build-$2
cmake -S "$root" -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
cmake --build "$cross" --target gridgen gridcount >/dev/null
target_name=$2
# build_old_gridcount's PATCH, run in the old tree: its own toolchain file.
old_toolchain() { old_cmake_args=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$target_name.cmake"); }
build_old_gridcount "$before" old_toolchain
cmake --build "$old_build" --target gridgen >/dev/null

mkdir native now old
(cd native && "$build/gridgen" && "$build/gridcount" >console.txt)
for side in "now:$cross" "old:$old_build"; do
  (cd "${side%%:*}" && $emulator "${side#*:}/gridgen" && $emulator "${side#*:}/gridcount" >console.txt)
  for file in trel.inp trel.sol console.txt; do
    cmp -s "native/$file" "${side%%:*}/$file" ||
      { echo "the $2 build ${side%%:*} writes another $file" >&2; exit 1; }
  done
done
echo "both $2 builds write the native build's trel.inp, trel.sol and console bytes"

# The round number stands in a shell comment: it only tells hyperfine's rounds apart.
hyperfine --runs "${RUNS:-1}" --export-csv turns.csv -L round "$(seq -s, 1 "${ROUNDS:-3}")" \
  "cd old && $emulator $old_build/gridgen && $emulator $old_build/gridcount >/dev/null # round {round}" \
  "cd now && $emulator $cross/gridgen && $emulator $cross/gridcount >/dev/null # round {round}"
echo
slow=$(mean_over turns.csv "cd old && $emulator $old_build/gridgen")
fast=$(mean_over turns.csv "cd now && $emulator $cross/gridgen")
echo "under $qemu, gridgen then gridcount: mean ${fast}s, at $before ${slow}s:" \
  "now/before = $(awk -v a="$fast" -v b="$slow" 'BEGIN { printf "%.3f", a / b }')"
slow=$(least_over turns.csv "cd old && $emulator $old_build/gridgen")
fast=$(least_over turns.csv "cd now && $emulator $cross/gridgen")
echo "under $qemu, gridgen then gridcount: least ${fast}s, at $before ${slow}s:" \
  "now/before = $(awk -v a="$fast" -v b="$slow" 'BEGIN { printf "%.3f", a / b }')"
