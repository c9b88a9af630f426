#!/usr/bin/env bash
# Every test, stage by stage: one a row of the stage table tests/stages/stages.txt, each run by
# tests/stages/stage.sh, which installs the Debian packages its row names that the machine
# lacks.
#   bash tests/run_all.sh           every stage
#   bash tests/run_all.sh --quick   the native test build and its ctest alone: the unit tests,
#                                   the end-to-end cases and the fuzz corpus replay
# Where the machine has the cores, stages run side by side: STAGE_JOBS at once, by default one
# for every 4 cores. Each stage's log goes to build-logs/NN-name.log and is printed when the
# stage ends. Once a stage fails no other starts, those running finish, and the run fails.
# GRIDTOOLS_STAGES names another stage table (its functions in particular.sh beside it) and
# GRIDTOOLS_STAGE_LOGS another folder for the logs, each absolute or from the checkout's root
# (tests/harness/run_all_test.sh runs this over a table of stub stages).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

source tests/stages/lib.sh
if [ "${1:-}" = --quick ]; then
  need_packages g++ cmake make libgtest-dev libsimde-dev
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON >/dev/null
  cmake --build build-test -j"$(nproc)"
  exec ctest --test-dir build-test --output-on-failure --no-tests=error -j"$(nproc)"
fi
[ $# -eq 0 ] || { echo "usage: bash tests/run_all.sh [--quick]" >&2; exit 2; }

jobs=${STAGE_JOBS:-$(($(nproc) / 4))}
[ "$jobs" -ge 1 ] || jobs=1
logs=${GRIDTOOLS_STAGE_LOGS:-build-logs}
mkdir -p "$logs"
GRIDTOOLS_APT_UPDATED=$(cd "$logs" && pwd)/.apt-updated
export GRIDTOOLS_APT_UPDATED
rm -f "$GRIDTOOLS_APT_UPDATED"
stage_list=$(stage_ids) || exit 2
mapfile -t stages <<<"$stage_list"
[ -n "${stages[0]}" ] || { echo "no stage in $stage_table" >&2; exit 2; }

# run_stage NN-name: runs it with its output in its log; prints the log and how it ended.
run_stage() {
  local stage=$1 log start code=0
  log=$logs/$stage.log
  start=$(date +%s)
  bash tests/stages/stage.sh "$stage" >"$log" 2>&1 || code=$?
  {
    echo "=== ${stage}"
    cat "$log"
    if [ "$code" = 0 ]; then
      echo "=== ${stage} passed in $(($(date +%s) - start)) s"
    else
      echo "=== ${stage} FAILED (status $code) after $(($(date +%s) - start)) s; its log: $log"
    fi
  } | flock "$logs" cat
  return "$code"
}

if [ "$jobs" = 1 ]; then
  for stage in "${stages[@]}"; do
    echo "=== ${stage}"
    start=$(date +%s)
    if ! bash tests/stages/stage.sh "$stage" 2>&1 | tee "$logs/$stage.log"; then
      echo "=== ${stage} FAILED"
      exit 1
    fi
    echo "=== ${stage} passed in $(($(date +%s) - start)) s"
  done
  exit 0
fi

# Side by side, the highest-numbered first: the cross stages, whose suites run under
# emulators, take longest.
echo "running ${#stages[@]} stages, $jobs at a time; logs in $logs/"
failed=0
running=0
for ((i = ${#stages[@]} - 1; i >= 0; i--)); do
  [ "$failed" = 0 ] || break
  echo "=== ${stages[$i]} started"
  run_stage "${stages[$i]}" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
[ "$failed" = 0 ] || { echo "a stage failed: see its log above"; exit 1; }
echo "every stage passed"
