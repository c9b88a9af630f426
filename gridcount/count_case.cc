#include "gridcount/count_case.h"

#include "runtime/guards.h"
#include "runtime/pending_error.h"

namespace gridcount {
namespace {

constexpr std::int32_t kProgressStep = 10;

void PrintProgress(rt::TextWriter& console, std::int32_t row) {
  console.WriteInt(row);
  console.EndLine();
  rt::IoTest();
}

}  // namespace

std::int32_t CountCase(const Grids& grids, const CaseShape& shape, RowCounter count_row,
                       rt::TextWriter& console) {
  const bool no_cells = shape.h1 <= 0 || shape.w1 <= 0;
  // The rows whose anchors can hold the whole Pattern: 1 .. last_fitting_row.
  std::int32_t last_fitting_row = 0;
  if (!no_cells && shape.w2 >= shape.w1 && shape.h2 >= shape.h1) {
    // A loaded extent lies inside the storage; the kernels rely on it, so it is checked
    // once here rather than per cell.
    rt::RangeGuard(shape.h1, 1, kPatternSide);
    rt::RangeGuard(shape.w1, 1, kPatternSide);
    rt::RangeGuard(shape.h2, 1, kImageSide);
    rt::RangeGuard(shape.w2, 1, kImageSide);
    last_fitting_row = shape.h2 - shape.h1 + 1;
  }
  std::int32_t count = 0;
  for (std::int32_t r = 1; r <= shape.h2; ++r) {
    if (r % kProgressStep == 0) PrintProgress(console, r);
    if (shape.w2 <= 0) continue;
    if (no_cells) {
      count = rt::CheckedAdd(count, shape.w2);
    } else if (r <= last_fitting_row) {
      count = rt::CheckedAdd(count, count_row(grids, shape, r));
    }
  }
  return count;
}

}  // namespace gridcount
