#!/usr/bin/env bash
# gridcount against gridcount as it was before the blocked kernels (commit cb0fee9, or
# BEFORE=<commit>), built from a temporary git worktree that is removed afterwards, on the
# eleven-case file. One hyperfine run holds ROUNDS rounds of RUNS runs of each, the two
# programs taking turns, so that load from other work falls on both alike. Target: at least
# 2 times faster; peak RSS at most 8 MiB.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
before=${BEFORE:-cb0fee9}
old=$work/before
trap 'git -C "$root" worktree remove --force "$old/src" >/dev/null 2>&1; rm -rf "$work"' EXIT
git -C "$root" worktree add --detach "$old/src" "$before" >/dev/null 2>&1
cmake -S "$old/src" -B "$old/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_TESTS=OFF \
  >/dev/null
cmake --build "$old/build" --target gridcount >/dev/null

"$build/gridgen"
"$build/gridcount" >/dev/null
cp trel.sol expected.sol
"$old/build/gridcount" >/dev/null
cmp -s trel.sol expected.sol || { echo "gridcount at $before counts differently" >&2; exit 1; }

# The round number stands in a shell comment: it only tells hyperfine's rounds apart.
hyperfine --warmup 1 --runs "${RUNS:-3}" --export-csv turns.csv \
  -L round "$(seq -s, 1 "${ROUNDS:-10}")" \
  "$old/build/gridcount # round {round}" "$build/gridcount # round {round}"
# mean_over CSV PATH: the mean of the means of the rounds whose command starts with PATH.
mean_over() {
  awk -F, -v path="$2 #" 'NR > 1 && index($1, path) == 1 { sum += $2; n++ } END { print sum / n }' "$1"
}
slow=$(mean_over turns.csv "$old/build/gridcount")
fast=$(mean_over turns.csv "$build/gridcount")
rss=$(peak_rss_kib "$build/gridcount")
echo
echo "gridcount mean ${fast}s, gridcount at $before mean ${slow}s: before/now = $(ratio "$slow" "$fast") (target >= 2)"
echo "gridcount peak RSS: ${rss} KiB (target <= 8192)"
