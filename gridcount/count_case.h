// The counting step of one case: the occurrence count over every anchor row, with a
// progress line on the console before every tenth Image row.
#ifndef GRIDCOUNT_COUNT_CASE_H_
#define GRIDCOUNT_COUNT_CASE_H_

#include <cstdint>

#include "gridcount/count.h"
#include "gridcount/grid.h"
#include "runtime/text_writer.h"

namespace gridcount {

// An anchor is an occurrence only where the whole Pattern lies inside the Image's extent
// and every cell matches. A Pattern without cells matches at every anchor.
std::int32_t CountCase(const Grids& grids, const CaseShape& shape, RowCounter count_row,
                       rt::TextWriter& console);

}  // namespace gridcount

#endif  // GRIDCOUNT_COUNT_CASE_H_
