// For tests only: the AVX-512 blocked counter, its own source compiled over SIMDe
// (tests/kernels/simde/immintrin.h) in a namespace of its own, so that it runs on any x86-64 CPU.
#include "gridcount/kernels/x86_avx512/avx512_blocks.cc"
