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
  sed -n "s/.*name=\"$2\" value=\"\([^\"]*\)\".*/\1/p" "$1" 2>/dev/null | head -1
}

# check_kernels NAME UNIT_TESTS [PREFIX...]: asks the unit tests (run through PREFIX, such as
# wine or qemu-aarch64 -L ..., if given) which counting kernels the kernel table lists on this
# CPU and which the counting tests checked, prints both, and fails unless every listed kernel
# was checked.
check_kernels() {
  local name=$1 tests=$2 dir listed checked status=0
  shift 2
  dir=$(mktemp -d)
  (cd "$dir" && "$@" "$tests" \
    --gtest_filter=KernelTable.EveryKernelThisCpuRunsIsListedAndChecked:Kernels.MatchScalarOnRandomCases \
    --gtest_output=xml:kernels.xml >/dev/null 2>&1) || { echo "FAIL: the kernel tests on $name"; status=1; }
  listed=$(test_property "$dir/kernels.xml" listed)
  checked=$(test_property "$dir/kernels.xml" checked)
  rm -rf "$dir"
  echo "kernels on $name: the table lists: ${listed:-none}; the tests checked: ${checked:-none}"
  [ -n "$listed" ] || { echo "FAIL: no kernel listed on $name"; status=1; }
  for kernel in $listed; do
    [[ " $checked " == *" $kernel "* ]] || { echo "FAIL: the $kernel kernel was not checked on $name"; status=1; }
  done
  return $status
}
