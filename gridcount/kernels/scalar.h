// The reference counter: one anchor at a time, one cell at a time, each anchor's test ending
// at its first mismatching cell. The vector kernels are checked against it.
#ifndef GRIDCOUNT_KERNELS_SCALAR_H_
#define GRIDCOUNT_KERNELS_SCALAR_H_

#include <cstdint>

#include "gridcount/grid.h"
#include "gridcount/kernels/kernel.h"

namespace gridcount {

// An AnchorRowCounter (gridcount/kernels/kernel.h); it keeps nothing in the prepared case.
std::int32_t CountScalar(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                         PreparedCase& prepared);

// The scalar reference's record, the last of every list.
inline constexpr Kernel kScalarKernel = {"scalar", CountScalar, nullptr, 0, 1, 1};

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_SCALAR_H_
