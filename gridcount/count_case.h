// The counting step of one case: its anchor rows in bands, each Image row that is a multiple of
// ten announced on the console before any of its anchors is counted.
#ifndef GRIDCOUNT_COUNT_CASE_H_
#define GRIDCOUNT_COUNT_CASE_H_

#include <cstdint>

#include "gridcount/grid.h"
#include "gridcount/kernels/kernel.h"
#include "runtime/text_writer.h"

namespace gridcount {

// A progress line comes before every Image row that is a multiple of this.
constexpr std::int32_t kProgressStep = 10;

// The band of anchor rows that a kernel counts in one go, from `first` up to the row before
// the next progress row, and at most up to `last`.
AnchorRows BandFrom(std::int32_t first, std::int32_t last);

// The kernel a case is counted with. REQUIRES: 1 <= shape.w1.
using KernelChooser = const Kernel& (*)(const CaseShape& shape);

// Counts the anchors where the Pattern fits wholly inside the Image and every cell agrees,
// with the kernel `choose_kernel` gives for the case, working in `prepared` (which names that
// kernel afterwards), and prints the case's progress lines. When the Pattern has no cells there is
// nothing to disagree, so every anchor counts.
std::int32_t CountCase(const Grids& grids, const CaseShape& shape, KernelChooser choose_kernel,
                       PreparedCase& prepared, rt::TextWriter& console);

}  // namespace gridcount

#endif  // GRIDCOUNT_COUNT_CASE_H_
