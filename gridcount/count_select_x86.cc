// Kernel choice on x86: the CPU is asked which instruction sets it has, and the case's shape
// decides between the blocked counter and the row sweep.
#include "gridcount/count.h"
#include "gridcount/count_kernels.h"

namespace gridcount {
namespace {

// The instruction sets the kernels need, asked of the CPU once: FastestKernel runs for every
// band of every case.
struct InstructionSets {
  bool sse2;
  bool avx2;    // with BMI1, BMI2 and POPCNT, which every kernel file may use too
  bool avx512;  // F, BW and VL, with all of the above
};

InstructionSets Probe() {
  __builtin_cpu_init();
  InstructionSets sets;
  sets.sse2 = __builtin_cpu_supports("sse2");
  sets.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
              __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  // __builtin_cpu_supports also asks whether the operating system saves the 512-bit state.
  sets.avx512 = GRIDTOOLS_AVX512 && sets.avx2 && __builtin_cpu_supports("avx512f") &&
                __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  return sets;
}

const InstructionSets& Cpu() {
  static const InstructionSets sets = Probe();
  return sets;
}

}  // namespace

int AvailableKernels(Kernel* out) {
  int n = 0;
  if (Cpu().avx512) out[n++] = {"avx512-blocks", CountRowsAvx512Blocks};
  if (Cpu().avx2) {
    out[n++] = {"avx2-blocks", CountRowsAvx2Blocks};
    out[n++] = {"avx2", CountRowsAvx2};
  }
  if (Cpu().sse2) out[n++] = {"sse2", CountRowsSse2};
  out[n++] = {"scalar", CountRowsScalar};
  return n;
}

// Measured with bench/count_kernels_bench.cc, on the generated file's eleven cases and on its
// synthetic shapes, on an AMD EPYC with AVX-512 (the AVX2 kernels forced there):
// - avx512-blocks took 0.17 to 0.37 of the AVX2 sweep's time on every case but the tiled
//   case 9, where the two take the same (1.4 ms), and was the fastest on the narrow Patterns
//   too. Only a synthetic tiled case with many full matches (one anchor in 77) went to the
//   sweep (0.6 of the blocks' time), and it has case 9's shape: shape cannot pick it.
// - avx2-blocks took 0.5 to 0.8 of the AVX2 sweep's time wherever the Pattern is at least
//   one vector wide, except on case 9 (3.2 against 1.4 ms), but 1.6 times as long where it
//   is narrower. Case 9's shape differs from case 8's (150 x 100 in 1500 x 1000) in nothing
//   that a rule not fitted to this one file could use, so only the width decides.
// Since the blocks probe the rows where their neighbours failed (an Intel Xeon with AVX-512):
// avx2-blocks take 0.04 to 0.95 of the sweep's time on the cases at least one vector wide,
// case 9 included (1.8 against 1.9 ms), and still longer on the narrow ones (0.04 against
// 0.03 ms); avx512-blocks stay ahead over the file (99 against 134 ms for avx2-blocks). On
// other data (bench/make_other_data.py) the sweep is the fastest where whole matches fill a
// periodic grid, as before: the shape cannot tell those grids either.
RowCounter FastestKernel(const CaseShape& shape) {
  constexpr std::int32_t kAvx2Lanes = 32;
  const InstructionSets& cpu = Cpu();
  if (cpu.avx512) return CountRowsAvx512Blocks;
  if (cpu.avx2) return shape.w1 < kAvx2Lanes ? CountRowsAvx2 : CountRowsAvx2Blocks;
  if (cpu.sse2) return CountRowsSse2;
  return CountRowsScalar;
}

}  // namespace gridcount
