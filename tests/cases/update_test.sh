#!/usr/bin/env bash
# run.sh --update, on a copy of the cases: expectations spoilt by hand, one for each form an
# expectation takes (a console, a failure report's masked place, a terminal's console, a
# status, a file's bytes, its digest (of a large file, of a small one), a file left as it was, a folder, a link, a file listed
# that is not there, every file of a case), are each caught by a run and restored by one
# --update of the spoilt cases alone, byte for byte, and no other case changes; --update
# without --only, or of a control, is refused and rewrites nothing, as is a case whose run
# went wrong.
#   bash tests/cases/update_test.sh BIN_DIR [PREFIX...]
set -euo pipefail
cases=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What --update must give back: the cases as they are, and one small file kept by its digest,
# which keeps that form.
reference=$work/reference copy=$work/copy
cp -R "$cases" "$reference"
kept=$reference/all/values-left-by-an-earlier-case/expected/files/trel.sol
sha256sum <"$kept" | cut -d' ' -f1 >"$kept.sha256"
rm "$kept"
cp -R "$reference" "$copy"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# spoil CASE FILE [TEXT]: FILE of the case's expected/ holds TEXT in place of its bytes, or is
# gone when no TEXT is given.
spoilt=()
spoil() {
  local file=$copy/all/$1/expected/$2
  if [ $# -gt 2 ]; then printf '%s' "$3" >"$file"; else rm -r "$file"; fi
  [[ " ${spoilt[*]} " == *" $1 "* ]] || spoilt+=("$1")
}
spoil gridgen-version console 'gridgen 0.9'
spoil gridgen-on-a-full-disk console $'Exception EInOutError in module gridgen at 00401000.\r\nI/O error 112.\r\n'
spoil terminal-gets-each-line-at-once console ''
spoil two-fixed-cases status 3
spoil two-fixed-cases files/trel.sol 'Case 1: 0'
spoil gridgen-writes-the-test-file files/trel.inp.sha256 "$(printf 0%.0s {1..64})"
spoil missing-test-file-beside-an-old-solution files/trel.sol.unchanged
spoil test-file-is-a-folder files/trel.inp.folder
spoil test-file-is-a-folder files/stray 'not made by the run'
spoil solution-on-a-full-disk files/trel.sol.link /dev/null
spoil tiled-image-with-flips files
spoil values-left-by-an-earlier-case files/trel.sol.sha256 "$(printf 0%.0s {1..64})"

only=()
for name in "${spoilt[@]}"; do only+=(--only "$name"); done

# Each spoilt case fails a run as it is.
said=$(bash "$copy/run.sh" "${only[@]}" "$bin" "$@") && fail "a run passed the spoilt cases"
for name in "${spoilt[@]}"; do
  grep -qx "FAIL: all/$name" <<<"$said" || fail "a run passed all/$name, spoilt"
done

# Refused, and nothing rewritten: every case, a control, a control beside the cases.
snapshot() { (cd "$copy" && find . -type f -exec sha256sum {} + | sort); }
before=$(snapshot)
for refused in "--update" "--update --set controls --only *" "--update --set all --set controls ${only[*]}"; do
  status=0
  # shellcheck disable=SC2086  # one option a word; the * reaches run.sh as a pattern
  (set -f && bash "$copy/run.sh" $refused "$bin" "$@") >/dev/null 2>&1 || status=$?
  [ "$status" = 2 ] || fail "run.sh $refused: status $status, not refused (2)"
done
[ "$(snapshot)" = "$before" ] || fail "a refused --update changed the cases"

# One --update of the spoilt cases restores each as it was, and changes nothing else.
if ! said=$(bash "$copy/run.sh" --update "${only[@]}" "$bin" "$@" 2>&1); then
  fail "run.sh --update failed"
  sed 's/^/  | /' <<<"$said"
fi
if ! differ=$(diff -r "$reference" "$copy"); then
  fail "the cases after --update are not as they were"
  sed 's/^/  | /' <<<"$differ"
fi
# A case whose run went wrong before any comparison (here its input was never fed whole, as
# the early console it waits for never comes) is not rewritten from that run.
early=$copy/all/pipe-gets-the-console-at-the-end/expected
printf 'not what comes first' >"$early/console.early"
printf 'nor this' >"$early/console"
before=$(snapshot)
if bash "$copy/run.sh" --update --only pipe-gets-the-console-at-the-end "$bin" "$@" >/dev/null 2>&1; then
  fail "--update took the expectations of a case that was never fed its input"
fi
[ "$(snapshot)" = "$before" ] || fail "--update rewrote a case from a run that went wrong"

[ "$failed" = 0 ] && echo "ok: ${#spoilt[@]} spoilt cases restored by run.sh --update; the refused updates changed nothing"
exit $failed
