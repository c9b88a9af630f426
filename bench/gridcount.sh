#!/usr/bin/env bash
# gridcount against the plain scalar counter (bench/baseline_count.cc, built with -O2) on the
# eleven-case file, side by side in one hyperfine run. Target: at least 20 times faster than
# the baseline; peak RSS at most 8 MiB.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$build/gridgen"
"$build/gridcount" >/dev/null
cp trel.sol expected.sol
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-csv count.csv \
  -n gridcount "$build/gridcount >/dev/null" \
  -n "scalar baseline" "$build/baseline_count"
cmp -s trel.sol expected.sol || { echo "the baseline's counts differ from gridcount's" >&2; exit 1; }
fast=$(mean_of count.csv 1)
slow=$(mean_of count.csv 2)
rss=$(peak_rss_kib "$build/gridcount")
echo
echo "gridcount mean ${fast}s, scalar baseline mean ${slow}s: baseline/gridcount = $(ratio "$slow" "$fast") (target >= 20)"
echo "gridcount peak RSS: ${rss} KiB (target <= 8192)"
