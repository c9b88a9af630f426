// Compiled without instruction-set flags, and called by every blocked kernel: nothing here is
// inline in the header, so no kernel file's flags can reach another kernel's caller.
#include "gridcount/kernels/probe_policy.h"

namespace gridcount {

ProbePolicy::ProbePolicy() : left_before_(kNone), top_row_(kNone), misses_(0), pause_(0) {
  for (std::int32_t& row : left_above_) row = kNone;
}

ProbePolicy::FirstStages ProbePolicy::Probes(std::int32_t top_row, int column) {
  // A new block row has no block before; its first column may have been left out.
  if (top_row != top_row_) {
    top_row_ = top_row;
    left_before_ = kNone;
  }
  FirstStages first = {{kNone, kNone}};
  if (pause_ > 0) {
    --pause_;
    return first;
  }
  const std::int32_t rows[2] = {left_above_[column], left_before_};
  for (int p = 0; p < 2; ++p) {
    if (rows[p] != kNone && rows[p] >= top_row) first.stage[p] = rows[p] - top_row;
  }
  return first;
}

void ProbePolicy::Record(std::int32_t top_row, int column, const BlockOutcome& outcome) {
  const std::int32_t row = outcome.left_after == kNone ? kNone : top_row + outcome.left_after;
  left_above_[column] = row;
  left_before_ = row;
  if (outcome.probe_hit) {
    misses_ = 0;
  } else if (outcome.probed && ++misses_ >= kMissesBeforePause) {
    const std::int32_t doublings = misses_ - kMissesBeforePause;
    pause_ = std::int32_t{1} << (doublings < kMaxPauseDoublings ? doublings : kMaxPauseDoublings);
  }
}

}  // namespace gridcount
