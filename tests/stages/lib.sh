# Shared by the test stages: the repository root, installing Debian packages that a fresh
# machine lacks, and the check that every counting kernel the CPU runs was tested.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Where the run marks that the package lists were brought up to date: once a run of every
# stage (tests/run_all.sh names it), else once a stage.
apt_updated=${GRIDTOOLS_APT_UPDATED:-$(mktemp -u)}
# What every stage's apt-get and dpkg take turns at (flock), as stages run side by side.
apt_lock=/tmp/gridtools-apt.lock

# copy_work_tree DEST: the working tree's files that git tracks or would add, as they are now,
# copied into the folder DEST; a file git no longer has is left out. Any build tree (a folder
# holding a CMakeCache.txt, whatever its name: `cmake -B cc`, an IDE's cmake-build-debug/)
# and another repository inside the tree (a folder holding .git) stay out with all they hold,
# as .gitignore cannot name every folder a developer makes; the files are copied one by one,
# never a folder whole.
copy_work_tree() {
  mkdir -p "$1"
  (
    cd "$root"
    local skip=() dir
    while IFS= read -r -d '' dir; do
      dir=${dir%/*}
      [ "$dir" = . ] || skip+=(":(exclude,literal)${dir#./}")
    done < <(find . -path ./.git -prune -o \( -name CMakeCache.txt -o -name .git \) -print0)
    git ls-files -z --cached --others --exclude-standard -- "${skip[@]}" |
      tar --null --no-recursion --files-from=- --ignore-failed-read -cf - 2>/dev/null
  ) | tar -xf - -C "$1"
}

# The table of stages (stages.txt here, or the one GRIDTOOLS_STAGES names, absolute or from
# the checkout's root): one row a stage, its columns split at "|" (see stages.txt).
stage_table=${GRIDTOOLS_STAGES:-tests/stages/stages.txt}
[[ $stage_table == /* ]] || stage_table=$root/$stage_table

# table_rows: the table's rows but comments and blank lines, each as its seven columns trimmed
# and joined by "|"; fails on a row that has not its seven columns, a number of two digits
# and a name.
table_rows() {
  local line number name builds runner arch packages runs
  while IFS= read -r line; do
    [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
    IFS='|' read -r number name builds runner arch packages runs <<<"$line"
    number=$(xargs <<<"$number") name=$(xargs <<<"$name")
    if ! [[ $number =~ ^[0-9][0-9]$ && $name =~ ^[a-z0-9-]+$ && $(tr -cd '|' <<<"$line") == '||||||' ]]; then
      echo "FAIL: $stage_table: not a row of seven columns (number | name | ...): $line" >&2
      return 1
    fi
    echo "$number|$name|$(xargs <<<"$builds")|$(xargs <<<"$runner")|$(xargs <<<"$arch")|$(xargs <<<"$packages")|$(xargs <<<"$runs")"
  done <"$stage_table"
}

# stage_ids: each stage of the table as NN-name, in the table's order; fails as table_rows.
stage_ids() {
  local rows
  rows=$(table_rows) || return 1
  sed 's/^\([^|]*\)|\([^|]*\)|.*/\1-\2/' <<<"$rows"
}

# read_stage NN|NAME|NN-name: that stage's row into stage_number, stage_name, stage_builds,
# stage_runner, stage_deb_arch, stage_packages, stage_runs; fails when the table has none.
read_stage() {
  local rows
  rows=$(table_rows) || return 1
  while IFS='|' read -r stage_number stage_name stage_builds stage_runner stage_deb_arch \
    stage_packages stage_runs; do
    [ "$1" = "$stage_number" ] || [ "$1" = "$stage_name" ] || [ "$1" = "$stage_number-$stage_name" ] ||
      continue
    return 0
  done <<<"$rows"
  echo "no stage $1 in $stage_table" >&2
  return 1
}

# missing_packages PACKAGE...: those of them not installed.
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

# need_packages PACKAGE...: installs those not yet installed (as root, with apt-get). Stages
# that run side by side take turns: one apt-get at a time, each looking again once its turn
# comes.
need_packages() {
  local missing
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: $missing (run as root or apt-get install them)" | tr '\n' ' ' >&2
    echo >&2
    return 1
  fi
  (
    flock 9
    missing=$(missing_packages "$@")
    [ -z "$missing" ] && exit 0
    # shellcheck disable=SC2086  # one package a word
    echo "installing:" $missing
    export DEBIAN_FRONTEND=noninteractive
    [ -f "$apt_updated" ] || { apt-get update -qq && touch "$apt_updated"; }
    # shellcheck disable=SC2086
    apt-get install -y -qq $missing >/dev/null
  ) 9>"$apt_lock"
}

# The unit tests that say what the kernel table lists and chooses, and compare each listed
# kernel and cell reader with the reference on this CPU.
kernel_tests=KernelTable.*:CellReaderTable.*:Kernels.MatchScalarOnRandomCases
kernel_tests+=:CellReadersTest.ReadAsTokenByTokenOnRandomAwkwardTexts:CellScanners.*
kernel_tests+=:RunCounterOnThisCpu.*

# check_kernels NAME UNIT_TESTS [PREFIX...]: runs the kernel tests alone (through PREFIX, such
# as wine or qemu-x86_64 -cpu MODEL, if given), for a CPU whose suite no ctest run covered,
# then checks what they found (check_kernel_facts). Fails too unless the tests ran to their
# end (an illegal instruction ends them with status 132).
check_kernels() {
  local name=$1 tests=$2 dir facts ended=0 status=0
  shift 2
  dir=$(mktemp -d)
  facts=$dir/facts
  # Wine's programs see this machine's files under drive Z:.
  [ "${1:-}" != wine ] || facts=Z:$facts
  (cd "$dir" && GRIDTOOLS_TEST_FACTS=$facts "$@" "$tests" --gtest_filter="$kernel_tests" \
    >/dev/null 2>&1) || ended=$?
  if [ "$ended" != 0 ]; then
    echo "FAIL: the kernel tests on $name ended with status $ended$([ "$ended" != 132 ] || echo ': an illegal instruction')"
    status=1
  fi
  check_kernel_facts "$name" "$dir/facts" || status=1
  rm -rf "$dir"
  return $status
}

# count_in NAME TALLY: N of the entry "NAME:N" in TALLY ("name:N name:N ..."), or nothing.
count_in() {
  local entry
  for entry in $2; do
    [ "${entry%:*}" != "$1" ] || { echo "${entry##*:}"; return 0; }
  done
}

# check_kernel_facts NAME FACTS_DIR [NAME_OF_TEST_ROW...]: reads what a run of the unit tests
# left in FACTS_DIR (the folder GRIDTOOLS_TEST_FACTS named; a build's ctest run leaves it in
# BUILD/test-facts): which counting kernels and cell readers the tables list on this CPU; on
# how many cases each kernel, and on how many texts each cell reader, was compared with the
# reference and agreed ("checked", "readers_checked": "name:N ...", written once the
# comparisons are made); the vector work of the test rows that count it ("vector_work",
# "readers_vector_work", and the bit counters' ANDs of vectors of bits, "bits_work"); which
# kernel the program's own run counted with, by Pattern width, and which cell reader it reads
# with. Prints them, and fails unless every listed kernel and every listed cell reader but the
# token-by-token read (the reference the others are compared with) was compared on more than
# none; unless each test row that counts its vector work made as much of it as the 64-lane
# test row (lanes64-blocks, avx512-vbmi2-emulated) on as many cases, which places and compares
# as the AVX-512 code does; unless each bit counter's row, which no test row counts by bits as
# at 64 lanes, ANDed bits on the cases lanes64-blocks was compared on; unless each
# NAME_OF_TEST_ROW (the AVX-512 code built over SIMDe, say) was compared and counted its
# vector work; and unless
# the program counted only with listed kernels, never with the scalar one where a vector one is
# listed. Leaves what the table lists in kernels_listed, the cell reader in kernels_reader, and
# the whole kernel and cell reader tables with the sets each row needs ("name=set,set ...") in
# kernels_table and readers_table.
check_kernel_facts() {
  local name=$1 facts=$2 checked readers_checked readers_listed counted run kernel reader
  local vector= status=0 kind work base row n base_n cases base_cases extra
  shift 2
  fact() { [ -f "$facts/$1" ] && cat "$facts/$1"; true; }
  kernels_listed=$(fact listed)
  kernels_reader=$(fact cell_reader)
  kernels_table=$(fact table)
  readers_table=$(fact cell_readers)
  readers_listed=$(fact readers_listed)
  checked=$(fact checked)
  readers_checked=$(fact readers_checked)
  counted=$(fact counted_with)
  echo "kernels on $name: the table lists: ${kernels_listed:-none}; compared with the reference, on so many cases: ${checked:-none}"
  echo "  vector compares: $(fact vector_work); ANDs of vectors of bits: $(fact bits_work)"
  echo "  the program counted with (Pattern width:kernel): ${counted:-none}; it reads cells with: ${kernels_reader:-none}"
  echo "  cell readers listed: ${readers_listed:-none}; compared with the token-by-token read, on so many texts: ${readers_checked:-none}"
  echo "  windows packed: $(fact readers_vector_work)"
  [ -n "$kernels_listed" ] || { echo "FAIL: no kernel listed on $name"; status=1; }
  [ -n "$readers_listed" ] || { echo "FAIL: no cell reader listed on $name"; status=1; }
  [ -n "$kernels_reader" ] || { echo "FAIL: no cell reader chosen on $name"; status=1; }
  [ -n "$counted" ] || { echo "FAIL: the program's run counted nothing on $name"; status=1; }
  for kernel in $kernels_listed; do
    [ "$(count_in "$kernel" "$checked")" -gt 0 ] 2>/dev/null ||
      { echo "FAIL: the $kernel kernel was compared with the reference on no case on $name"; status=1; }
    [ "$kernel" = scalar ] || vector=1
  done
  for reader in $readers_listed; do
    [ "$reader" != token-by-token ] || continue
    [ "$(count_in "$reader" "$readers_checked")" -gt 0 ] 2>/dev/null ||
      { echo "FAIL: the $reader cell reader was compared with the token-by-token read on no text on $name"; status=1; }
  done
  for extra in "$@"; do
    [ "$(count_in "$extra" "$checked $readers_checked")" -gt 0 ] 2>/dev/null ||
      { echo "FAIL: $extra was compared with the reference on no case on $name"; status=1; }
    [ -n "$(count_in "$extra" "$(fact vector_work) $(fact readers_vector_work) $(fact bits_work)")" ] ||
      { echo "FAIL: $extra counted no vector work on $name"; status=1; }
  done
  # kind: the fact of the vector work | the fact of the cases | the 64-lane test row
  for kind in "vector_work|checked|lanes64-blocks" "readers_vector_work|readers_checked|avx512-vbmi2-emulated"; do
    IFS='|' read -r work cases base <<<"$kind"
    base_n=$(count_in "$base" "$(fact "$work")")
    base_cases=$(count_in "$base" "$(fact "$cases")")
    [ "${base_n:-0}" -gt 0 ] 2>/dev/null ||
      { echo "FAIL: $base counted no vector work on $name"; status=1; continue; }
    for row in $(fact "$work"); do
      n=${row##*:} row=${row%:*}
      [ "$(count_in "$row" "$(fact "$cases")")" = "$base_cases" ] ||
        { echo "FAIL: $row was compared on other cases than $base on $name"; status=1; }
      [ "$n" = "$base_n" ] ||
        { echo "FAIL: $row did $n of vector work where $base did $base_n on the same cases on $name"; status=1; }
    done
  done
  base_cases=$(count_in lanes64-blocks "$checked")
  for row in $(fact bits_work); do
    n=${row##*:} row=${row%:*}
    [ "$(count_in "$row" "$checked")" = "$base_cases" ] ||
      { echo "FAIL: $row was compared on other cases than lanes64-blocks on $name"; status=1; }
    [ "$n" -gt 0 ] 2>/dev/null || { echo "FAIL: $row ANDed no bits on $name"; status=1; }
  done
  for run in $counted; do
    kernel=${run#*:}
    [[ " $kernels_listed " == *" $kernel "* ]] ||
      { echo "FAIL: the program counted with $kernel, which the table does not list on $name"; status=1; }
    if [ -n "$vector" ] && [ "$kernel" = scalar ]; then
      echo "FAIL: the program counted a Pattern ${run%%:*} wide with the scalar kernel on $name, where the table lists a vector one"
      status=1
    fi
  done
  return $status
}

# check_kernel_fact_controls FACTS_DIR [NAME_OF_TEST_ROW...]: check_kernel_facts, given the
# facts a run left in FACTS_DIR and the test rows it must find (as the stage gives them),
# passes them, and fails each row below, the facts made wrong in one way: the first listed
# kernel and the first reader compared (listed here, if the table lists none but the
# token-by-token read) compared on no case or missing, and each NAME_OF_TEST_ROW missing, or
# doing other vector work than the 64-lane test row (a bit counter's row: none), or on other
# cases. Needs controls.sh.
check_kernel_fact_controls() {
  local right=$1 work status=0 kernel reader row control fact value reason n
  shift
  work=$(mktemp -d)
  cp -r "$right" "$work/right"
  kernel=$(cat "$right/listed") kernel=${kernel%% *}
  reader=$(cat "$right/readers_checked") reader=${reader%%:*}
  [[ " $(cat "$right/readers_listed") " == *" $reader "* ]] ||
    echo "$reader $(cat "$right/readers_listed")" >"$work/right/readers_listed"
  check_kernel_facts right "$work/right" "$@" >"$work/right.log" ||
    { cat "$work/right.log"; echo "FAIL: check_kernel_facts fails the facts the controls start from"; status=1; }
  # drop NAME FACT: FACT's tally without NAME's entry; set NAME N FACT: with NAME's count N.
  drop() { sed -E "s/(^| )$1:[0-9]+//; s/^ //" "$work/right/$2"; }
  set_count() { sed -E "s/(^| )$1:[0-9]+/\1$1:$2/" "$work/right/$3"; }
  # control | the fact made wrong | its value | what check_kernel_facts must say
  local rows=(
    "$kernel compared on no case|checked|$(set_count "$kernel" 0 checked)|the $kernel kernel was compared with the reference on no case"
    "$kernel missing from the kernels compared|checked|$(drop "$kernel" checked)|the $kernel kernel was compared with the reference on no case"
    "$reader compared on no text|readers_checked|$(set_count "$reader" 0 readers_checked)|the $reader cell reader was compared with the token-by-token read on no text"
    "$reader missing from the readers compared|readers_checked|$(drop "$reader" readers_checked)|the $reader cell reader was compared with the token-by-token read on no text"
  )
  for row in "$@"; do
    for fact in checked readers_checked; do
      n=$(count_in "$row" "$(cat "$right/$fact")")
      [ -n "$n" ] || continue
      rows+=("$row missing from the compared|$fact|$(drop "$row" "$fact")|$row was compared with the reference on no case")
      rows+=("$row compared on a case fewer|$fact|$(set_count "$row" $((n - 1)) "$fact")|$row was compared on other cases than")
    done
    for fact in vector_work readers_vector_work; do
      n=$(count_in "$row" "$(cat "$right/$fact")")
      [ -n "$n" ] || continue
      rows+=("$row counting no vector work|$fact|$(drop "$row" "$fact")|$row counted no vector work")
      rows+=("$row doing more vector work|$fact|$(set_count "$row" $((n + 1)) "$fact")|$row did $((n + 1)) of vector work")
      rows+=("$row doing none|$fact|$(set_count "$row" 0 "$fact")|$row did 0 of vector work")
    done
    n=$(count_in "$row" "$(cat "$right/bits_work" 2>/dev/null)")
    if [ -n "$n" ]; then
      rows+=("$row counting no bit ANDs|bits_work|$(drop "$row" bits_work)|$row counted no vector work")
      rows+=("$row ANDing no bits|bits_work|$(set_count "$row" 0 bits_work)|$row ANDed no bits")
    fi
  done
  for row in "${rows[@]}"; do
    IFS='|' read -r control fact value reason <<<"$row"
    rm -rf "$work/wrong"
    cp -r "$work/right" "$work/wrong"
    echo "$value" >"$work/wrong/$fact"
    must_fail "$control" "$reason" check_kernel_facts wrong "$work/wrong" "$@" || status=1
  done
  rm -rf "$work"
  return $status
}
