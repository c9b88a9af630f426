// The production counter where vector kernels are built: each band with the kernel that
// FastestKernel picks for the case's shape, on this CPU.
#include "gridcount/count.h"

namespace gridcount {
namespace {

std::int32_t CountRowsFastest(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                              std::int32_t last_row, CountContext& context) {
  return FastestKernel(shape)(grids, shape, first_row, last_row, context);
}

}  // namespace

RowCounter SelectRowCounter() { return CountRowsFastest; }

}  // namespace gridcount
