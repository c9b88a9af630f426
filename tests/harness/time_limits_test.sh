#!/usr/bin/env bash
# The tests' time limits as CTest has them (ctest --show-only=json-v1): in a build, the slow
# tests (label slow) and the end-to-end shares have one long limit, every other test one
# ordinary limit, shorter than it. Checked in BUILD_DIR, which is built, and in two builds
# configured here beside it, whose unit tests are listed from BUILD_DIR's test program as
# their own build would list them: one with the settings debian/rules gives CMake, and one that
# CMake takes for a build under an emulator. The Debian build must have the emulated limits.
#   time_limits_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
[ $# = 1 ] || { echo "usage: time_limits_test.sh BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
work=$build/time-limits
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# limits_of NAME BUILD: checks the limits of BUILD's tests, fails saying why unless they follow
# the rule above, and leaves "ORDINARY LONG" (seconds) in the file NAME.limits.
limits_of() {
  local name=$1 dir=$2 test timeout labels long='' ordinary='' slow=0 shares=0 others=0 status=0
  ctest --test-dir "$dir" --show-only=json-v1 >"$work/$name.json"
  cmake -DJSON="$work/$name.json" -DOUT="$work/$name.tests" -P "$here/ctest_tests.cmake"
  # The shares' limit is the long one; every test's limit is checked against it below.
  long=$(awk -F'\t' '$1 ~ /^EndToEnd\.Cases\./ { print $2 + 0; exit }' "$work/$name.tests")
  [ -n "$long" ] || { echo "FAIL: $name: no end-to-end share"; return 1; }
  while IFS=$'\t' read -r test timeout labels _; do
    timeout=$(awk -v t="$timeout" 'BEGIN { print t + 0 }')
    if [[ $test == EndToEnd.Cases.* || ";$labels;" == *";slow;"* ]]; then
      [[ $test == EndToEnd.Cases.* ]] && shares=$((shares + 1)) || slow=$((slow + 1))
      [ "$timeout" = "$long" ] ||
        { echo "FAIL: $name: $test has the limit $timeout s, not the long one, $long s"; status=1; }
    else
      others=$((others + 1))
      ordinary=${ordinary:-$timeout}
      [ "$timeout" = "$ordinary" ] ||
        { echo "FAIL: $name: $test has the limit $timeout s, other tests $ordinary s"; status=1; }
    fi
  done <"$work/$name.tests"
  [ "$slow" -gt 0 ] || { echo "FAIL: $name: no test is labelled slow"; status=1; }
  if [ -n "$ordinary" ] && [ "$long" -le "$ordinary" ]; then
    echo "FAIL: $name: the slow tests and the shares have $long s, no longer than the others' $ordinary s"
    status=1
  fi
  [ "$status" = 0 ] || return 1
  echo "ok: $name: $slow slow tests and $shares shares have $long s, $others other tests $ordinary s"
  echo "$ordinary $long" >"$work/$name.limits"
}

# configured NAME CMAKE_OPTION...: a build configured beside BUILD_DIR with these options,
# whose unit tests are listed by the command its own build runs after linking them, given
# BUILD_DIR's test program of the same sources in place of its own.
configured() {
  local name=$1 dir=$work/$1 discover
  shift
  cmake -S "$root" -B "$dir" -G "Unix Makefiles" "$@" >"$work/$name.configure" 2>&1 ||
    { cat "$work/$name.configure"; echo "FAIL: $name: the build does not configure"; return 1; }
  discover=$(grep -h -m1 'GoogleTestAddTests.cmake' "$dir"/CMakeFiles/unit_tests.dir/build.make) ||
    { echo "FAIL: $name: no step that lists the unit tests"; return 1; }
  discover=${discover//TEST_EXECUTABLE=$dir\/unit_tests /TEST_EXECUTABLE=$build/unit_tests }
  (cd "$dir" && bash -c "$discover")
}

status=0
limits_of native "$build" || status=1

# The options debian/rules gives dh_auto_configure, as make expands them, with the build type
# None that dh_auto_configure gives.
debian_options=$(cd "$root" && make -s -n -f debian/rules override_dh_auto_configure |
  sed -e ':a' -e '/\\$/{N;s/\\\n//;ba}' | sed -n 's/.*dh_auto_configure .*-- *//p')
echo "debian/rules configures with: $debian_options"
# shellcheck disable=SC2086  # one option a word
configured debian -DCMAKE_BUILD_TYPE=None $debian_options || status=1
# An emulator that runs a program as it is, so that the unit tests are listed through it.
configured emulated -DCMAKE_CROSSCOMPILING_EMULATOR=env || status=1
limits_of debian "$work/debian" || status=1
limits_of emulated "$work/emulated" || status=1
if [ "$status" = 0 ]; then
  if [ "$(cat "$work/debian.limits")" != "$(cat "$work/emulated.limits")" ]; then
    echo "FAIL: the Debian build's limits (ordinary, long) are $(cat "$work/debian.limits") s, not the emulated $(cat "$work/emulated.limits") s"
    status=1
  else
    echo "ok: the Debian build has the emulated limits: $(cat "$work/debian.limits") s"
  fi
fi
exit "$status"
