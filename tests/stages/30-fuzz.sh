#!/usr/bin/env bash
# Bounded libFuzzer sessions on gridcount's reading, loading and counting, and on its cell
# readers alone (clang, with AddressSanitizer and UndefinedBehaviorSanitizer). They fail on
# any crash, hang, sanitizer report, or disagreement between the counting kernels or between
# the cell readers. An input that fails is kept in fuzz-artifacts/; add it to
# tests/fuzz/regressions/ (or tests/fuzz/read_cells_corpus/), where ctest replays it from then on.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages clang libclang-rt-14-dev cmake make libsimde-dev
cd "$root"
seconds=${FUZZ_SECONDS:-100}
read_cells_seconds=${READ_CELLS_FUZZ_SECONDS:-60}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGRIDTOOLS_WERROR=ON -DGRIDTOOLS_TESTS=OFF -DGRIDTOOLS_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags"
cmake --build build-fuzz -j"$(nproc)" --target gridcount_fuzz read_cells_fuzz

# New inputs go to scratch corpora; the committed seeds are only read.
corpus=$(mktemp -d)
cells_corpus=$(mktemp -d)
trap 'rm -rf "$corpus" "$cells_corpus"' EXIT
mkdir -p fuzz-artifacts
build-fuzz/gridcount_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 -artifact_prefix=fuzz-artifacts/ \
  "$corpus" tests/fuzz/corpus tests/fuzz/regressions
build-fuzz/read_cells_fuzz -max_total_time="$read_cells_seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 -artifact_prefix=fuzz-artifacts/ \
  "$cells_corpus" tests/fuzz/read_cells_corpus
