// AVX-512 F, BW and VL: the bit counter and the blocked counter at 64 lanes. Its block shape is declared here for
// the 64-lane test kernel too, which places and compares its blocks alike on any CPU. It takes
// the AVX2 foreign-cell marker: marking is one pass over a case's Image, a small share of its
// counting.
#ifndef GRIDCOUNT_KERNELS_X86_AVX512_AVX512_H_
#define GRIDCOUNT_KERNELS_X86_AVX512_AVX512_H_

#include <cstdint>

#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/x86_avx2/avx2.h"

namespace gridcount {
namespace x86_avx512 {

constexpr std::uint32_t kNeeds = x86_avx2::kNeeds | kAvx512;
constexpr std::int32_t kLanes = 64;
// 5 anchor rows by 4 vectors: 20 accumulators, 4 Image vectors and a broadcast cell fit in
// the 32 vector registers, and the bands of 10 rows split into whole blocks (other shapes:
// bench/README.md).
constexpr int kBlockRows = 5;
constexpr int kBlockVecs = 4;

// AnchorRowCounters (gridcount/kernels/kernel.h). CountBits counts by bits where the bits
// policy finds that they pay, else with CountBlockedRows.
std::int32_t CountBits(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                       PreparedCase& prepared);
std::int32_t CountBlockedRows(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                              PreparedCase& prepared);

inline constexpr Kernel kBits = {"avx512-bits", CountBits, x86_avx2::MarkForeign,
                                 kNeeds,        kLanes,    1};
inline constexpr Kernel kBlocks = {"avx512-blocks", CountBlockedRows, x86_avx2::MarkForeign,
                                   kNeeds,          kLanes,           1};

}  // namespace x86_avx512
}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_X86_AVX512_AVX512_H_
