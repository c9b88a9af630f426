#!/usr/bin/env bash
# tests/run_all.sh over a table of stub stages (GRIDTOOLS_STAGES: a stages.txt whose rows run
# the functions of the particular.sh beside it), one at a time and side by side: a run in
# which a stage fails must fail and name that stage, and no other, and start no stage after
# it; a run in which every stage passes must pass, each stage run with its log in the logs
# folder.
#   run_all_test.sh
set -euo pipefail
run_all=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/run_all.sh

# Each case: name | STAGE_JOBS | stubs, each NN:STATUS:SECONDS (a row NN | stub whose function
# ends with STATUS after SECONDS) | the stages that must fail | the stages that must not start.
# Side by side the highest-numbered stage starts first. The slow stubs make the order in
# which their ends are collected certain: a failure collected by the last wait, or by a wait
# while others still run.
cases=(
  "every stage passes, one at a time|1|10:0:0 20:0:0 30:0:0||"
  "every stage passes, side by side|2|10:0:0 20:0:0 30:0:0||"
  "every stage passes, all at once|4|10:0:0 20:0:0.3 30:0:0||"
  "the first fails, one at a time|1|10:1:0 20:0:0 30:0:0|10|20 30"
  "the last fails, one at a time|1|10:0:0 20:0:0 30:3:0|30|"
  "the first to start fails, side by side|2|10:0:0 20:0:0 30:0:1 40:2:0|40|10 20"
  "the last to start fails while another runs|2|10:5:0 20:0:1.5 30:0:0|10|"
  "the last to start fails and ends last|2|10:1:2 20:0:0 30:0:0|10|"
  "the first stage fails, all at once|4|10:1:1.5 20:0:0 30:0:0|10|"
  "one of several fails, all at once|4|10:0:0 20:0:1.5 30:1:0|30|"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name jobs stubs want_failed want_unstarted <<<"$entry"
  rm -rf "$work/stages" "$work/logs"
  mkdir -p "$work/stages"
  stages=()
  echo "# number | name | builds | runner | Debian architecture | packages | runs" >"$work/stages/stages.txt"
  for stub in $stubs; do
    IFS=: read -r number status seconds <<<"$stub"
    stages+=("$number")
    echo "$number | stub | native | none | - | - | stub_$number" >>"$work/stages/stages.txt"
    printf 'stub_%s() {\n  echo "stub %s ran"\n  sleep %s\n  exit %s\n}\n' "$number" "$number" "$seconds" "$status" \
      >>"$work/stages/particular.sh"
  done
  status=0
  output=$(STAGE_JOBS=$jobs GRIDTOOLS_STAGES=$work/stages/stages.txt GRIDTOOLS_STAGE_LOGS=$work/logs \
    bash "$run_all" 2>&1) || status=$?
  faults=()
  if [ -n "$want_failed" ]; then
    [ "$status" != 0 ] || faults+=("it passed")
  else
    [ "$status" = 0 ] || faults+=("it ended with status $status")
  fi
  for number in "${stages[@]}"; do
    stage=$number-stub
    named=$(grep -c "^=== $stage FAILED" <<<"$output" || true)
    if [[ " $want_failed " == *" $number "* ]]; then
      [ "$named" != 0 ] || faults+=("it does not name $number-stub as failed")
    else
      [ "$named" = 0 ] || faults+=("it names $number-stub as failed")
    fi
    if [[ " $want_unstarted " == *" $number "* ]]; then
      ! grep -qx "stub $number ran" <<<"$output" || faults+=("$number-stub started after a failure")
    else
      grep -qx "stub $number ran" <<<"$output" || faults+=("it does not show $number-stub's output")
      grep -qx "stub $number ran" "$work/logs/$number-stub.log" 2>/dev/null ||
        faults+=("$number-stub's log is not in the logs folder")
    fi
  done
  if [ ${#faults[@]} = 0 ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: run_all.sh with STAGE_JOBS=$jobs over $stubs:"
    printf '  %s\n' "${faults[@]}"
    sed 's/^/  | /' <<<"$output"
    failed=$((failed + 1))
  fi
done

# A table with a row it cannot read: run_all.sh must refuse it (status 2, the row named) and
# start no stage, not run the rows it can read.
bad_rows=(
  "eight columns|20 | stub | native | none | - | - | stub_20 | extra"
  "six columns|20 | stub | native | none | - | stub_20"
  "a number of one digit|2 | stub | native | none | - | - | stub_20"
  "a name with a space|20 | a stub | native | none | - | - | stub_20"
)
for entry in "${bad_rows[@]}"; do
  name=${entry%%|*} row=${entry#*|}
  rm -rf "$work/stages" "$work/logs"
  mkdir -p "$work/stages"
  printf '10 | stub | native | none | - | - | stub_10\n%s\n' "$row" >"$work/stages/stages.txt"
  printf 'stub_10() { echo "stub 10 ran"; }\nstub_20() { echo "stub 20 ran"; }\n' >"$work/stages/particular.sh"
  status=0
  output=$(GRIDTOOLS_STAGES=$work/stages/stages.txt GRIDTOOLS_STAGE_LOGS=$work/logs bash "$run_all" 2>&1) ||
    status=$?
  if [ "$status" = 2 ] && grep -qF "not a row of seven columns (number | name | ...): $row" <<<"$output" &&
    ! grep -q "^stub .* ran$" <<<"$output"; then
    echo "ok: a table with a row of $name is refused"
  else
    echo "FAIL: a table with a row of $name: run_all.sh ended with status $status:"
    sed 's/^/  | /' <<<"$output"
    failed=$((failed + 1))
  fi
done
echo "$((${#cases[@]} + ${#bad_rows[@]})) cases of run_all.sh over stub stages: $((${#cases[@]} + ${#bad_rows[@]} - failed)) passed, $failed failed"
[ "$failed" = 0 ]
