// Counting one case: its anchor rows in bands, each Image row that is a multiple of ten
// announced on the console before any of its anchors is counted.
#ifndef GRIDCOUNT_COUNT_CASE_H_
#define GRIDCOUNT_COUNT_CASE_H_

#include <cstdint>

#include "gridcount/grid.h"
#include "gridcount/kernels/kernel.h"
#include "runtime/text_writer.h"

namespace gridcount {

// Counts the anchors where the Pattern fits wholly inside the Image and every cell agrees,
// with `count` (called once for the case). When the Pattern has no cells there is nothing to
// disagree, so every anchor counts.
std::int32_t CountCase(const Grids& grids, const CaseShape& shape, CaseCounter count,
                       rt::TextWriter& console);

}  // namespace gridcount

#endif  // GRIDCOUNT_COUNT_CASE_H_
