#!/usr/bin/env bash
# The whole suite built with clang under AddressSanitizer and UndefinedBehaviorSanitizer. Any
# report fails the stage: in a test, in a program that a test runs (whose standard error the
# test does not keep), anywhere.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages clang libclang-rt-14-dev cmake make libgtest-dev libsimde-dev
cd "$root"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGRIDTOOLS_WERROR=ON -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
cmake --build build-sanitize -j"$(nproc)"

# Reports go to files as well, and a sanitizer's exit status is none that a test expects.
reports=$(mktemp -d)
chmod 1777 "$reports"  # a test runs gridgen as an ordinary user too
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="log_path=$reports/asan:exitcode=86:detect_leaks=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:exitcode=87:halt_on_error=1:print_stacktrace=1"
status=0
ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j 4 || status=1
if compgen -G "$reports/*" >/dev/null; then
  echo "sanitizer reports:" >&2
  cat "$reports"/* >&2
  status=1
fi
exit $status
