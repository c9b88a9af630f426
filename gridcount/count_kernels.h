// The vector counters behind FastestKernel. Each lives in a file compiled for its own
// instruction set; call one only on a CPU that has that set.
#ifndef GRIDCOUNT_COUNT_KERNELS_H_
#define GRIDCOUNT_COUNT_KERNELS_H_

#include <cstdint>

#include "gridcount/count.h"
#include "gridcount/grid.h"

namespace gridcount {

// Each has the contract of RowCounter (gridcount/count.h).

// The row sweep (gridcount/count_vector.h).
std::int32_t CountRowsSse2(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                           std::int32_t last_row, CountContext& context);
// REQUIRES: the CPU has AVX2, BMI1, BMI2 and POPCNT (both AVX2 counters).
std::int32_t CountRowsAvx2(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                           std::int32_t last_row, CountContext& context);

// The blocked counter (gridcount/count_block.h).
std::int32_t CountRowsAvx2Blocks(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                                 std::int32_t last_row, CountContext& context);
// REQUIRES: the CPU has AVX-512 F, BW and VL, BMI1, BMI2 and POPCNT.
std::int32_t CountRowsAvx512Blocks(const Grids& grids, const CaseShape& shape,
                                   std::int32_t first_row, std::int32_t last_row,
                                   CountContext& context);

// The AArch64 counters: the row sweep and the blocked counter on Advanced SIMD.
std::int32_t CountRowsNeon(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                           std::int32_t last_row, CountContext& context);
std::int32_t CountRowsNeonBlocks(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                                 std::int32_t last_row, CountContext& context);

}  // namespace gridcount

#endif  // GRIDCOUNT_COUNT_KERNELS_H_
