# Shared by the stages that cross-build for another Linux machine and prove it here: the
# build with warnings as errors, and the suite (unit tests, the end-to-end cases with their
# exact expected bytes, the fuzz corpus replay) run through the toolchain's emulator.
# The installed programs and the packages are checked too, in what depends on the machine.
#   cross_stage
# takes its facts from the stage's row of stages.txt (tests/stages/stage.sh sets them): the
# name (the build folder is build-NAME), the toolchain file, the runner, Debian's name for the
# target machine, whose .deb the build must make. Every counting kernel that the kernel
# table lists on this CPU must be among those the unit tests checked. The target's programs
# run here the way the build's toolchain file chose (CMake's emulator, qemu-user, or none):
# the stage says which, and fails unless the row names it. Options in the array
# cross_cmake_args go to the cross build's configure step. The toolchain file without its
# Debian architecture must make no .deb (check_no_deb_unnamed).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"

# check_runner NAME EMULATOR RUNNERS: the emulator the toolchain file chose (a command, or
# nothing: the programs run here as they are) is one of RUNNERS, the row's "a/b" list.
check_runner() {
  local name=$1 emulator=$2 runners=$3 seen
  seen=none
  [ -z "$emulator" ] || seen=$(basename "${emulator%% *}")
  [[ "/$runners/" == *"/$seen/"* ]] ||
    { echo "FAIL: the $name programs run under $seen, where the stage table says $runners"; return 1; }
}

cross_cmake_args=()

# check_no_deb_unnamed NAME TOOLCHAIN_FILE: a build configured with the toolchain file less its
# line that names the Debian architecture (GRIDTOOLS_DEB_ARCH) packs no .deb, and names no
# Debian architecture for one: CPack would name it for this machine, which it is not for.
check_no_deb_unnamed() {
  local name=$1 toolchain=$2 build generators deb_arch
  build=$root/build-$name-unnamed
  rm -rf "$build"
  mkdir -p "$build"
  grep -q '^set(GRIDTOOLS_DEB_ARCH ' "$toolchain" ||
    { echo "FAIL: $toolchain names no Debian architecture to leave out"; return 1; }
  sed -e '/GRIDTOOLS_DEB_ARCH/d' -e 's|\${CMAKE_CURRENT_LIST_DIR}|'"$root"'/cmake|g' "$toolchain" \
    >"$build/toolchain.cmake"
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DGRIDTOOLS_TESTS=OFF "${cross_cmake_args[@]}" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; echo "FAIL: configuring $name without a Debian architecture"; return 1; }
  generators=$(sed -n 's/^set(CPACK_GENERATOR "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
  deb_arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
  if [ "$generators" != TGZ ] || [ -n "$deb_arch" ]; then
    echo "FAIL: $name without a Debian architecture packs ${generators:-nothing}${deb_arch:+ (a .deb for $deb_arch)}, not a .tar.gz alone"
    return 1
  fi
  echo "ok: $name without a Debian architecture packs a .tar.gz and no .deb"
}

cross_stage() {
  local name=$stage_name toolchain=$stage_builds deb_arch=$stage_deb_arch
  cd "$root"
  cmake -S . -B "build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DGRIDTOOLS_WERROR=ON "${cross_cmake_args[@]}" >/dev/null
  emulator=$(sed -n 's/^GRIDTOOLS_EMULATOR_COMMAND:INTERNAL=//p' "build-$name/CMakeCache.txt")
  echo "the $name programs run ${emulator:+under }${emulator:-natively}"
  check_runner "$name" "$emulator" "$stage_runner"
  cmake --build "build-$name" -j"$(nproc)"

  target=$root/build-$name
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT

  # The packages' check takes one core at a time: it goes on while the suite runs.
  local status=0
  check_packages "$target" "$emulator" "" "$deb_arch" >"$work/packages.log" 2>&1 &
  local packages=$!
  rm -rf "$target/test-facts"
  ctest --test-dir "$target" --output-on-failure --no-tests=error -j "$(nproc)" || status=1
  wait "$packages" || status=1
  cat "$work/packages.log"

  check_kernel_facts "$name" "$target/test-facts" || status=1
  check_no_deb_unnamed "$name" "$toolchain" || status=1
  [ "$status" = 0 ] && echo "all $name checks passed"
  return $status
}
