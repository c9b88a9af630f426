# Shared by the whole-program benchmarks: the build to measure, a scratch folder, and how
# to read figures from hyperfine's CSV and from GNU time.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install hyperfine time" >&2; exit 2; }
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# mean_of CSV N: the mean time in seconds of the Nth command (from 1) of a hyperfine CSV.
mean_of() { awk -F, -v row="$2" 'NR == row + 1 { print $2 }' "$1"; }
# peak_rss_kib COMMAND...: the peak resident set of one run, in KiB.
peak_rss_kib() { /usr/bin/time -f '%M' -o rss.txt "$@" >/dev/null; cat rss.txt; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
