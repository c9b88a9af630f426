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

RowCounter FastestKernel(const CaseShape& shape) {
  (void)shape;
  if (HasAvx512()) return CountRowsAvx512Blocks;
  if (HasAvx2()) return CountRowsAvx2Blocks;
  if (__builtin_cpu_supports("sse2")) return CountRowsSse2;
  return CountRowsScalar;
}

RowCounter SelectRowCounter() { return CountRowsFastest; }

}  // namespace gridcount
