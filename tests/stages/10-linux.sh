#!/usr/bin/env bash
# The whole suite on Linux with g++, warnings as errors; every counting kernel the CPU runs
# among those checked; the installed programs and packages.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages g++ cmake make libgtest-dev dpkg-dev
cd "$root"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON
cmake --build build-test -j
ctest --test-dir build-test --output-on-failure --no-tests=error -j 4
check_kernels Linux "$root/build-test/unit_tests"
source "$root/tests/stages/packages.sh"
check_packages build-test "" "" "$(dpkg --print-architecture)"
