// A 64-lane blocked counter for tests only, over plain arrays of bytes: the blocked counter's
// paths at 64 lanes (lane masks of a whole 64-bit word, shifts by 64) run on every CPU, not
// only where AVX-512 is, so that only the thin AVX-512 op struct needs the real CPU.
#ifndef GRIDCOUNT_COUNT_LANES64_H_
#define GRIDCOUNT_COUNT_LANES64_H_

#include <cstdint>

#include "gridcount/count.h"
#include "gridcount/grid.h"

namespace gridcount {

// Has the contract of RowCounter (gridcount/count.h), and the AVX-512 counter's block shape.
std::int32_t CountRowsLanes64Blocks(const Grids& grids, const CaseShape& shape,
                                    std::int32_t first_row, std::int32_t last_row,
                                    CountContext& context);

// The kernel as the tests list it beside those of AvailableKernels.
inline constexpr Kernel kLanes64Kernel = {"lanes64-blocks", CountRowsLanes64Blocks};

}  // namespace gridcount

#endif  // GRIDCOUNT_COUNT_LANES64_H_
