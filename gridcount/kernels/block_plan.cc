// Compiled without instruction-set flags, and called by every blocked kernel: nothing here is
// inline in the header but compile-time arithmetic, so no kernel file's flags can reach
// another kernel's caller.
#include "gridcount/kernels/block_plan.h"

namespace gridcount {

BlockPlan::BlockPlan(std::int32_t lanes, const DecidedAnchors* decided, int max_pieces)
    : lanes_(lanes), decided_(decided), max_pieces_(max_pieces) {}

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

std::int32_t BlockPlan::NextDecidedColumn(std::int32_t top_row, int rows, std::int32_t from,
                                          std::int32_t anchors) const {
  if (decided_ == nullptr) return anchors;
  const std::uint64_t* decided = decided_->rows[top_row - 1];
  for (std::int32_t word = from / kBitsPerWord; word * kBitsPerWord < anchors; ++word) {
    std::uint64_t everywhere = ~std::uint64_t{0};
    for (int a = 0; a < rows; ++a) everywhere &= decided[a * kAnchorWords + word];
    if (word == from / kBitsPerWord) everywhere &= ~std::uint64_t{0} << (from % kBitsPerWord);
    if (everywhere != 0) {
      const std::int32_t c = word * kBitsPerWord + __builtin_ctzll(everywhere);
      return c < anchors ? c : anchors;
    }
  }
  return anchors;
}

std::uint64_t BlockPlan::LanesFrom(std::int32_t first) const {
  const std::uint64_t all =
      lanes_ == kBitsPerWord ? ~std::uint64_t{0} : (std::uint64_t{1} << lanes_) - 1;
  return all & (~std::uint64_t{0} << first);
}

int BlockPlan::PlaceVectors(std::int32_t top_row, int rows, std::int32_t from, std::int32_t anchors,
                            int vectors, VectorPlace* places) const {
  int placed = 0;
  for (std::int32_t c = NextColumn(top_row, rows, from, anchors); placed < vectors && c < anchors;
       c = NextColumn(top_row, rows, After(places[placed - 1]), anchors)) {
    VectorPlace& place = places[placed++];
    place.pieces = 1;
    place.offset[0] = c;
    std::int32_t first_lane = 0;
    // c is the start of a run of columns with an undecided anchor, in the last piece.
    while (place.pieces < max_pieces_) {
      const std::int32_t offset = place.offset[place.pieces - 1];
      const std::int32_t run_end = NextDecidedColumn(top_row, rows, c, anchors);
      if (run_end - offset >= lanes_) break;
      const std::int32_t next = NextColumn(top_row, rows, run_end, anchors);
      if (next >= anchors) break;
      // The run ends inside the piece's lanes: the next run starts in a new piece at the lane
      // after the run's last.
      const std::int32_t lane = run_end - offset;
      place.lanes[place.pieces - 1] = LanesFrom(first_lane) & ~LanesFrom(lane);
      place.offset[place.pieces] = next - lane;
      ++place.pieces;
      first_lane = lane;
      c = next;
    }
    place.lanes[place.pieces - 1] = LanesFrom(first_lane);
  }
  return placed;
}

int PiecedFirst(VectorPlace* places, int vecs) {
  int pieced = 0;
  for (int k = 0; k < vecs; ++k) {
    if (places[k].pieces == 1) continue;
    const VectorPlace place = places[k];
    for (int i = k; i > pieced; --i) places[i] = places[i - 1];
    places[pieced++] = place;
  }
  return pieced;
}

std::int32_t BlockPlan::After(const VectorPlace& place) const {
  return place.offset[place.pieces - 1] + lanes_;
}

BlockPlan::Part BlockPlan::Cover(std::uint32_t undecided_rows) const {
  const int top = __builtin_ctz(undecided_rows);
  const int bottom = 31 - __builtin_clz(undecided_rows);
  return {top, bottom - top + 1};
}

bool BlockPlan::StartsAlone(std::int32_t alive, int rows, int vectors) const {
  return alive <= AloneAt(lanes_ * rows * vectors);
}

}  // namespace gridcount
