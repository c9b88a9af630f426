// Compiled without instruction-set flags, and called by every blocked kernel: nothing here is
// inline in the header but compile-time arithmetic, so no kernel file's flags can reach
// another kernel's caller.
#include "gridcount/kernels/block_plan.h"

namespace gridcount {

BlockPlan::BlockPlan(std::int32_t lanes, const DecidedAnchors* decided)
    : lanes_(lanes), decided_(decided) {}

std::int32_t BlockPlan::NextColumn(std::int32_t top_row, int rows, std::int32_t from,
                                   std::int32_t anchors) const {
  if (decided_ == nullptr) return from;
  const std::uint64_t* decided = decided_->rows[top_row - 1];
  for (std::int32_t word = from / kBitsPerWord; word * kBitsPerWord < anchors; ++word) {
    std::uint64_t undecided = 0;
    for (int a = 0; a < rows; ++a) undecided |= ~decided[a * kAnchorWords + word];
    if (word == from / kBitsPerWord) undecided &= ~std::uint64_t{0} << (from % kBitsPerWord);
    if (undecided != 0) {
      const std::int32_t c = word * kBitsPerWord + __builtin_ctzll(undecided);
      return c < anchors ? c : anchors;
    }
  }
  return anchors;
}

BlockPlan::Part BlockPlan::Cover(const std::uint32_t* undecided_vectors, int rows) const {
  int top = rows;
  int bottom = 0;
  std::uint32_t vectors = 0;
  for (int a = 0; a < rows; ++a) {
    if (undecided_vectors[a] == 0) continue;
    top = a < top ? a : top;
    bottom = a;
    vectors |= undecided_vectors[a];
  }
  // The highest vector that holds an undecided anchor, and every one before it.
  const int right = 31 - __builtin_clz(vectors);
  return {top, bottom - top + 1, right + 1};
}

bool BlockPlan::StartsAlone(std::int32_t alive, int rows, int vectors) const {
  return alive <= AloneAt(lanes_ * rows * vectors);
}

}  // namespace gridcount
