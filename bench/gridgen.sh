#!/usr/bin/env bash
# gridgen against copying a file of the same 24 MB with cat, measured side by side in one
# hyperfine run. Target: at most 1.0 times the copy; peak RSS at most 8 MiB.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$build/gridgen"
mv trel.inp source.inp
hyperfine --warmup 3 --runs "${RUNS:-30}" --export-csv gen.csv \
  -n gridgen "$build/gridgen" \
  -n "cat copy" "cat source.inp > copy.inp"
gen=$(mean_of gen.csv 1)
copy=$(mean_of gen.csv 2)
rss=$(peak_rss_kib "$build/gridgen")
echo
echo "gridgen mean ${gen}s, cat copy mean ${copy}s: gridgen/copy = $(ratio "$gen" "$copy") (target <= 1.0)"
echo "gridgen peak RSS: ${rss} KiB (target <= 8192)"
