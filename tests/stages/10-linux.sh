#!/usr/bin/env bash
# The whole suite on Linux with g++, warnings as errors; the installed programs and packages
# (lintian, the manual pages); two builds from different folders give the same bytes.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages g++ cmake make libgtest-dev dpkg-dev lintian man-db groff-base
cd "$root"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON
cmake --build build-test -j
ctest --test-dir build-test --output-on-failure --no-tests=error -j 4
source "$root/tests/stages/packages.sh"
check_packages build-test "" "" "$(dpkg --print-architecture)"
source "$root/tests/stages/reproducible.sh"
check_reproducible
