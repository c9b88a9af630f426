#!/usr/bin/env bash
# Where gridcount's CPU time goes on the generated file, part by part (start and exit, read,
# parse, count, output; see bench/parts.py), now and at COMMIT:
#   bash bench/parts.sh COMMIT
# Both builds are sampled with `perf record -g` in ROUNDS rounds of RUNS runs each, taking
# turns, so that load from other work falls on both alike. AVX2_ONLY=1 leaves the AVX-512
# kernels of both builds unused, as bench/against.sh does. Needs perf (linux-perf) and
# permission to sample the kernel (perf_event_paranoid at most 1, or root).
[ $# -eq 1 ] || { echo "usage: bash bench/parts.sh COMMIT" >&2; exit 2; }
command -v perf >/dev/null || { echo "missing perf: apt-get install linux-perf" >&2; exit 2; }
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build_now_and_old "$1"

"$build/gridgen"
runs=${RUNS:-10}
rounds=${ROUNDS:-5}
sample() {  # sample BIN OUT: appends perf's samples of RUNS runs of BIN to OUT, and their
  # leaves alone, in the same order, to OUT.leaves (for the samples perf could not unwind)
  perf record -q -g -F "${FREQUENCY:-10000}" -o perf.data -- \
    sh -c "for i in \$(seq $runs); do $1 >/dev/null; done" >/dev/null 2>&1
  perf script -i perf.data -F comm,period,ip,sym,dso >>"$2" 2>/dev/null
  perf script -i perf.data -F comm,period,ip,sym,dso --hide-call-graph >>"$2.leaves" 2>/dev/null
}
for round in $(seq "$rounds"); do
  sample "$old_build/gridcount" before.txt
  sample "$build/gridcount" now.txt
done
python3 "$root/bench/parts.py" $((runs * rounds)) before.txt.leaves <before.txt >before.parts
python3 "$root/bench/parts.py" $((runs * rounds)) now.txt.leaves <now.txt >now.parts
printf '%-16s %10s %10s %8s\n' part "at $before" now ratio
# Both files list the parts in one order.
paste before.parts now.parts |
  awk -F'\t' '{ printf "%-16s %7.2f ms %7.2f ms %8s\n", $1, $2, $4, ($2 > 0 ? sprintf("%.2f", $4 / $2) : "-") }'
echo "(CPU time per run; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs);" \
  "AVX-512 kernels $( [ "$avx512" = ON ] && echo "used where the CPU has them" || echo "left unused"))"
