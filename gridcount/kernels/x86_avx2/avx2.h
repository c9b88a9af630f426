// AVX2 with BMI1, BMI2 and POPCNT: the bit counter, the blocked counter and the row sweep at 32
// lanes, the foreign-cell marker and the cell scanner. Everything of the set is declared here
// once; each file of the folder is compiled for exactly kNeeds.
#ifndef GRIDCOUNT_KERNELS_X86_AVX2_AVX2_H_
#define GRIDCOUNT_KERNELS_X86_AVX2_AVX2_H_

#include <cstddef>
#include <cstdint>

#include "gridcount/kernels/cell_reader.h"
#include "gridcount/kernels/kernel.h"

namespace gridcount {
namespace x86_avx2 {

constexpr std::uint32_t kNeeds = kSse2 | kAvx2 | kBmi1 | kBmi2 | kPopcnt;
constexpr std::int32_t kLanes = 32;
// 5 anchor rows by 2 vectors: 10 accumulators, 2 Image vectors, a broadcast cell and a
// difference fit in the 16 vector registers (other shapes: bench/README.md).
constexpr int kBlockRows = 5;
constexpr int kBlockVecs = 2;

// AnchorRowCounters (gridcount/kernels/kernel.h). CountBits counts by bits where the bits
// policy finds that they pay, else with CountBlockedRows.
std::int32_t CountBits(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                       PreparedCase& prepared);
std::int32_t CountBlockedRows(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                              PreparedCase& prepared);
// The row sweep of Patterns narrower than a vector alone (gridcount/kernels/generic/
// row_sweep.h): the blocks, listed before it with the same needs, take every wider one.
std::int32_t SweepNarrowRows(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                             PreparedCase& prepared);
// A ForeignRowMarker (gridcount/kernels/foreign.h), 32 cells a step.
std::uint64_t MarkForeign(const std::uint8_t* row, std::int32_t n, const ValueSet& set,
                          std::uint64_t* bits);
// A CellScanner (runtime/text_reader.h).
std::size_t ScanCells(const unsigned char** pos, const unsigned char* end, std::uint8_t* out,
                      std::size_t count);

// The blocks lose to the row sweep on Patterns narrower than a vector (bench/README.md); the
// bits choose between themselves and the blocks.
inline constexpr Kernel kBits = {"avx2-bits", CountBits, MarkForeign, kNeeds, kLanes, kLanes};
inline constexpr Kernel kBlocks = {"avx2-blocks", CountBlockedRows, MarkForeign,
                                   kNeeds,        kLanes,           kLanes};
inline constexpr Kernel kRowSweep = {"avx2", SweepNarrowRows, nullptr, kNeeds, kLanes, 1};
// What lets the row sweep leave wide Patterns out: wherever it runs the blocks run too, and
// they take every Pattern of a vector's width or more (list_x86.cc lists them first).
static_assert(kBlocks.needs == kRowSweep.needs && kBlocks.min_w1 <= kLanes,
              "the AVX2 row sweep would be given Patterns it has no sweep for");
inline constexpr CellReader kCellReader = {"avx2", ScanCells, kNeeds};

}  // namespace x86_avx2
}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_X86_AVX2_AVX2_H_
