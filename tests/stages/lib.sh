# Shared by the test stages: the repository root, and installing Debian packages that a
# fresh machine lacks.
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

# x86_kernels: the names of the counting kernels that an x86 build runs on this CPU.
x86_kernels() {
  local flags
  flags=$(grep -m1 '^flags' /proc/cpuinfo)
  echo scalar
  [[ $flags == *" sse2"* ]] && echo sse2
  [[ $flags == *" avx2"* ]] && echo avx2 avx2-blocks
  [[ $flags == *" avx512bw"* && $flags == *" avx512vl"* ]] && echo avx512-blocks
  return 0
}
