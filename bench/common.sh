# Shared by the whole-program benchmarks: the build to measure, where it runs (printed first),
# a scratch folder, an older build to measure against, and how to read figures from
# hyperfine's CSV and from GNU time.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The benchmarks' own build folders are named build-bench-*: no stage builds there (stage 10
# builds the kernel benchmarks in build-bench), so that the benchmarks run after the tests.
# With AVX2_ONLY=1 the build leaves its AVX-512 kernels unused (see build_now_and_old), in a
# folder of its own.
if [ "${AVX2_ONLY:-0}" = 1 ]; then
  build=${BUILD_DIR:-$root/build-bench-release-avx2}
else
  build=${BUILD_DIR:-$root/build-bench-release}
fi

# configure SOURCE BUILD_DIR CMAKE_ARGUMENT...: configures BUILD_DIR, with Ninja where the
# folder is new and ninja is here, else with the generator the folder already has (cmake
# refuses another), so that a folder made by hand or by an older script still serves.
configure() {
  local generator=()
  [ -f "$2/CMakeCache.txt" ] || ! command -v ninja >/dev/null || generator=(-G Ninja)
  cmake -S "$1" -B "$2" "${generator[@]}" "${@:3}" >/dev/null
}

# print_environment: where this benchmark runs, before any figure: the date, the CPU and the
# instruction sets the kernels choose by, the cores, the source measured (git describe, -dirty
# with changes not committed); each build the benchmark measures follows (print_build). What a row of bench/README.md takes
# its CPU, commit and date from.
print_environment() {
  local flags set sets=
  echo "== environment"
  echo "date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  echo "cpu: $(cpu_model)"
  flags=" $(awk -F: '/^(flags|Features)/ { print $2; exit }' /proc/cpuinfo 2>/dev/null) "
  for set in sse2 popcnt bmi1 bmi2 avx2 avx512f avx512bw avx512vl avx512vbmi avx512_vbmi2 asimd; do
    [[ $flags != *" $set "* ]] || sets+=${sets:+ }$set
  done
  echo "sets: ${sets:-none of those the kernels choose by}"
  echo "cores: $(nproc) of $(getconf _NPROCESSORS_ONLN) online"
  echo "source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo "not a git checkout")"
}
# print_build BUILD_DIR: the build's folder, build type and compiler, and a warning for a
# build that is not Release, whose figures are not the programs'.
print_build() {
  local cache=$1/CMakeCache.txt compiler type
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")
  # A cross build's compiler may be set by its toolchain file alone, not in the cache.
  echo "build: $1, ${type:-no build type}, $([ -n "$compiler" ] && "$compiler" --version | head -1 ||
    echo "compiler not in the cache")"
  [ "$type" = Release ] || echo "WARNING: $1 is not a Release build: its figures are not the programs'"
}
# cpu_model: the CPU's name, with its family and model where the name alone does not tell
# one from another (a VM's "AMD EPYC").
cpu_model() {
  awk -F': ' '/^model name/ && !name { name = $2 } /^cpu family/ && !family { family = $2 }
    /^model\t/ && !model { model = $2 }
    END { printf "%s", name ? name : "unknown"; if (family != "") printf ", family %s model %s", family, model }' \
    /proc/cpuinfo 2>/dev/null
}

# A script that makes its own builds (build_cost.sh) sets own_builds=1 and takes only the
# functions above; the others get the build, its environment printed, and a scratch folder.
[ -n "${own_builds:-}" ] && return 0
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install hyperfine time" >&2; exit 2; }
done
configure "$root" "$build" -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_TESTS=OFF
cmake --build "$build" >/dev/null
print_environment
print_build "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# mean_of CSV N: the mean time in seconds of the Nth command (from 1) of a hyperfine CSV.
mean_of() { awk -F, -v row="$2" 'NR == row + 1 { print $2 }' "$1"; }
# peak_rss_kib COMMAND...: the peak resident set of one run, in KiB.
peak_rss_kib() { /usr/bin/time -f '%M' -o rss.txt "$@" >/dev/null; cat rss.txt; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# mean_over CSV TEXT: the mean of the means of the rounds whose command starts with TEXT and
# a space (the rounds of one command that hyperfine ran with -L round).
mean_over() {
  awk -F, -v text="$2 " 'NR > 1 && index($1, text) == 1 { sum += $2; n++ } END { print sum / n }' "$1"
}
# median_over CSV TEXT: the mean of those rounds' medians, which a few slow runs sway less.
median_over() {
  awk -F, -v text="$2 " 'NR > 1 && index($1, text) == 1 { sum += $4; n++ } END { print sum / n }' "$1"
}
# cpu_over CSV TEXT: the mean CPU time (user and system) of those rounds, which time spent
# waiting for a core does not count.
cpu_over() {
  awk -F, -v text="$2 " 'NR > 1 && index($1, text) == 1 { sum += $5 + $6; n++ } END { print sum / n }' "$1"
}
# least_over CSV TEXT: the least time of any run of those rounds, less swayed by other work.
least_over() {
  awk -F, -v text="$2 " 'NR > 1 && index($1, text) == 1 && (n++ == 0 || $7 < least) { least = $7 }
    END { print least }' "$1"
}

# build_old_gridcount COMMIT [PATCH]: builds gridcount as it was at COMMIT, from a git worktree
# in $work/before/src that is removed when the script ends, into $old_build. PATCH, when
# given, is a shell function run in the worktree before the build; it may set the array
# old_cmake_args to more settings for the old build.
build_old_gridcount() {
  local src=$work/before/src
  old_build=$work/before/build
  old_cmake_args=()
  trap 'git -C "$root" worktree remove --force "$work/before/src" >/dev/null 2>&1; rm -rf "$work"' EXIT
  git -C "$root" worktree add --detach "$src" "$1" >/dev/null 2>&1 ||
    { echo "no commit $1 to build" >&2; exit 1; }
  if [ $# -gt 1 ]; then
    pushd "$src" >/dev/null
    "$2"
    popd >/dev/null
  fi
  configure "$src" "$old_build" -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_TESTS=OFF "${old_cmake_args[@]}"
  cmake --build "$old_build" --target gridcount >/dev/null
  echo "against: $1 ($(git -C "$root" describe --always "$1"))${2:+, changed by $2}"
  print_build "$old_build"
}

# Leaves the AVX-512 kernel of the old build unused, by the setting where it has one, or else
# by telling its CPU probe that AVX-512 is missing (build_old_gridcount's PATCH).
no_avx512() {
  if grep -q GRIDTOOLS_AVX512 CMakeLists.txt; then
    old_cmake_args=(-DGRIDTOOLS_AVX512=OFF)
  elif [ -f gridcount/count_select_x86.cc ] && grep -q 'sets.avx512 = sets.avx2 &&' gridcount/count_select_x86.cc; then
    sed -i 's/sets.avx512 = sets.avx2 \&\&/sets.avx512 = false \&\& sets.avx2 \&\&/' \
      gridcount/count_select_x86.cc
  elif grep -rqi avx512 gridcount; then
    echo "cannot leave out the AVX-512 kernel at $before" >&2
    exit 1
  fi
}

# build_now_and_old COMMIT: the build to measure and gridcount at COMMIT (build_old_gridcount),
# both with their AVX-512 kernels left unused when AVX2_ONLY=1, which measures the AVX2 path
# on a CPU that has AVX-512. Sets avx512 to ON or OFF.
build_now_and_old() {
  before=$1
  avx512=ON
  [ "${AVX2_ONLY:-0}" = 1 ] && avx512=OFF
  cmake -S "$root" -B "$build" -DGRIDTOOLS_AVX512=$avx512 >/dev/null
  cmake --build "$build" >/dev/null
  if [ "$avx512" = OFF ]; then build_old_gridcount "$before" no_avx512; else build_old_gridcount "$before"; fi
}
