// For tests only: the AVX-512 bit counter, its own source compiled over SIMDe
// (tests/kernels/simde/immintrin.h) in a namespace of its own, so that it runs on any x86-64 CPU.
// Its ANDs of vectors of bits are counted (tests/kernels/simde/immintrin.h).
#define GRIDTOOLS_SIMDE_BIT_ANDS
#include "gridcount/kernels/x86_avx512/avx512_bits.cc"
