#!/usr/bin/env bash
# Shows that run.sh fails a case for each kind of comparison it makes. Each folder under
# controls/ is a case that is wrong in exactly one way, with two more files that run.sh does
# not read: `reason`, an extended regular expression that the first line of what run.sh says
# about the case must match, and `beside` (optional), the cases of other sets, one a line,
# that run with it (a place is compared with the places that other cases name).
#   controls.sh [--suffix .exe] BIN_DIR [PREFIX...]
# runs run.sh on each control alone, against the programs in BIN_DIR through PREFIX, and
# fails unless run.sh fails that control, and only it, for its reason and no other one.
set -euo pipefail
cases_root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
options=()
if [ "${1:-}" = --suffix ]; then
  options=(--suffix "$2")
  shift 2
fi
[ $# -ge 1 ] || { echo "usage: controls.sh [--suffix .exe] BIN_DIR [PREFIX...]" >&2; exit 2; }

# Every control's reason, for the count.
reasons=()
for dir in "$cases_root"/controls/*/; do
  reasons+=("$(cat "$dir/reason")")
done

# said_about NAME OUTPUT: the lines run.sh printed under "FAIL: NAME", without their indent.
said_about() {
  awk -v head="FAIL: $1" '$0 == head { on = 1; next } on && /^  / { print substr($0, 3); next } { on = 0 }' <<<"$2"
}

failed=0
for dir in "$cases_root"/controls/*/; do
  dir=${dir%/}
  name=controls/${dir##*/}
  reason=$(cat "$dir/reason")
  beside=()
  [ -f "$dir/beside" ] && mapfile -t beside <"$dir/beside"
  only=(--only "$name")
  for other in "${beside[@]}"; do only+=(--only "$other"); done
  status=0
  output=$(bash "$cases_root/run.sh" "${options[@]}" --jobs 1 --set all --set controls "${only[@]}" "$@" 2>&1) ||
    status=$?
  said=$(said_about "$name" "$output")
  fault=
  if [ "$status" != 1 ] || [ -z "$said" ]; then
    fault="run.sh ended with status $status and did not fail it"
  elif ! head -1 <<<"$said" | grep -Eq -- "$reason"; then
    fault="run.sh failed it, but not first for the reason /$reason/"
  else
    # Each line of its log that is not indented is one difference: all must be its own.
    other=$(grep -v '^ ' <<<"$said" | grep -Ev -- "$reason" | head -1 || true)
    [ -z "$other" ] || fault="run.sh failed it for another reason too: $other"
    for other in "${beside[@]}"; do
      grep -qxF "ok: $other" <<<"$output" || fault="the case $other beside it did not pass"
    done
  fi
  if [ -n "$fault" ]; then
    echo "FAIL: control $name: $fault"
    sed 's/^/  | /' <<<"$output"
    failed=$((failed + 1))
  else
    echo "ok: control $name fails: $(head -1 <<<"$said")"
  fi
done
# In a copy of the runner made below, the controls' check alone runs, on the copy's controls.
if [ -n "${GRIDTOOLS_CONTROLS_COPY:-}" ]; then
  echo "${#reasons[@]} controls against $1: $((${#reasons[@]} - failed)) failed as they must, $failed did not"
  [ "$failed" = 0 ]
  exit
fi

# The check above must reject a control wrong in two ways: in a copy of the runner, the one
# control file-bytes-differ is made wrong a second way too, by another file listed with other
# bytes, a difference that no control's reason names.
copy=$(mktemp -d)
mkdir -p "$copy/all" "$copy/controls"
cp "$cases_root/run.sh" "$cases_root/controls.sh" "$copy/"
cp -r "$cases_root/controls/file-bytes-differ" "$copy/controls/two-ways"
printf 'as the run leaves it\n' >"$copy/controls/two-ways/input/variant.txt"
printf 'as it is listed\n' >"$copy/controls/two-ways/expected/files/variant.txt"
status=0
output=$(GRIDTOOLS_CONTROLS_COPY=1 bash "$copy/controls.sh" "${options[@]}" "$@" 2>&1) || status=$?
if [ "$status" = 1 ] &&
  grep -q '^FAIL: control controls/two-ways: run.sh failed it for another reason too: variant\.txt differs' <<<"$output"; then
  echo "ok: control a control wrong in two ways fails the controls' check: $(grep -m1 '^FAIL: control' <<<"$output")"
else
  echo "FAIL: control a control wrong in two ways: the controls' check ended with status $status"
  sed 's/^/  | /' <<<"$output"
  failed=$((failed + 1))
fi
rm -rf "$copy"

# --keep-failed keeps a failed case's folder where it says, with the working folder, the
# console, the exit status and what differed.
kept_control=controls/status-differs
output=$(bash "$cases_root/run.sh" "${options[@]}" --jobs 1 --keep-failed --set controls \
  --only "$kept_control" "$@" 2>&1) || true
kept=$(sed -n 's/^  kept in //p' <<<"$output")
missing=
for part in work console status log; do
  [ -n "$kept" ] && [ -e "$kept/$part" ] || missing+=" $part"
done
if [ -n "$missing" ]; then
  echo "FAIL: control --keep-failed: the kept folder '${kept:-none}' lacks:$missing"
  sed 's/^/  | /' <<<"$output"
  failed=$((failed + 1))
else
  echo "ok: control --keep-failed keeps $kept_control in $kept"
fi
[ -z "$kept" ] || { chmod -R u+rwX "$(dirname "$kept")" 2>/dev/null; rm -rf "$(dirname "$kept")"; }

# The check of places across the shares that CTest runs side by side: two files whose places
# break each rule once must fail, each for its reason.
places=$(mktemp -d)
printf 'all/a\tchecked here\tgridcount\t00001000\n' >"$places/one"
place_controls=(
  "one check at two places|all/b\tchecked here\tgridcount\t00002000|check 'checked here' names 00002000 here, 00001000 elsewhere"
  "two checks at one place|all/b\tchecked there\tgridcount\t00001000|place gridcount 00001000 is named by check 'checked there' and by 'checked here'"
)
for control in "${place_controls[@]}"; do
  IFS='|' read -r name line reason <<<"$control"
  printf "$line\n" >"$places/two"
  status=0
  output=$(bash "$cases_root/run.sh" --check-places "$places/one" "$places/two" 2>&1) || status=$?
  if [ "$status" = 1 ] && grep -qxF "FAIL: all/b" <<<"$output" && grep -qxF "  $reason" <<<"$output"; then
    echo "ok: control $name fails: $reason"
  else
    echo "FAIL: control $name: run.sh --check-places ended with status $status"
    sed 's/^/  | /' <<<"$output"
    failed=$((failed + 1))
  fi
done

# The places that run.sh itself writes for the shares: a share whose first line names a place
# that another share's case names for another check must fail the check of places, so that a
# places file that kept only some of a share's lines cannot pass unseen. The first share runs
# the control place-of-another-check first and another case of a check after it; the second,
# the case whose place the control's check names.
share_runs=(
  "first|--set controls --set all --only controls/place-of-another-check --only all/bad-token-in-a-cell"
  "second|--set all --only all/missing-test-file"
)
fault=
for run in "${share_runs[@]}"; do
  IFS='|' read -r share selection <<<"$run"
  # shellcheck disable=SC2086  # one option a word
  bash "$cases_root/run.sh" "${options[@]}" --jobs 1 $selection --places "$places/$share" "$@" \
    >"$places/$share.log" 2>&1 || fault="its $share share did not pass: $(grep -m1 '^FAIL' "$places/$share.log")"
done
status=0
output=$(bash "$cases_root/run.sh" --check-places "$places/first" "$places/second" 2>&1) || status=$?
reason="check 'opening trel\\.inp' names [0-9A-F]{8} here, [0-9A-F]{8} elsewhere"
if [ -z "$fault" ] && { [ "$status" != 1 ] || ! grep -Eq "^  $reason\$" <<<"$output"; }; then
  fault="run.sh --check-places ended with status $status"
fi
if [ -n "$fault" ]; then
  echo "FAIL: control a place conflict in a share's first line: $fault"
  sed 's/^/  | /' <<<"$output"
  failed=$((failed + 1))
else
  echo "ok: control a place conflict in a share's first line fails: $(grep -m1 '^FAIL' <<<"$output") $(grep -Em1 "^  $reason" <<<"$output")"
fi
rm -rf "$places"

controls=$((${#reasons[@]} + ${#place_controls[@]} + 3))
echo "$controls controls against $1: $((controls - failed)) failed as they must, $failed did not"
[ "$failed" = 0 ]
