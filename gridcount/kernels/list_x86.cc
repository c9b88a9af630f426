// The x86 lists: kernels and cell readers in priority order. Each record is declared in its
// instruction set's folder, whose files are compiled for the sets it needs and are called only
// where the CPU has them.
#include "gridcount/kernels/scalar.h"
#include "gridcount/kernels/table.h"
#include "gridcount/kernels/x86_avx2/avx2.h"
#include "gridcount/kernels/x86_avx512/avx512.h"
#include "gridcount/kernels/x86_avx512_vbmi2/avx512_vbmi2.h"
#include "gridcount/kernels/x86_sse2/sse2.h"

namespace gridcount {
namespace {

const Kernel kKernels[] = {
    x86_avx512::kBits,   x86_avx512::kBlocks, x86_avx2::kBits,     x86_avx2::kBlocks,
    x86_avx2::kRowSweep, x86_sse2::kRowSweep, kScalarKernel,
};

const CellReader kCellReaders[] = {
    x86_avx512_vbmi2::kCellReader,
    x86_avx2::kCellReader,
    kTokenByTokenReader,
};

std::uint32_t Probe() {
  __builtin_cpu_init();
  std::uint32_t sets = 0;
  if (__builtin_cpu_supports("sse2")) sets |= kSse2;
  if (__builtin_cpu_supports("avx2")) sets |= kAvx2;
  if (__builtin_cpu_supports("bmi")) sets |= kBmi1;
  if (__builtin_cpu_supports("bmi2")) sets |= kBmi2;
  if (__builtin_cpu_supports("popcnt")) sets |= kPopcnt;
  // __builtin_cpu_supports also asks whether the operating system saves the 512-bit state.
  // GRIDTOOLS_AVX512=OFF leaves the AVX-512 kernel and cell scanner built but unused, as on a
  // CPU without them.
  if (GRIDTOOLS_AVX512 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl")) {
    sets |= kAvx512;
    if (__builtin_cpu_supports("avx512vbmi")) sets |= kAvx512Vbmi;
    if (__builtin_cpu_supports("avx512vbmi2")) sets |= kAvx512Vbmi2;
  }
  return sets;
}

}  // namespace

KernelList TableKernels() { return ListOf(kKernels); }

CellReaderList TableCellReaders() { return ListOf(kCellReaders); }

std::uint32_t CpuInstructionSets() {
  static const std::uint32_t sets = Probe();
  return sets;
}

}  // namespace gridcount
