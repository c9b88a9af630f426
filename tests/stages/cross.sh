# Shared by the stages that cross-build for another Linux machine and prove it here: the
# build with warnings as errors, the portable suite (unit and end-to-end tests, the fuzz
# corpus replay) run through the toolchain's emulator, and the same bytes as the x86-64
# programs on the generated file and on small, odd and malformed test files.
# The installed programs and the packages are checked too.
#   cross_stage NAME TOOLCHAIN_FILE EMULATOR DEB_ARCH
# EMULATOR is the command that runs the target's programs here ("" for none); DEB_ARCH is
# Debian's name for the target machine. Every counting kernel that the kernel table lists on
# this CPU must be among those the unit tests checked.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"

cross_stage() {
  local name=$1 toolchain=$2
  emulator=$3
  local deb_arch=$4
  cd "$root"
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON >/dev/null
  cmake --build build-test -j --target gridgen gridcount
  cmake -S . -B "build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DGRIDTOOLS_WERROR=ON >/dev/null
  cmake --build "build-$name" -j

  linux=$root/build-test
  target=$root/build-$name
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # shellcheck disable=SC2317  # called by run_both
  other_run() { $emulator "$target/$1"; }
  source "$root/tests/stages/compare.sh"

  # The side-by-side runs and the packages' check take one core at a time: they go on
  # while the suite runs.
  compare_all >"$work/compare.log" 2>&1 &
  local compare=$! status=0
  check_packages "$target" "$emulator" "" "$deb_arch" >"$work/packages.log" 2>&1 &
  local packages=$!
  ctest --test-dir "$target" --output-on-failure --no-tests=error -j "$(nproc)" || status=1
  wait "$compare" || status=1
  cat "$work/compare.log"
  grep -q '^FAIL' "$work/compare.log" && status=1
  wait "$packages" || status=1
  cat "$work/packages.log"

  # shellcheck disable=SC2086  # the emulator's command is several words
  check_kernels "$name" "$target/unit_tests" $emulator || status=1
  [ "$status" = 0 ] && echo "all $name checks passed"
  return $status
}
