# The x86 kernel table on CPUs this machine need not be: qemu-user runs one x86-64 build as
# each CPU model below (its TCG has no AVX-512). On each, the kernel tests run every kernel and
# cell scanner the table lists there, the program's own run must count with a vector kernel,
# the table must list what the model has, and the main job (gridgen's file counted by
# gridcount) must give the native bytes. A row that needs less than its file uses meets an
# illegal instruction on most models, and lists more than expected on all of them: qemu 7.2
# runs BMI2's shlx on Haswell,-bmi2 without a fault, so there only the list shows it. A probe
# that misses a set lists less than expected.
#   check_x86_models BUILD_DIR
# Needs lib.sh.

# model | what the table lists there | the cell reader chosen there
x86_models=(
  "qemu64|sse2 scalar|token-by-token"                  # SSE2 only
  "Nehalem|sse2 scalar|token-by-token"                 # up to SSE4.2 and POPCNT, no AVX
  "Haswell|avx2-blocks avx2 sse2 scalar|avx2"          # AVX2, BMI1, BMI2
  "Haswell,-bmi2|sse2 scalar|token-by-token"           # AVX2 without BMI2
)

# check_x86_model BUILD_DIR MODEL LISTED READER: the checks on one model.
check_x86_model() {
  local build=$1 model=$2 want_listed=$3 want_reader=$4 status=0
  check_kernels "qemu-x86_64 -cpu $model" "$build/unit_tests" qemu-x86_64 -cpu "$model" || status=1
  if [ "$kernels_listed" != "$want_listed" ] || [ "$kernels_reader" != "$want_reader" ]; then
    echo "FAIL: on $model the table should list $want_listed and read with $want_reader"
    status=1
  fi
  bash "$root/tests/cases/run.sh" --jobs 1 --only generated-file "$build" \
    qemu-x86_64 -cpu "$model" | grep -v '^ok: ' || status=1
  return $status
}

# The models run side by side, each printing when it is done, in the table's order.
check_x86_models() {
  local build=$1 row model listed reader logs status=0 i=0
  logs=$(mktemp -d)
  local pids=()
  for row in "${x86_models[@]}"; do
    IFS='|' read -r model listed reader <<<"$row"
    check_x86_model "$build" "$model" "$listed" "$reader" >"$logs/$i" 2>&1 &
    pids+=($!)
    i=$((i + 1))
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "$logs/$i"
  done
  rm -rf "$logs"
  [ "$status" = 0 ] && echo "the x86 kernel table passed on every qemu CPU model"
  return $status
}
