#!/usr/bin/env bash
# The whole suite on Linux with g++, warnings as errors; every counting kernel the CPU runs
# among those checked, and on x86-64 the AVX-512 kernels built over SIMDe too, here and on x86
# CPU models under qemu-user; the programs built to find their image's start through the
# dynamic loader (dladdr) instead of the linker's symbol, against the end-to-end cases, whose
# failure reports must each name their check's own place; the installed programs and packages
# (lintian, the manual pages), the .deb's own programs, which share the C library where the
# others carry it, doing the main job; two builds from different folders give the same bytes;
# and, in a Debug and a Release build, no object built with an instruction set's flags shares a
# weak symbol with another object.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages g++ cmake make libgtest-dev libsimde-dev dpkg-dev lintian man-db groff-base
cd "$root"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build-test -j"$(nproc)"
rm -rf build-test/test-facts
ctest --test-dir build-test --output-on-failure --no-tests=error -j 4
# On x86-64 the AVX-512 kernels' and the VBMI2 scanner's own code runs over SIMDe whatever the
# CPU has, compared with the reference and doing the vector work of the 64-lane test rows (the
# bit counter: ANDing bits).
simde_rows=()
[ "$(uname -m)" != x86_64 ] || simde_rows=(avx512-bits-simde avx512-blocks-simde avx512-vbmi2-simde)
check_kernel_facts Linux build-test/test-facts "${simde_rows[@]}"

# The x86 kernel table as an SSE2-only CPU, an SSE4.2 one, and AVX2's sets, whole and without
# each one in turn that qemu-user can leave out.
if [ "$(uname -m)" = x86_64 ]; then
  need_packages qemu-user
  source "$root/tests/stages/x86_models.sh"
  check_x86_models "$root/build-test"
fi

cmake -S . -B build-dladdr -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON -DGRIDTOOLS_TESTS=OFF \
  -DGRIDTOOLS_HAVE_EHDR_START=OFF -DGRIDTOOLS_SHARED_LIBC=ON >/dev/null
cmake --build build-dladdr -j"$(nproc)" --target gridgen gridcount
nm -D build-dladdr/gridcount | grep -q ' dladdr' || { echo "FAIL: build-dladdr does not use dladdr"; exit 1; }
bash tests/cases/run.sh --jobs 4 build-dladdr | grep -v '^ok: '

# The benchmarks are built, not run, so that a change cannot leave them broken unseen.
need_packages libbenchmark-dev
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_WERROR=ON -DGRIDTOOLS_TESTS=OFF \
  -DGRIDTOOLS_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)"

# ---- instruction sets kept apart ----
# No weak symbol that an object built with an instruction set's flags defines is defined in
# another object, so the linker cannot take an AVX2 copy for code every CPU runs: in the
# Release build above and in a Debug build, which makes an out-of-line copy of every inline
# function called (tests/stages/isa_symbols.sh). AArch64's vector folder needs no flags.
if [ "$(uname -m)" = x86_64 ]; then
  source "$root/tests/stages/isa_symbols.sh"
  cmake -S . -B build-isa-debug -DCMAKE_BUILD_TYPE=Debug -DGRIDTOOLS_WERROR=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  cmake --build build-isa-debug -j"$(nproc)"
  check_isa_symbols build-test
  check_isa_symbols build-isa-debug
fi
# ---- end of instruction sets kept apart ----

source "$root/tests/stages/packages.sh"
check_packages build-test "" "" "$(dpkg --print-architecture)"
source "$root/tests/stages/reproducible.sh"
check_reproducible "$root/build-test"

# Controls made wrong on purpose, one for each kind of comparison the checks above make: a
# check weakened so that it passes one fails this stage.
source "$root/tests/stages/stage_controls.sh"
check_kernel_fact_controls build-test/test-facts "${simde_rows[@]}"
bash tests/cases/controls.sh build-test
check_package_controls build-test "$(dpkg --print-architecture)"
check_reproducible_controls build-test build-dladdr
if [ "$(uname -m)" = x86_64 ]; then
  check_x86_model_controls "$root/build-test"
  check_isa_symbols_controls
  check_x86_model_set_controls "$root/build-test"
fi
