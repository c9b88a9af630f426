// Advanced SIMD (NEON) of AArch64: the bit counter, the blocked counter at 16 lanes and the
// foreign-cell marker. Every AArch64 CPU has these instructions, so the folder needs no flags of its own.
// The blocks were ahead of a NEON row sweep on every shape measured (bench/README.md), so no
// sweep is built.
#ifndef GRIDCOUNT_KERNELS_ARM64_NEON_NEON_H_
#define GRIDCOUNT_KERNELS_ARM64_NEON_NEON_H_

#include <cstdint>

#include "gridcount/kernels/kernel.h"

namespace gridcount {
namespace arm64_neon {

constexpr std::uint32_t kNeeds = 0;
constexpr std::int32_t kLanes = 16;
// 5 anchor rows by 3 vectors: the bands of 10 rows split into whole blocks, and GCC keeps the
// stage's 15 accumulators, 3 Image vectors and its broadcast cells and differences in the 32
// vector registers, where at 5 x 4 it spills (bench/README.md).
constexpr int kBlockRows = 5;
constexpr int kBlockVecs = 3;

// AnchorRowCounters (gridcount/kernels/kernel.h). CountBits counts by bits where the bits
// policy finds that they pay, else with CountBlockedRows.
std::int32_t CountBits(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                       PreparedCase& prepared);
std::int32_t CountBlockedRows(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                              PreparedCase& prepared);
// A ForeignRowMarker (gridcount/kernels/foreign.h), 16 cells a step.
std::uint64_t MarkForeign(const std::uint8_t* row, std::int32_t n, const ValueSet& set,
                          std::uint64_t* bits);

inline constexpr Kernel kBits = {"neon-bits", CountBits, MarkForeign, kNeeds, kLanes, 1};
inline constexpr Kernel kBlocks = {"neon-blocks", CountBlockedRows, MarkForeign, kNeeds, kLanes, 1};

}  // namespace arm64_neon
}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_ARM64_NEON_NEON_H_
