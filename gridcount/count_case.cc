#include "gridcount/count_case.h"

#include "runtime/failure.h"
#include "runtime/guards.h"

namespace gridcount {
namespace {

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
  // The fitting anchor rows are counted in bands, so that the kernels can share Image loads
  // between rows: each band runs from a progress row (or row 1) up to the row before the next
  // one, and is counted right after that progress line. Its later rows are thus counted a
  // little before their turn, which nobody can see: nothing is written between them, nothing
  // in counting can fail once the extent has been checked above (nor can the count overflow:
  // it stays below H2 x W2), and the count is only seen after the case ends. So the console
  // gets the same bytes in the same order, each progress line still before any anchor of its
  // row is tested, and a failed progress line stops the run with the same report.
  std::int32_t count = 0;
  // What the kernel learns of this case, from band to band; nothing of an earlier case.
  CountContext context{};
  for (std::int32_t r = 1; r <= shape.h2; ++r) {
    if (r % kProgressStep == 0) PrintProgress(console, r);
    if (shape.w2 <= 0) continue;
    if (no_cells) {
      count = rt::CheckedAdd(count, shape.w2);
    } else if (r <= last_fitting_row && (r == 1 || r % kProgressStep == 0)) {
      count =
          rt::CheckedAdd(count, count_row(grids, shape, r, BandEnd(r, last_fitting_row), context));
    }
  }
  return count;
}

}  // namespace gridcount
