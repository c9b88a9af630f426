#!/usr/bin/env bash
# What the work tree costs to build, against the tree at COMMIT:
#   bash bench/build_cost.sh COMMIT
# Both trees are configured as the tests build them (Release, tests on, -DGRIDTOOLS_WERROR=ON)
# into empty folders, and every target is built with -j$(nproc): first COMMIT's, from a
# temporary git worktree, then the work tree's, uncommitted changes and all; ROUNDS=N (1 by
# default) builds both N times, taking turns. Prints the CPU time of each build (user and
# system, the compilers' included; the configure step is not timed) and now/before, then the
# .text sections (all .text*) of every object built from gridcount/kernels/, with the wall
# time ninja logged for each, their totals (and the gridcount_kernels library's alone, without
# the tests built from there) and now/before. NOW_SRC=DIR measures the tree in DIR
# in place of the work tree (a worktree of HEAD, say, while the work tree is mid-edit).
[ $# -eq 1 ] || { echo "usage: bash bench/build_cost.sh COMMIT" >&2; exit 2; }
own_builds=1
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
now_src=${NOW_SRC:-$root}
print_environment
[ "$now_src" = "$root" ] || echo "measured: $now_src ($(git -C "$now_src" describe --always --dirty 2>/dev/null || echo "not a git checkout"))"
echo "against: $1 ($(git -C "$root" describe --always "$1"))"
before=$1
for tool in /usr/bin/time size join; do
  command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install time binutils coreutils" >&2; exit 2; }
done
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
work=$(mktemp -d)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
trap 'git -C "$root" worktree remove --force "$work/old/src" >/dev/null 2>&1; rm -rf "$work"' EXIT
git -C "$root" worktree add --detach "$work/old/src" "$before" >/dev/null 2>&1 ||
  { echo "no commit $before to build" >&2; exit 1; }

# build_cpu SRC DIR: configures SRC into an empty DIR and builds every target; prints the
# build's CPU seconds.
build_cpu() {
  rm -rf "$2"
  cmake -S "$1" -B "$2" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON >/dev/null
  /usr/bin/time -f '%U %S' -o "$work/time.txt" cmake --build "$2" -j"$(nproc)" >"$work/build.log" 2>&1 ||
    { echo "the build of $1 failed:" >&2; tail -n 30 "$work/build.log" >&2; exit 1; }
  awk '{ printf "%.2f", $1 + $2 }' "$work/time.txt"
}

old_sum=0 now_sum=0
for round in $(seq "${ROUNDS:-1}"); do
  old=$(build_cpu "$work/old/src" "$work/old/build")
  now=$(build_cpu "$now_src" "$work/now/build")
  echo "round $round: build CPU ${now}s, at $before ${old}s: now/before = $(ratio "$now" "$old")"
  old_sum=$(awk -v a="$old_sum" -v b="$old" 'BEGIN { print a + b }')
  now_sum=$(awk -v a="$now_sum" -v b="$now" 'BEGIN { print a + b }')
done
echo "build CPU over ${ROUNDS:-1} round(s): now/before = $(ratio "$now_sum" "$old_sum")"
print_build "$work/old/build"
print_build "$work/now/build"

# kernel_objects DIR: each object built from gridcount/kernels/ in DIR, as TARGET.dir/PATH,
# its .text* bytes, and its wall milliseconds from .ninja_log ("-" without one), sorted.
kernel_objects() {
  (cd "$1" && find . -path '*gridcount/kernels/*.o' -printf '%P\n' | LC_ALL=C sort |
    xargs -r size -A | awk -v log_file=.ninja_log '
      BEGIN { while ((getline line < log_file) > 0) { split(line, f, "\t"); ms[f[4]] = f[2] - f[1] } }
      / :$/ { object = $1; text[object] = 0; order[++n] = object }
      $1 ~ /^\.text/ { text[object] += $2 }
      END { for (i = 1; i <= n; i++) { o = order[i]; t = (o in ms) ? ms[o] : "-"
        name = o; sub(/^CMakeFiles\//, "", name); print name, text[o], t } }' | LC_ALL=C sort)
}
kernel_objects "$work/old/build" >"$work/old.txt"
kernel_objects "$work/now/build" >"$work/now.txt"
echo
echo ".text bytes of the objects built from gridcount/kernels/ (ms: wall time ninja logged):"
{
  echo "object before now before_ms now_ms"
  LC_ALL=C join -a 1 -a 2 -e - -o 0,1.2,2.2,1.3,2.3 "$work/old.txt" "$work/now.txt"
} | column -t
for tree in old now; do
  # A source in more than one target is compiled, and counted, once for each.
  sed 's/^[^ ]*\.dir\///; s/ .*//' "$work/$tree.txt" | sort | uniq -d |
    while read -r source; do echo "($tree: $source is built into more than one target; each object counted)"; done
done
old_text=$(awk '{ sum += $2 } END { print sum }' "$work/old.txt")
now_text=$(awk '{ sum += $2 } END { print sum }' "$work/now.txt")
lib_old=$(awk '/^gridcount_kernels\.dir\// { sum += $2 } END { print sum }' "$work/old.txt")
lib_now=$(awk '/^gridcount_kernels\.dir\// { sum += $2 } END { print sum }' "$work/now.txt")
echo "gridcount_kernels library's .text: now ${lib_now} bytes, at $before ${lib_old} bytes: now/before = $(ratio "$lib_now" "$lib_old")"
echo "all those objects' .text: now ${now_text} bytes, at $before ${old_text} bytes: now/before = $(ratio "$now_text" "$old_text")"
