// Counting one case: its anchor rows in bands, each Image row that is a multiple of ten
// announced on the console before any of its anchors is counted.
#ifndef GRIDCOUNT_COUNT_CASE_H_
#define GRIDCOUNT_COUNT_CASE_H_

#include <cstdint>

#include "gridcount/count.h"
#include "gridcount/grid.h"
#include "runtime/text_writer.h"

namespace gridcount {

// Counts the anchors where the Pattern fits wholly inside the Image and every cell agrees.
// When the Pattern has no cells there is nothing to disagree, so every anchor counts.
std::int32_t CountCase(const Grids& grids, const CaseShape& shape, RowCounter count_row,
                       rt::TextWriter& console);

}  // namespace gridcount

#endif  // GRIDCOUNT_COUNT_CASE_H_
