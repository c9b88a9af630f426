#include "gridcount/count_case.h"

#include "runtime/failure.h"
#include "runtime/guards.h"

namespace gridcount {
namespace {

// The progress line of Image row `row`, if it has one.
void ShowProgress(rt::TextWriter& console, std::int32_t row) {
  if (row % kProgressStep != 0) return;
  console.WriteInt(row);
  console.EndLine();
  rt::IoTest();
}

}  // namespace

AnchorRows BandFrom(std::int32_t first, std::int32_t last) {
  const std::int32_t before_next_step = (first / kProgressStep + 1) * kProgressStep - 1;
  return {first, before_next_step < last ? before_next_step : last};
}

std::int32_t CountCase(const Grids& grids, const CaseShape& shape, KernelChooser choose_kernel,
                       PreparedCase& prepared, rt::TextWriter& console) {
  if (shape.h1 <= 0 || shape.w1 <= 0) {
    std::int32_t every_anchor = 0;
    for (std::int32_t r = 1; r <= shape.h2; ++r) {
      ShowProgress(console, r);
      if (shape.w2 > 0) every_anchor = rt::CheckedAdd(every_anchor, shape.w2);
    }
    return every_anchor;
  }
  // The rows whose anchors can hold the whole Pattern: 1 .. last_fitting_row.
  std::int32_t last_fitting_row = 0;
  std::int32_t matches = 0;
  if (shape.w2 >= shape.w1 && shape.h2 >= shape.h1) {
    // A loaded extent lies inside the storage; the kernels rely on it, so it is checked
    // once here rather than per cell.
    rt::RangeGuard(shape.h1, 1, kPatternSide);
    rt::RangeGuard(shape.w1, 1, kPatternSide);
    rt::RangeGuard(shape.h2, 1, kImageSide);
    rt::RangeGuard(shape.w2, 1, kImageSide);
    last_fitting_row = shape.h2 - shape.h1 + 1;
    PrepareCase(choose_kernel(shape), grids, shape, prepared);
    // The fitting anchor rows are counted in bands, so that the kernels can share Image loads
    // between rows: each band runs from a progress row (or row 1) up to the row before the
    // next one, and is counted right after that progress line. Its later rows are thus
    // counted a little before their turn, which nobody can see: nothing is written between
    // them, nothing in counting can fail once the extent has been checked above (nor can the
    // count overflow: it stays below H2 x W2), and the count is only seen after the case
    // ends. So the console gets the same bytes in the same order, each progress line still
    // before any anchor of its row is tested, and a failed progress line stops the run with
    // the same report.
    for (AnchorRows band = BandFrom(1, last_fitting_row); band.first <= last_fitting_row;
         band = BandFrom(band.last + 1, last_fitting_row)) {
      ShowProgress(console, band.first);
      matches += prepared.kernel->count_rows(grids, shape, band, prepared);
    }
  }
  for (std::int32_t r = last_fitting_row + 1; r <= shape.h2; ++r) ShowProgress(console, r);
  return matches;
}

}  // namespace gridcount
