#!/usr/bin/env bash
# One test stage, as its row of the stage table (stages.txt) gives it: installs the row's
# packages that the machine lacks, then runs the common cross flow (cross_stage, cross.sh) or
# the function the row names (particular.sh beside the table), with the row's facts in
# stage_number, stage_name, stage_builds, stage_runner, stage_deb_arch and stage_packages.
#   bash tests/stages/stage.sh NN|NAME      e.g. bash tests/stages/stage.sh 50, ... stage.sh arm64
# GRIDTOOLS_STAGES names another table, with its own particular.sh beside it
# (tests/harness/run_all_test.sh runs tests/run_all.sh over a table of stub stages).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[ $# = 1 ] || { echo "usage: bash tests/stages/stage.sh NN|NAME" >&2; exit 2; }
read_stage "$1" || exit 2
[ "$stage_deb_arch" != native ] || stage_deb_arch=$(dpkg --print-architecture)
# shellcheck disable=SC2086  # one package a word
[ "$stage_packages" = - ] || need_packages $stage_packages
source "$root/tests/stages/cross.sh"
particular=$(dirname "$stage_table")/particular.sh
[ ! -f "$particular" ] || source "$particular"
echo "stage $stage_number-$stage_name: builds $stage_builds; runs its programs with $stage_runner; .deb for $stage_deb_arch; runs $stage_runs"
cd "$root"
if [ "$stage_runs" = cross ]; then
  cross_stage
else
  declare -F "$stage_runs" >/dev/null || { echo "FAIL: no function $stage_runs for stage $1 in $particular"; exit 2; }
  "$stage_runs"
fi
