#!/usr/bin/env bash
# A bounded libFuzzer session on gridcount's reading, loading and counting (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer). It fails on any crash, hang, sanitizer
# report, or disagreement between the counting kernels. An input that fails is kept in
# fuzz-artifacts/; add it to tests/fuzz/regressions/, where ctest replays it from then on.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages clang libclang-rt-14-dev cmake make
cd "$root"
seconds=${FUZZ_SECONDS:-100}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGRIDTOOLS_WERROR=ON -DGRIDTOOLS_TESTS=OFF -DGRIDTOOLS_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags"
cmake --build build-fuzz -j"$(nproc)" --target gridcount_fuzz

# New inputs go to a scratch corpus; the committed seeds are only read.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p fuzz-artifacts
build-fuzz/gridcount_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 -artifact_prefix=fuzz-artifacts/ \
  "$corpus" tests/fuzz/corpus tests/fuzz/regressions
