#!/usr/bin/env bash
# The end-to-end shares that CTest runs side by side (EndToEnd.Cases.K) hold, together, every
# case that one run of tests/cases/run.sh with their options would run, each exactly once: a
# case in no share, or in two, fails. Each share's cases are those its own registered command
# selects (run.sh --list). Then controls: share lists with one share left out, and with one
# share twice, must fail the same check.
#   shares_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# = 1 ] || { echo "usage: shares_test.sh BUILD_DIR" >&2; exit 2; }
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ctest --test-dir "$build" --show-only=json-v1 >"$work/tests.json"
cmake -DJSON="$work/tests.json" -DOUT="$work/tests" -P "$here/ctest_tests.cmake"

# The shares' commands, one a line (words joined by tabs), and each with --list inserted
# after run.sh, the word that names it.
shares=()
whole=
while IFS=$'\t' read -r -a fields; do
  [[ ${fields[0]} == EndToEnd.Cases.* ]] || continue
  command=("${fields[@]:3}")
  listed=()
  for word in "${command[@]}"; do
    listed+=("$word")
    [[ $word != */tests/cases/run.sh ]] || listed+=(--list)
  done
  shares+=("$(printf '%s\t' "${listed[@]}")")
  # The whole run: the same command without its --shard K/N.
  if [ -z "$whole" ]; then
    words=()
    for ((i = 0; i < ${#listed[@]}; i++)); do
      if [ "${listed[$i]}" = --shard ]; then i=$((i + 1)); else words+=("${listed[$i]}"); fi
    done
    whole=$(printf '%s\t' "${words[@]}")
  fi
done <"$work/tests"
if [ ${#shares[@]} = 0 ]; then
  echo "FAIL: $build registers no end-to-end share"
  exit 1
fi

# run_listed COMMAND: the cases a command line of tab-joined words lists.
run_listed() {
  local -a words
  IFS=$'\t' read -r -a words <<<"$1"
  (cd "$build" && "${words[@]}")
}

# check_shares SHARE_COMMAND...: every case of the whole run is in exactly one share (named
# by its K/N).
check_shares() {
  local share status=0 k name
  declare -A in_share
  run_listed "$whole" >"$work/all"
  for share in "$@"; do
    k=$(sed -E 's/.*--shard\t([^\t]*).*/\1/' <<<"$share")
    run_listed "$share" >"$work/share" || { echo "FAIL: share $k does not list its cases"; status=1; }
    while read -r name; do in_share[$name]+=" $k"; done <"$work/share"
  done
  while read -r name; do
    case ${in_share[$name]:-} in
      "") echo "FAIL: $name is in no share"; status=1 ;;
      " "*" "*) echo "FAIL: $name is in shares${in_share[$name]}"; status=1 ;;
    esac
    unset "in_share[$name]"
  done <"$work/all"
  for name in "${!in_share[@]}"; do
    echo "FAIL: $name is in share${in_share[$name]} but not in the whole run"
    status=1
  done
  [ "$status" = 1 ] || echo "ok: the $# shares hold the $(wc -l <"$work/all") cases, each once"
  return $status
}

failed=0
check_shares "${shares[@]}" || failed=1

# Controls: the check must fail a share list that leaves the last share out and one that has
# the first share twice, each for its reason. Each row: name | reason | the shares, by number.
n=${#shares[@]}
controls=(
  "the last share left out|is in no share\$|$(seq -s ' ' 1 $((n - 1)))"
  "the first share twice|is in shares 1/$n 1/$n\$|1 $(seq -s ' ' 1 "$n")"
)
for control in "${controls[@]}"; do
  IFS='|' read -r name reason numbers <<<"$control"
  list=()
  for k in $numbers; do list+=("${shares[$((k - 1))]}"); done
  status=0
  said=$(check_shares "${list[@]}") || status=$?
  if [ "$status" = 1 ] && grep -Eq "^FAIL: .* $reason" <<<"$said"; then
    echo "ok: control $name fails: $(grep -E -m1 "^FAIL: .* $reason" <<<"$said")"
  else
    echo "FAIL: control $name: the shares' check ended with status $status"
    sed 's/^/  | /' <<<"$said"
    failed=1
  fi
done
[ "$failed" = 0 ]
