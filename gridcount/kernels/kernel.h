// A counting kernel counts the occurrences at a range of one case's anchor rows: brute force,
// every fitting anchor decided by its own cells, compared with the Pattern's until one differs
// (or a little after it), or by a cell of its window whose value the Pattern never holds. It
// works in storage that its caller owns, and never writes, tests or ends anything else. The
// Kernel record is a line of an architecture's list (list_*.cc), declared once in its
// instruction set's folder: the kernel, its foreign-cell marker, what it needs of the CPU, its
// lanes and which shapes it suits.
#ifndef GRIDCOUNT_KERNELS_KERNEL_H_
#define GRIDCOUNT_KERNELS_KERNEL_H_

#include <cstdint>

#include "gridcount/grid.h"
#include "gridcount/kernels/bit_rows.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/probe_policy.h"

namespace gridcount {

// Anchor rows first..last of a case, counted in one go so that a kernel can share Image
// loads between them.
struct AnchorRows {
  std::int32_t first, last;
};

// A case prepared for counting: the kernel it is counted with and what that kernel keeps from
// one range of the case's anchor rows to the next, in fixed storage that the caller owns and
// PrepareCase sets up for each case.
struct Kernel;
struct PreparedCase {
  // The kernel the case is prepared for and counted with, so that the count cannot go to
  // another kernel than the one whose marker set up `foreign_failed`.
  const Kernel* kernel;
  ForeignFailedAnchors foreign_failed;  // meaningful only where any_foreign_failed is set
  bool any_foreign_failed;              // a foreign cell fails some anchor of the case
  ProbePolicy policy;                   // what the blocks so far have taught the blocked kernels
  BitRows bit_rows;                     // the bit counters' rows and choice
};

// Counts the anchors (r, c), rows.first <= r <= rows.last, 1 <= c <= w2 - w1 + 1, at which
// every Pattern cell (i, j) equals Image cell (r + i - 1, c + j - 1). A case's ranges come in
// increasing order and do not overlap, after PrepareCase for it.
// REQUIRES: 1 <= h1 <= kPatternSide, 1 <= w1 <= kPatternSide, h1 <= h2 <= kImageSide,
//           w1 <= w2 <= kImageSide; 1 <= rows.first <= rows.last <= h2 - h1 + 1.
using AnchorRowCounter = std::int32_t (*)(const Grids& grids, const CaseShape& shape,
                                          AnchorRows rows, PreparedCase& prepared);

// Instruction sets beyond an architecture's baseline, as bits of Kernel::needs. A kernel
// needs each set its folder is compiled for (its declaration, checked by needs_x86.h).
enum InstructionSet : std::uint32_t {
  kSse2 = 1u << 0,
  kAvx2 = 1u << 1,
  kBmi1 = 1u << 2,
  kBmi2 = 1u << 3,
  kPopcnt = 1u << 4,
  kAvx512 = 1u << 5,  // F, BW and VL
  kAvx512Vbmi = 1u << 6,
  kAvx512Vbmi2 = 1u << 7,
};

struct Kernel {
  const char* name;
  AnchorRowCounter count_rows;
  // Finds the Image's foreign cells for a kernel that starts from the anchors they decide;
  // null for one that compares every anchor.
  ForeignRowMarker mark_foreign;
  std::uint32_t needs;  // InstructionSet bits; 0 for a kernel every CPU of the build runs
  std::int32_t lanes;   // cells a vector compares at once; 1 for the scalar reference
  // The narrowest Pattern it is chosen for; any other shape suits it.
  std::int32_t min_w1;
};

// Sets `prepared` up for counting a case with `kernel`: the kernel itself, nothing learnt yet,
// and the anchors that foreign cells fail where the kernel has a marker.
// REQUIRES: as for AnchorRowCounter.
void PrepareCase(const Kernel& kernel, const Grids& grids, const CaseShape& shape,
                 PreparedCase& prepared);

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_KERNEL_H_
