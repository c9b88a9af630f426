// Compiled without instruction-set flags, and called by every blocked kernel: nothing here is
// inline in the header but compile-time arithmetic, so no kernel file's flags can reach
// another kernel's caller.
#include "gridcount/kernels/block_plan.h"

namespace gridcount {

BlockPlan::BlockPlan(std::int32_t lanes, const ForeignFailedAnchors* foreign_failed)
    : lanes_(lanes), foreign_failed_(foreign_failed) {}

std::int32_t BlockPlan::NextColumn(std::int32_t top_row, int rows, std::int32_t from,
                                   std::int32_t anchors) const {
  if (foreign_failed_ == nullptr) return from;
  const std::uint64_t* decided = foreign_failed_->rows[top_row - 1];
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

int BlockPlan::PlaceVectors(std::int32_t top_row, int rows, std::int32_t from, std::int32_t anchors,
                            int vectors, std::int32_t* offsets) const {
  int placed = 0;
  for (std::int32_t c = NextColumn(top_row, rows, from, anchors); placed < vectors && c < anchors;
       c = NextColumn(top_row, rows, After(c), anchors)) {
    offsets[placed++] = c;
  }
  return placed;
}

std::int32_t BlockPlan::After(std::int32_t offset) const { return offset + lanes_; }

BlockPlan::Part BlockPlan::Cover(std::uint32_t undecided_rows) const {
  const int top = __builtin_ctz(undecided_rows);
  const int bottom = 31 - __builtin_clz(undecided_rows);
  return {top, bottom - top + 1};
}

bool BlockPlan::StartsAlone(std::int32_t alive, int rows, int vectors) const {
  return alive <= AloneAt(lanes_ * rows * vectors);
}

}  // namespace gridcount
