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

# The unit tests that say what the kernel table lists and chooses, and run each listed kernel
# and cell scanner on this CPU.
kernel_tests=KernelTable.*:CellReaderTable.*:Kernels.MatchScalarOnRandomCases
kernel_tests+=:CellScanners.*:RunCounterOnThisCpu.*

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

# check_kernel_facts NAME FACTS_DIR: reads what a run of the unit tests left in FACTS_DIR (the
# folder GRIDTOOLS_TEST_FACTS named; a build's ctest run leaves it in BUILD/test-facts): which
# counting kernels the kernel table lists on this CPU, which the counting tests checked, which
# the program's own run counted with, by Pattern width, and which cell reader it reads with;
# prints them, and fails unless every listed kernel was checked and the program counted only
# with listed kernels, never with the scalar one where a vector one is listed. Leaves what the
# table lists in kernels_listed, the cell reader in kernels_reader, and the whole kernel and
# cell reader tables with the sets each row needs ("name=set,set ...") in kernels_table and
# readers_table.
check_kernel_facts() {
  local name=$1 facts=$2 checked counted run kernel vector= status=0
  fact() { [ -f "$facts/$1" ] && cat "$facts/$1"; true; }
  kernels_listed=$(fact listed)
  kernels_reader=$(fact cell_reader)
  kernels_table=$(fact table)
  readers_table=$(fact cell_readers)
  checked=$(fact checked)
  counted=$(fact counted_with)
  echo "kernels on $name: the table lists: ${kernels_listed:-none}; the tests checked: ${checked:-none}"
  echo "  the program counted with (Pattern width:kernel): ${counted:-none}; it reads cells with: ${kernels_reader:-none}"
  echo "  the cell reader tests checked: $(fact readers_checked)"
  [ -n "$kernels_listed" ] || { echo "FAIL: no kernel listed on $name"; status=1; }
  [ -n "$kernels_reader" ] || { echo "FAIL: no cell reader chosen on $name"; status=1; }
  [ -n "$counted" ] || { echo "FAIL: the program's run counted nothing on $name"; status=1; }
  for kernel in $kernels_listed; do
    [[ " $checked " == *" $kernel "* ]] || { echo "FAIL: the $kernel kernel was not checked on $name"; status=1; }
    [ "$kernel" = scalar ] || vector=1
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
