// The records of the SIMDe builds (tests/kernels/simde/simde_kernels.h). Compiled with the same
// namespace names as the builds themselves, so that the declarations here are theirs.
#include "tests/kernels/simde/simde_kernels.h"

#include "gridcount/kernels/x86_avx512/avx512.h"
#include "gridcount/kernels/x86_avx512_vbmi2/avx512_vbmi2.h"

namespace gridcount {

const Kernel& SimdeAvx512Kernel() {
  static const Kernel kernel = {"avx512-blocks (SIMDe)", x86_avx512::CountBlockedRows,
                                x86_avx2::MarkForeign,   0,
                                x86_avx512::kLanes,      x86_avx512::kBlocks.min_w1};
  return kernel;
}

const Kernel& SimdeAvx512BitsKernel() {
  static const Kernel kernel = {"avx512-bits (SIMDe)", x86_avx512::CountBits,
                                x86_avx2::MarkForeign, 0,
                                x86_avx512::kLanes,    x86_avx512::kBits.min_w1};
  return kernel;
}

const CellReader& SimdeAvx512CellReader() {
  static const CellReader reader = {"avx512-vbmi2 (SIMDe)", x86_avx512_vbmi2::ScanCells, 0};
  return reader;
}

}  // namespace gridcount
