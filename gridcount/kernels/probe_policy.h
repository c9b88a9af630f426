// The blocked kernels' probe policy: which stages a block of anchors runs first, learnt from
// how the blocks before it went. It decides only the order of comparisons, never a count.
#ifndef GRIDCOUNT_KERNELS_PROBE_POLICY_H_
#define GRIDCOUNT_KERNELS_PROBE_POLICY_H_

#include <cstdint>

#include "gridcount/grid.h"

namespace gridcount {

// A block's stage s compares Image row top_row + s, top_row being its first anchor row.

// How a block went.
struct BlockOutcome {
  // The stage after which the block was left with no anchor alive, or only a few to finish
  // one by one; ProbePolicy::kNone when it ran every stage.
  std::int32_t left_after;
  bool probed;     // a stage that the policy gave it to run first ran
  bool probe_hit;  // such a stage left no anchor alive
};

// On structured grids neighbouring anchors fail at the same Image row, so a block runs first
// the rows where the block above it and the block before it in its block row were left.
// Probes that keep leaving anchors alive cost a stage each for nothing that the stages in
// order would not have found as soon: after kMissesBeforePause misses in a row, probing
// pauses for a number of blocks that doubles with each further miss, from 1 up to
// 2^kMaxPauseDoublings; a hit starts the count of misses again.
class ProbePolicy {
 public:
  // No stage or row: no probe, or a block that ran every stage.
  static constexpr std::int32_t kNone = -1;
  // Room for a row per block column, for blocks at least 16 anchors wide.
  static constexpr int kMaxColumns = (kImageSide + 15) / 16;
  static constexpr std::int32_t kMissesBeforePause = 2;
  static constexpr std::int32_t kMaxPauseDoublings = 6;

  // The stages a block runs before the others, kNone for none.
  struct FirstStages {
    std::int32_t stage[2];
  };

  // What a case starts from: nothing learnt, probing on.
  ProbePolicy();

  // For the block at block column `column` whose first anchor row is `top_row`. Blocks are
  // asked for in increasing columns along a block row, each followed by its Record; block rows
  // run top to bottom. A block row may leave out any column, its first too, where foreign
  // cells decided every anchor (gridcount/kernels/foreign.h).
  FirstStages Probes(std::int32_t top_row, int column);
  void Record(std::int32_t top_row, int column, const BlockOutcome& outcome);

 private:
  // Image rows where blocks were left, kNone for none: by block column, the block above;
  // and the block before, in the same block row.
  std::int32_t left_above_[kMaxColumns];
  std::int32_t left_before_;
  std::int32_t top_row_;  // of the block row being counted, kNone before the first
  std::int32_t misses_;   // probes in a row that left anchors alive
  std::int32_t pause_;    // blocks still to count without probing
};

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_PROBE_POLICY_H_
