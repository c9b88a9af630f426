# The x86 kernel table on CPUs this machine need not be: qemu-user runs one x86-64 build as
# each CPU model below (its TCG has no AVX-512). On each, the kernel tests run every kernel and
# cell scanner the table lists there, the program's own run must count with a vector kernel,
# the table must list exactly its rows whose sets the model has, and choose the first such
# cell reader, and the main job (check_main_job: gridgen's file counted by gridcount) must give
# the expected bytes. What each row needs comes from the table itself (the tests record it);
# what each model has is written here. A row that needs less than its folder's files use meets an
# illegal instruction on most models, and cannot compile past its folder's check; a probe that
# misses a set lists less than expected, one that finds a set the model lacks lists more.
#   check_x86_models BUILD_DIR
# Needs lib.sh.
source "$root/tests/support/main_job.sh"

# model | the instruction sets it has, by the tests' names | how it must read cells: with a
# vector scanner, or token by token (a table without a scanner for the model's sets would
# otherwise pass, its own rows being all it is checked against). Beside the model with every
# set the table names, one lacks each set but those below (check_x86_model_sets).
x86_models=(
  "qemu64|sse2|token-by-token"
  "Nehalem|sse2 popcnt|token-by-token"                   # up to SSE4.2 and POPCNT, no AVX
  "Haswell|sse2 avx2 bmi1 bmi2 popcnt|vector"
  "Haswell,-avx2|sse2 bmi1 bmi2 popcnt|token-by-token"
  "Haswell,-bmi2|sse2 avx2 bmi1 popcnt|token-by-token"
  "Haswell,-popcnt|sse2 avx2 bmi1 bmi2|token-by-token"
)

# The sets that no model can have, and those that no model can lack; for their CPUs the table
# test's rows of CPUs (KernelTable.ListsAndChoosesForEachCpu) state the choices.
x86_unemulated="avx512 avx512vbmi avx512vbmi2"  # qemu-user's TCG has no AVX-512
# SSE2: every x86-64 CPU has it. BMI1: qemu-user stops on BMI2's BZHI where BMI1 is off, and
# the C library's AVX2 routines ask for AVX2 and BMI2 alone, so a program stops there.
x86_never_lacking="sse2 bmi1"

# sorted_words WORD...: the words, sorted, one space between.
sorted_words() { tr ' ' '\n' <<<"$*" | sed '/^$/d' | sort -u | xargs; }

# check_x86_model_sets KERNELS_TABLE READERS_TABLE MODEL_ROW...: among the models (rows as in
# x86_models), one has every set the tables ("name=set,set ...") name but those no model can
# have, and for each of those sets but those no model can lack, one has all of them but that
# set; so that a row asking one set too few meets the model that lacks it.
check_x86_model_sets() {
  local kernels=$1 readers=$2 row named=() set all want model sets reads status=0
  shift 2
  [ -n "$kernels" ] && [ -n "$readers" ] || { echo "FAIL: no table to take the x86 sets from"; return 1; }
  for row in $kernels $readers; do
    row=${row#*=}
    for set in ${row//,/ }; do
      [[ " $x86_unemulated " == *" $set "* ]] || named+=("$set")
    done
  done
  all=$(sorted_words "${named[@]}")
  for set in "" $all; do
    [[ -z "$set" || " $x86_never_lacking " != *" $set "* ]] || continue
    want=$(sorted_words $(tr ' ' '\n' <<<"$all" | grep -vxF "${set:-(none)}"))
    local found=
    for row in "$@"; do
      IFS='|' read -r model sets reads <<<"$row"
      [ "$(sorted_words $sets)" != "$want" ] || found=$model
    done
    if [ -z "$found" ]; then
      echo "FAIL: no x86 model ${set:+lacks only $set: }has exactly the sets $want"
      status=1
    fi
  done
  [ "$status" = 0 ] && echo "the x86 models have the sets the table names that qemu-user runs ($all)," \
    "and lack each of them in turn but $x86_never_lacking"
  return $status
}

# check_x86_model_set_controls BUILD_DIR: check_x86_model_sets fails the models without one
# that lacks just one set, or without the one that has them all, and a table that names a set
# no model has, against the tables the build's own tests recorded in BUILD_DIR/test-facts.
# Needs controls.sh.
check_x86_model_set_controls() {
  local kernels readers row without status=0
  kernels=$(cat "$1/test-facts/table")
  readers=$(cat "$1/test-facts/cell_readers")
  for without in Haswell Haswell,-avx2 Haswell,-bmi2 Haswell,-popcnt; do
    local models=()
    for row in "${x86_models[@]}"; do
      [ "${row%%|*}" = "$without" ] || models+=("$row")
    done
    must_fail "the x86 models without $without" "^FAIL: no x86 model .*has exactly the sets" \
      check_x86_model_sets "$kernels" "$readers" "${models[@]}" || status=1
  done
  must_fail "a table naming a set no model has" "^FAIL: no x86 model has exactly the sets .*lzcnt" \
    check_x86_model_sets "${kernels/avx2-blocks=/avx2-blocks=lzcnt,}" "$readers" "${x86_models[@]}" ||
    status=1
  return $status
}

# rows_for TABLE SETS: the names of the rows of TABLE ("name=set,set ...") whose sets are all
# among SETS, in table order.
rows_for() {
  local row name needs set fits out=()
  for row in $1; do
    name=${row%%=*} needs=${row#*=} fits=1
    for set in ${needs//,/ }; do
      [[ " $2 " == *" $set "* ]] || fits=
    done
    [ -n "$fits" ] && out+=("$name")
  done
  echo "${out[*]}"
}

# check_x86_listing MODEL SETS READS: what the kernel tests found on MODEL (kernels_listed,
# kernels_reader, kernels_table, readers_table: check_kernels leaves them) is exactly the
# table's rows whose sets are all among SETS, and the first such cell reader, which reads as
# READS says (vector or token-by-token).
check_x86_listing() {
  local model=$1 sets=$2 reads=$3 want_listed want_reader
  if [ -z "$kernels_table" ] || [ -z "$readers_table" ]; then
    echo "FAIL: the tests on $model recorded no table"
    return 1
  fi
  want_listed=$(rows_for "$kernels_table" "$sets")
  want_reader=$(rows_for "$readers_table" "$sets")
  want_reader=${want_reader%% *}
  if [ "$kernels_listed" != "$want_listed" ] || [ "$kernels_reader" != "$want_reader" ]; then
    echo "FAIL: on $model ($sets) the table should list $want_listed and read with $want_reader, not $kernels_listed and $kernels_reader"
    return 1
  fi
  local by_vector=yes
  [ "$kernels_reader" != token-by-token ] || by_vector=no
  if { [ "$reads" = vector ] && [ "$by_vector" = no ]; } ||
    { [ "$reads" != vector ] && [ "$by_vector" = yes ]; }; then
    echo "FAIL: on $model the table reads cells with $kernels_reader, where it must read $reads"
    return 1
  fi
}

# check_x86_main_job BUILD_DIR MODEL PREFIX...: the main job (check_main_job) through PREFIX,
# which must be the model's emulator: the bytes of a run counted natively prove nothing about
# the model.
check_x86_main_job() {
  local build=$1 model=$2
  shift 2
  [ "$*" = "qemu-x86_64 -cpu $model" ] ||
    { echo "FAIL: the main job did not pass under qemu-x86_64 -cpu $model: it ran ${*:-natively}"; return 1; }
  check_main_job "$root" "$build" "" "$@"
}

# check_x86_model BUILD_DIR MODEL SETS READS: the checks on one model.
check_x86_model() {
  local build=$1 model=$2 sets=$3 reads=$4 status=0
  check_kernels "qemu-x86_64 -cpu $model" "$build/unit_tests" qemu-x86_64 -cpu "$model" || status=1
  check_x86_listing "$model" "$sets" "$reads" || status=1
  check_x86_main_job "$build" "$model" qemu-x86_64 -cpu "$model" || status=1
  return $status
}

# The models run side by side, each printing when it is done, in the table's order.
check_x86_models() {
  local build=$1 row model sets reads logs status=0 i=0
  check_x86_model_sets "$(cat "$build/test-facts/table")" "$(cat "$build/test-facts/cell_readers")" \
    "${x86_models[@]}" || status=1
  logs=$(mktemp -d)
  local pids=()
  for row in "${x86_models[@]}"; do
    IFS='|' read -r model sets reads <<<"$row"
    check_x86_model "$build" "$model" "$sets" "$reads" >"$logs/$i" 2>&1 &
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
