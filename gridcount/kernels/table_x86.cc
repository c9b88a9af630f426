// The kernels of x86 in priority order. Each counter is defined in its op-struct file, which is
// compiled for the instruction sets its row needs (needs_x86.h) and is called only where the
// CPU has them.
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/needs_x86.h"
#include "gridcount/kernels/scalar.h"
#include "gridcount/kernels/table.h"

namespace gridcount {

// AnchorRowCounters (gridcount/kernels/kernel.h).
std::int32_t CountAvx512Blocks(const Grids&, const CaseShape&, AnchorRows, CaseScratch&);
std::int32_t CountAvx2Blocks(const Grids&, const CaseShape&, AnchorRows, CaseScratch&);
std::int32_t CountAvx2(const Grids&, const CaseShape&, AnchorRows, CaseScratch&);
std::int32_t CountSse2(const Grids&, const CaseShape&, AnchorRows, CaseScratch&);

// CellScanners (runtime/text_reader.h).
std::size_t ScanCellsAvx512(const unsigned char**, const unsigned char*, std::uint8_t*,
                            std::size_t);
std::size_t ScanCellsAvx2(const unsigned char**, const unsigned char*, std::uint8_t*, std::size_t);

namespace {

// The AVX2 blocks lose to the AVX2 row sweep on Patterns narrower than their 32 lanes
// (bench/README.md); the AVX-512 blocks win on every shape measured.
constexpr std::int32_t kAvx2Lanes = 32;

// Marking foreign cells is one pass over a case's Image, a small share of its counting even at
// the AVX2 marker's 32 cells a step, so the AVX-512 blocks take it too.
const Kernel kTable[] = {
    {"avx512-blocks", CountAvx512Blocks, MarkForeignAvx2, kAvx512FileNeeds | kForeignAvx2FileNeeds,
     1},
    {"avx2-blocks", CountAvx2Blocks, MarkForeignAvx2, kAvx2FileNeeds | kForeignAvx2FileNeeds,
     kAvx2Lanes},
    {"avx2", CountAvx2, nullptr, kAvx2FileNeeds, 1},
    {"sse2", CountSse2, nullptr, kSse2FileNeeds, 1},
    kScalarKernel,
};

const CellReader kCellReaders[] = {
    {"avx512-vbmi2", ScanCellsAvx512, kCellsAvx512FileNeeds},
    {"avx2", ScanCellsAvx2, kCellsAvx2FileNeeds},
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

KernelList TableKernels() { return ListOf(kTable); }

CellReaderList TableCellReaders() { return ListOf(kCellReaders); }

std::uint32_t CpuInstructionSets() {
  static const std::uint32_t sets = Probe();
  return sets;
}

}  // namespace gridcount
