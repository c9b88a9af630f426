// A counting kernel counts one case's occurrences: brute force, every fitting anchor decided
// by its own cells, compared with the Pattern's until one differs (or a little after it), or
// by a cell of its window whose value the Pattern never holds. The Kernel record says what a
// kernel needs of the CPU and which shapes it suits; each architecture's table (table_*.cc)
// lists its kernels in priority order.
#ifndef GRIDCOUNT_KERNELS_KERNEL_H_
#define GRIDCOUNT_KERNELS_KERNEL_H_

#include <cstdint>

#include "gridcount/grid.h"

namespace gridcount {

// Anchor rows first..last of a case, counted in one go so that a kernel can share Image
// loads between them.
struct Band {
  std::int32_t first, last;
};

// Hands a kernel the anchor rows of one case, band by band.
class Bands {
 public:
  // The next band, or false when there is none. Bands come in increasing order and do not
  // overlap.
  virtual bool Next(Band* band) = 0;

 protected:
  ~Bands() = default;
};

// Counts the anchors (r, c) of every band that `bands` hands out, in turn until it has none,
// 1 <= c <= w2 - w1 + 1, at which every Pattern cell (i, j) equals Image cell
// (r + i - 1, c + j - 1).
// REQUIRES: 1 <= h1 <= kPatternSide, 1 <= w1 <= kPatternSide, h1 <= h2 <= kImageSide,
//           w1 <= w2 <= kImageSide; every band lies within 1 .. h2 - h1 + 1.
using CaseCounter = std::int32_t (*)(const Grids& grids, const CaseShape& shape, Bands& bands);

// Instruction sets beyond an architecture's baseline, as bits of Kernel::needs. A kernel
// needs each set its file is compiled for.
enum InstructionSet : std::uint32_t {
  kSse2 = 1u << 0,
  kAvx2 = 1u << 1,    // with BMI1, BMI2 and POPCNT, which every AVX2 CPU has
  kAvx512 = 1u << 2,  // F, BW and VL
};

struct Kernel {
  const char* name;
  CaseCounter count;
  std::uint32_t needs;  // InstructionSet bits; 0 for a kernel every CPU of the build runs
  // The narrowest Pattern it is chosen for; any other shape suits it.
  std::int32_t min_w1;
};

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_KERNEL_H_
