# Shared by the stages that cross-build for another Linux machine and prove it here: the
# build with warnings as errors, and the suite (unit tests, the end-to-end cases with their
# exact expected bytes, the fuzz corpus replay) run through the toolchain's emulator.
# The installed programs and the packages are checked too.
#   cross_stage NAME TOOLCHAIN_FILE EMULATOR DEB_ARCH [KERNEL...]
# EMULATOR is the command that runs the target's programs here ("" for none); DEB_ARCH is
# Debian's name for the target machine; each KERNEL named must be among the counting kernels
# that the unit tests checked.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"

cross_stage() {
  local name=$1 toolchain=$2
  emulator=$3
  local deb_arch=$4
  shift 4
  local kernels=("$@")
  cd "$root"
  cmake -S . -B "build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DGRIDTOOLS_WERROR=ON >/dev/null
  cmake --build "build-$name" -j

  target=$root/build-$name
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT

  # The packages' check takes one core at a time: it goes on while the suite runs.
  local status=0
  check_packages "$target" "$emulator" "" "$deb_arch" >"$work/packages.log" 2>&1 &
  local packages=$!
  ctest --test-dir "$target" --output-on-failure --no-tests=error -j "$(nproc)" || status=1
  wait "$packages" || status=1
  cat "$work/packages.log"

  if [ ${#kernels[@]} -gt 0 ]; then
    (cd "$work" && $emulator "$target/unit_tests" --gtest_filter=CountRow.KernelsMatchScalarOnRandomCases \
      --gtest_output=xml:kernels.xml >/dev/null 2>&1) || { echo "FAIL: kernel tests"; status=1; }
    local checked
    checked=$(sed -n 's/.*name="kernels" value="\([^"]*\)".*/\1/p' "$work/kernels.xml" | head -1)
    echo "kernels checked on $name: $checked"
    for kernel in "${kernels[@]}"; do
      [[ " $checked " == *" $kernel "* ]] || { echo "FAIL: the $kernel kernel was not checked"; status=1; }
    done
  fi
  [ "$status" = 0 ] && echo "all $name checks passed"
  return $status
}
