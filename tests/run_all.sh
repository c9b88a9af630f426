#!/usr/bin/env bash
# Every test, stage by stage (tests/stages/NN-*.sh in order); each stage installs the Debian
# packages it needs that the machine lacks. The first failing stage ends the run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
for stage in tests/stages/[0-9]*.sh; do
  echo "=== ${stage}"
  start=$(date +%s)
  bash "$stage"
  echo "=== ${stage} passed in $(( $(date +%s) - start )) s"
done
