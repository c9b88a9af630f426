// Counting one case: its anchor rows in bands, each Image row that is a multiple of ten
// announced on the console before any of its anchors is counted.
#ifndef GRIDCOUNT_COUNT_CASE_H_
#define GRIDCOUNT_COUNT_CASE_H_

#include <cstdint>

#include "gridcount/count.h"
#include "gridcount/grid.h"
#include "runtime/text_writer.h"

namespace gridcount {

// A progress line comes before every Image row that is a multiple of this.
constexpr std::int32_t kProgressStep = 10;

// The last anchor row of the band that starts at `first_row`: the row before the next
// progress row, or `last_fitting_row` if that comes first. Bands are what a kernel counts in
// one call.
inline std::int32_t BandEnd(std::int32_t first_row, std::int32_t last_fitting_row) {
  const std::int32_t next_progress_row = (first_row / kProgressStep + 1) * kProgressStep;
  return next_progress_row - 1 < last_fitting_row ? next_progress_row - 1 : last_fitting_row;
}

// Counts the anchors where the Pattern fits wholly inside the Image and every cell agrees.
// When the Pattern has no cells there is nothing to disagree, so every anchor counts.
std::int32_t CountCase(const Grids& grids, const CaseShape& shape, RowCounter count_row,
                       rt::TextWriter& console);

}  // namespace gridcount

#endif  // GRIDCOUNT_COUNT_CASE_H_
