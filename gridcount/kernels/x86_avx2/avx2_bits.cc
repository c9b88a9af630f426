// The AVX2 bit counter: 256-bit vectors of bits, and the folder's blocked counter where bytes
// cost less.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gridcount/kernels/bit_rows.h"
#include "gridcount/kernels/bits_policy.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/ops.h"
#include "gridcount/kernels/x86_avx2/avx2.h"

namespace gridcount {
namespace x86_avx2 {

namespace {

// This set's own copies of the generic templates (gridcount/kernels/ops.h).
#include "gridcount/kernels/x86_avx2/avx2_bit_ops.h"
#include "gridcount/kernels/generic/bit_counter.h"

}  // namespace

std::int32_t CountBits(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                       PreparedCase& prepared) {
  return CountByBitsOrBytes<Bits256, Bits256>(grids, shape, rows, prepared, CountBlockedRows, kLanes,
                                              nullptr);
}

}  // namespace x86_avx2
}  // namespace gridcount
