// The vector row counters behind SelectRowCounter. Each lives in a file compiled for its own
// instruction set; call one only on a CPU that has that set.
#ifndef GRIDCOUNT_COUNT_KERNELS_H_
#define GRIDCOUNT_COUNT_KERNELS_H_

#include <cstdint>

#include "gridcount/grid.h"

namespace gridcount {

// Same contract as RowCounter (gridcount/count.h).
std::int32_t CountRowSse2(const Grids& grids, const CaseShape& shape, std::int32_t r);
// REQUIRES: the CPU has AVX2, BMI1, BMI2 and POPCNT.
std::int32_t CountRowAvx2(const Grids& grids, const CaseShape& shape, std::int32_t r);

}  // namespace gridcount

#endif  // GRIDCOUNT_COUNT_KERNELS_H_
