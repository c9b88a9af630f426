# Shared by the test stages: the repository root, installing Debian packages that a fresh
# machine lacks, and the check that every counting kernel the CPU runs was tested.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# need_packages PACKAGE...: installs those not yet installed (as root, with apt-get).
need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root or apt-get install them)" >&2
    return 1
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${apt_updated:-}" ]; then apt-get update -qq; apt_updated=1; fi
  apt-get install -y -qq "${missing[@]}" >/dev/null
}

# test_property XML NAME: the value a test recorded as NAME in GoogleTest's XML report.
test_property() {
  [ -f "$1" ] || return 0  # none, where the tests died before writing their report
  sed -n "s/.*name=\"$2\" value=\"\([^\"]*\)\".*/\1/p" "$1" 2>/dev/null | head -1
}

# The unit tests that say what the kernel table lists and chooses, and run each listed kernel
# and cell scanner on this CPU.
kernel_tests=KernelTable.*:CellReaderTable.*:Kernels.MatchScalarOnRandomCases
kernel_tests+=:CellScanners.*:RunCounterOnThisCpu.*

# check_kernels NAME UNIT_TESTS [PREFIX...]: asks the unit tests (run through PREFIX, such as
# wine, qemu-aarch64 -L ... or qemu-x86_64 -cpu MODEL, if given) which counting kernels the
# kernel table lists on this CPU, which the counting tests checked, which the program's own run
# counted with, by Pattern width, and which cell reader it reads with; prints them, and fails
# unless the tests ran to their end (an illegal instruction ends them with status 132), every
# listed kernel was checked, and the program counted only with listed kernels, never with the
# scalar one where a vector one is listed. Leaves what the table lists in kernels_listed, the
# cell reader in kernels_reader, and the whole kernel and cell reader tables with the sets each
# row needs ("name=set,set ...") in kernels_table and readers_table.
check_kernels() {
  local name=$1 tests=$2 dir checked counted run kernel ended=0 vector= status=0
  shift 2
  dir=$(mktemp -d)
  (cd "$dir" && "$@" "$tests" --gtest_filter="$kernel_tests" \
    --gtest_output=xml:kernels.xml >/dev/null 2>&1) || ended=$?
  if [ "$ended" != 0 ]; then
    echo "FAIL: the kernel tests on $name ended with status $ended$([ "$ended" != 132 ] || echo ': an illegal instruction')"
    status=1
  fi
  kernels_listed=$(test_property "$dir/kernels.xml" listed)
  kernels_reader=$(test_property "$dir/kernels.xml" cell_reader)
  kernels_table=$(test_property "$dir/kernels.xml" table)
  readers_table=$(test_property "$dir/kernels.xml" cell_readers)
  checked=$(test_property "$dir/kernels.xml" checked)
  counted=$(test_property "$dir/kernels.xml" counted_with)
  rm -rf "$dir"
  echo "kernels on $name: the table lists: ${kernels_listed:-none}; the tests checked: ${checked:-none}"
  echo "  the program counted with (Pattern width:kernel): ${counted:-none}; it reads cells with: ${kernels_reader:-none}"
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
