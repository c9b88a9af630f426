#!/usr/bin/env bash
# gridcount against its own build at COMMIT, on the generated file and on a file of other data
# (bench/make_other_data.py):
#   bash bench/against.sh COMMIT
# The old build comes from a temporary git worktree. Both must write the same trel.sol and
# console bytes on both files; then one hyperfine run holds ROUNDS rounds of RUNS runs of each
# program on each file, all taking turns, so that load from other work falls on all alike.
# With AVX2_ONLY=1 both builds leave their AVX-512 kernel unused (-DGRIDTOOLS_AVX512=OFF, or
# the old CPU probe told that AVX-512 is missing), which measures the AVX2 path on a CPU that
# has AVX-512. KINDS="small one-value ..." adds a file of each kind of make_other_data.py
# --kind. Prints now/before per file (mean and least times) and gridcount's peak RSS.
[ $# -eq 1 ] || { echo "usage: bash bench/against.sh COMMIT" >&2; exit 2; }
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build_now_and_old "$1"

read -r -a kinds <<<"${KINDS:-}"
data_sets=(generated other "${kinds[@]}")
mkdir "${data_sets[@]}"
(cd generated && "$build/gridgen")
python3 "$root/bench/make_other_data.py" other/trel.inp
for kind in "${kinds[@]}"; do python3 "$root/bench/make_other_data.py" --kind "$kind" "$kind/trel.inp"; done
for data in "${data_sets[@]}"; do
  (cd "$data" && "$build/gridcount" >console.txt && cp trel.sol expected.sol)
  (cd "$data" && "$old_build/gridcount" >old-console.txt)
  cmp -s "$data/trel.sol" "$data/expected.sol" && cmp -s "$data/console.txt" "$data/old-console.txt" ||
    { echo "gridcount at $before writes other bytes on the $data file" >&2; exit 1; }
done

# The round number stands in a shell comment: it only tells hyperfine's rounds apart.
commands=()
for data in "${data_sets[@]}"; do
  commands+=("cd $data && $old_build/gridcount >/dev/null # round {round}"
    "cd $data && $build/gridcount >/dev/null # round {round}")
done
hyperfine --warmup 1 --runs "${RUNS:-3}" --export-csv turns.csv -L round "$(seq -s, 1 "${ROUNDS:-10}")" \
  "${commands[@]}"
echo
for data in "${data_sets[@]}"; do
  slow=$(mean_over turns.csv "cd $data && $old_build/gridcount")
  fast=$(mean_over turns.csv "cd $data && $build/gridcount")
  echo "$data file: gridcount mean ${fast}s, at $before ${slow}s: now/before = $(ratio "$fast" "$slow")"
  slow=$(least_over turns.csv "cd $data && $old_build/gridcount")
  fast=$(least_over turns.csv "cd $data && $build/gridcount")
  echo "$data file: gridcount least ${fast}s, at $before ${slow}s: now/before = $(ratio "$fast" "$slow")"
done
rss=$(cd generated && peak_rss_kib "$build/gridcount")
echo "gridcount peak RSS: ${rss} KiB (target <= 8192)"
echo "(AVX-512 kernel $( [ "$avx512" = ON ] && echo "used where the CPU has it" || echo "left unused in both builds"))"
