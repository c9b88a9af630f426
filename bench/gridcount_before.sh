#!/usr/bin/env bash
# gridcount against gridcount as it was before the blocked kernels (commit cb0fee9, or
# BEFORE=<commit>), built from a temporary git worktree that is removed afterwards, on the
# eleven-case file. One hyperfine run holds ROUNDS rounds of RUNS runs of each, the two
# programs taking turns, so that load from other work falls on both alike. Target: at least
# 2 times faster; peak RSS at most 8 MiB.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
before=${BEFORE:-cb0fee9}
build_old_gridcount "$before"

"$build/gridgen"
"$build/gridcount" >/dev/null
cp trel.sol expected.sol
"$old_build/gridcount" >/dev/null
cmp -s trel.sol expected.sol || { echo "gridcount at $before counts differently" >&2; exit 1; }

# The round number stands in a shell comment: it only tells hyperfine's rounds apart.
hyperfine --warmup 1 --runs "${RUNS:-3}" --export-csv turns.csv \
  -L round "$(seq -s, 1 "${ROUNDS:-10}")" \
  "$old_build/gridcount # round {round}" "$build/gridcount # round {round}"
slow=$(mean_over turns.csv "$old_build/gridcount")
fast=$(mean_over turns.csv "$build/gridcount")
rss=$(peak_rss_kib "$build/gridcount")
echo
echo "gridcount mean ${fast}s, gridcount at $before mean ${slow}s: before/now = $(ratio "$slow" "$fast") (target >= 2)"
echo "gridcount peak RSS: ${rss} KiB (target <= 8192)"
