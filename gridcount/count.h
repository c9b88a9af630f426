// The occurrence count of a band of anchor rows: brute force, every fitting anchor decided by
// comparing its cells with the Image's, each test stopping at a mismatch (or a little after
// it). A plain scalar loop is the reference; vector kernels give the same counts faster.
#ifndef GRIDCOUNT_COUNT_H_
#define GRIDCOUNT_COUNT_H_

#include <cstdint>

#include "gridcount/grid.h"

namespace gridcount {

// What a counter carries from band to band within a case: the Image rows at which its blocks
// of anchors failed, so that later blocks compare those rows first. It decides only the order
// of comparisons, never a count. A fresh one (value-initialized) starts each case.
struct CountContext {
  // Room for a failed row per block column, for blocks at least 16 anchors wide.
  static constexpr int kMaxBlockColumns = (kImageSide + 15) / 16;
  // By block column, the Image row (from 1) where the block above failed; 0 for none.
  std::int32_t failed_row_above[kMaxBlockColumns];
  // Where the block before, in the same block row, failed; 0 for none.
  std::int32_t failed_row_left;
  // Probes in a row that left anchors alive, and blocks still to count without probing.
  std::int32_t misses;
  std::int32_t pause;
};

// Counts the anchors (r, c), first_row <= r <= last_row, 1 <= c <= w2 - w1 + 1, at which
// every Pattern cell (i, j) equals Image cell (r + i - 1, c + j - 1). `context` is the
// case's, passed to every band of it in turn.
// REQUIRES: 1 <= h1 <= kPatternSide, 1 <= w1 <= kPatternSide, h1 <= h2 <= kImageSide,
//           w1 <= w2 <= kImageSide, 1 <= first_row <= last_row <= h2 - h1 + 1.
using RowCounter = std::int32_t (*)(const Grids& grids, const CaseShape& shape,
                                    std::int32_t first_row, std::int32_t last_row,
                                    CountContext& context);

std::int32_t CountRowsScalar(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                             std::int32_t last_row, CountContext& context);

// The kernels this build and this CPU can run, fastest first, ending with the scalar one.
struct Kernel {
  const char* name;
  RowCounter count_row;
};
// Fills `out` (room for kMaxKernels) and returns how many there are.
constexpr int kMaxKernels = 8;
int AvailableKernels(Kernel* out);

// The fastest kernel this CPU can run for `shape`. REQUIRES: as RowCounter.
RowCounter FastestKernel(const CaseShape& shape);

// The production counter: counts each band with FastestKernel(shape).
RowCounter SelectRowCounter();

}  // namespace gridcount

#endif  // GRIDCOUNT_COUNT_H_
