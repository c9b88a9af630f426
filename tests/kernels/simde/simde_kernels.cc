// The records of the SIMDe builds (tests/kernels/simde/simde_kernels.h). Compiled with the same
// namespace names as the builds themselves, so that the declarations here are theirs.
#include "tests/kernels/simde/simde_kernels.h"

#include "gridcount/kernels/x86_avx512/avx512.h"
#include "gridcount/kernels/x86_avx512_vbmi2/avx512_vbmi2.h"

namespace simde_twins {

std::int64_t block_compares = 0;
std::int64_t packed_windows = 0;
std::int64_t bit_ands = 0;

}  // namespace simde_twins

namespace gridcount {
namespace {

std::int64_t Take(std::int64_t& count) {
  const std::int64_t made = count;
  count = 0;
  return made;
}

}  // namespace

const Kernel& SimdeAvx512Kernel() {
  static const Kernel kernel = {"avx512-blocks-simde", x86_avx512::CountBlockedRows,
                                x86_avx2::MarkForeign, 0,
                                x86_avx512::kLanes,    x86_avx512::kBlocks.min_w1};
  return kernel;
}

const Kernel& SimdeAvx512BitsKernel() {
  static const Kernel kernel = {"avx512-bits-simde", x86_avx512::CountBits,
                                x86_avx2::MarkForeign, 0,
                                x86_avx512::kLanes,    x86_avx512::kBits.min_w1};
  return kernel;
}

const CellReader& SimdeAvx512CellReader() {
  static const CellReader reader = {"avx512-vbmi2-simde", x86_avx512_vbmi2::ScanCells, 0};
  return reader;
}

std::int64_t TakeSimdeAvx512Compares() { return Take(simde_twins::block_compares); }

std::int64_t TakeSimdeAvx512PackedWindows() { return Take(simde_twins::packed_windows); }

std::int64_t TakeSimdeAvx512BitAnds() { return Take(simde_twins::bit_ands); }

}  // namespace gridcount
