#!/usr/bin/env bash
# The Windows programs, cross-built with mingw-w64 and run under Wine in a throwaway prefix:
# the end-to-end cases (every platform's and the Windows ones: file sharing) and the portable
# unit tests, every counting kernel the CPU has and the every-call fault sweep over the Win32
# layer among them; the installed programs and the .zip.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages g++ cmake make libgtest-dev googletest g++-mingw-w64-x86-64-posix wine wine64 unzip
cd "$root"

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON >/dev/null
cmake --build build-win -j"$(nproc)"

windows=$root/build-win
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# A crash must not start Wine's debugger, which writes to the program's output.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
# One server for the whole stage, so that no program waits for it to start or end.
mkdir -p "$WINEPREFIX"
wineserver -p60
echo "creating a Wine prefix"
wineboot -i >/dev/null 2>&1 || true

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The end-to-end cases and the portable unit tests.
rm -rf build-win/test-facts
ctest --test-dir build-win --output-on-failure --no-tests=error -j 2 || fail "tests under Wine"
# The Windows build must check every kernel that its table lists on this CPU.
check_kernel_facts "Windows under Wine" build-win/test-facts || fail "kernels under Wine"

# The installed programs and the .zip.
source "$root/tests/stages/packages.sh"
check_packages "$windows" wine .exe "" || fail "install or package of the Windows build"

if [ "$failures" -ne 0 ]; then
  echo "$failures Windows check(s) failed"
  exit 1
fi
echo "all Windows checks passed"
