// Kernel choice on x86: the CPU is asked once per call which instruction sets it has.
#include "gridcount/count.h"
#include "gridcount/count_kernels.h"

namespace gridcount {

int AvailableKernels(Kernel* out) {
  __builtin_cpu_init();
  int n = 0;
  // count_avx2.cc is compiled with BMI1, BMI2 and POPCNT as well, so the compiler may use
  // any of them there.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt")) {
    out[n++] = {"avx2", CountRowAvx2};
  }
  if (__builtin_cpu_supports("sse2")) out[n++] = {"sse2", CountRowSse2};
  out[n++] = {"scalar", CountRowScalar};
  return n;
}

RowCounter SelectRowCounter() {
  Kernel kernels[kMaxKernels];
  AvailableKernels(kernels);
  return kernels[0].count_row;
}

}  // namespace gridcount
