// For tests only: the AVX2 foreign-cell marker, its own source compiled over SIMDe
// (tests/kernels/simde/immintrin.h) in a namespace of its own, so that it runs on any x86-64 CPU.
#include "gridcount/kernels/x86_avx2/avx2_foreign.cc"
