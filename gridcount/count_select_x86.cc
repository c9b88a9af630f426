// Kernel choice on x86: the CPU is asked which instruction sets it has, and the case's shape
// decides between the blocked counter and the row sweep.
#include "gridcount/count.h"
#include "gridcount/count_kernels.h"

namespace gridcount {
namespace {

// Each kernel file is compiled with BMI1, BMI2 and POPCNT as well, so the compiler may use
// any of them there; every CPU with AVX2 has them, but they are checked all the same.
bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

// __builtin_cpu_supports also asks whether the operating system saves the 512-bit state.
bool HasAvx512() {
  return HasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl");
}

std::int32_t CountRowsFastest(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                              std::int32_t last_row) {
  return FastestKernel(shape)(grids, shape, first_row, last_row);
}

}  // namespace

int AvailableKernels(Kernel* out) {
  int n = 0;
  if (HasAvx512()) out[n++] = {"avx512-blocks", CountRowsAvx512Blocks};
  if (HasAvx2()) {
    out[n++] = {"avx2-blocks", CountRowsAvx2Blocks};
    out[n++] = {"avx2", CountRowsAvx2};
  }
  if (__builtin_cpu_supports("sse2")) out[n++] = {"sse2", CountRowsSse2};
  out[n++] = {"scalar", CountRowsScalar};
  return n;
}

// Measured with bench/count_kernels_bench.cc, on the generated file's eleven cases and on its
// synthetic shapes, on an AMD EPYC with AVX-512 (the AVX2 kernels forced there):
// - avx512-blocks was the fastest on every one, narrow Patterns and case 9 included, except
//   a synthetic tiled case (the shape of case 9, one anchor in 77 a full match) where the
//   AVX2 row sweep took 0.6 of its time; by shape that case is case 9, where blocks win.
// - avx2-blocks beat the AVX2 sweep by 1.3 to 6.5 times wherever the Pattern is at least a
//   vector wide, but lost where it is narrower (0.6 to 0.7 times the sweep's speed) and on
//   case 9 (2.3 against 1.1 ms); no shape tells case 9 from case 8 without being fitted to
//   this one file, so only the width decides.
RowCounter FastestKernel(const CaseShape& shape) {
  constexpr std::int32_t kAvx2Lanes = 32;
  if (HasAvx512()) return CountRowsAvx512Blocks;
  if (HasAvx2()) return shape.w1 < kAvx2Lanes ? CountRowsAvx2 : CountRowsAvx2Blocks;
  if (__builtin_cpu_supports("sse2")) return CountRowsSse2;
  return CountRowsScalar;
}

RowCounter SelectRowCounter() { return CountRowsFastest; }

}  // namespace gridcount
