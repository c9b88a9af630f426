// For tests only: the AVX-512 VBMI2 cell scanner, its own source compiled over SIMDe
// (tests/kernels/simde/immintrin.h) in a namespace of its own, so that it runs on any x86-64 CPU.
#include "gridcount/kernels/x86_avx512_vbmi2/avx512_vbmi2_cells.cc"
