// The blocked kernels' block plan: which anchor column each vector of a block row starts at,
// which rows of a block its stages cover, and when a block's few anchors still alive are
// finished one by one.
// Like the probe policy beside it, it decides only which comparisons run, never a count: an
// anchor it leaves out of the stages is decided by a foreign cell (gridcount/kernels/foreign.h)
// or compared on its own.
#ifndef GRIDCOUNT_KERNELS_BLOCK_PLAN_H_
#define GRIDCOUNT_KERNELS_BLOCK_PLAN_H_

#include <cstdint>

#include "gridcount/kernels/foreign.h"

namespace gridcount {

class BlockPlan {
 public:
  // A block with at most a kAloneShare-th of its anchors alive finishes them one by one (the
  // share measured best: bench/README.md).
  static constexpr std::int32_t kAloneShare = 16;

  // The most alive anchors that a block of `anchors` anchors finishes one by one. The blocked
  // counter has its own copy, checked against this one (gridcount/kernels/generic/blocked.h).
  static constexpr std::int32_t AloneAt(std::int32_t anchors) { return anchors / kAloneShare; }

  // The anchor rows of a block that its stages cover.
  struct Part {
    int top;   // the first anchor row, from 0
    int rows;  // anchor rows top .. top + rows - 1
  };

  // Blocks of vectors of `lanes` anchors, over the anchors that the case's foreign cells fail
  // (null: they fail none).
  // REQUIRES: 1 <= lanes <= 64.
  BlockPlan(std::int32_t lanes, const ForeignFailedAnchors* foreign_failed);

  // The first anchor column from `from` on (from 0) that holds an undecided anchor in one of
  // `rows` anchor rows from `top_row` (from 1), or `anchors` if none does. `from` itself when
  // nothing is decided.
  std::int32_t NextColumn(std::int32_t top_row, int rows, std::int32_t from,
                          std::int32_t anchors) const;

  // Places up to `vectors` vectors of a block of `rows` anchor rows from `top_row`, from
  // anchor column `from` on: each starts at the next column with an undecided anchor
  // (NextColumn) past the last lane of the vector before it, so that columns whose anchors a
  // foreign cell fails in all those rows cost no vector of their own. Returns how many it
  // placed, their first anchor columns (from 0) in offsets[0..]; 0 when no anchor from `from`
  // on is undecided. Without foreign-failed anchors the vectors lie side by side.
  int PlaceVectors(std::int32_t top_row, int rows, std::int32_t from, std::int32_t anchors,
                   int vectors, std::int32_t* offsets) const;

  // The first anchor column past the last lane of a vector starting at `offset`: where the
  // next vector may start.
  std::int32_t After(std::int32_t offset) const;

  // The rows that a block runs its stages over, bit a of `undecided_rows` being set where
  // anchor row a holds an undecided anchor: rows of decided anchors alone at the block's top
  // and bottom are left out. REQUIRES: undecided_rows != 0.
  Part Cover(std::uint32_t undecided_rows) const;

  // Whether a block of `rows` x `vectors` over decided anchors starts by finishing its `alive`
  // anchors one by one, before any stage.
  bool StartsAlone(std::int32_t alive, int rows, int vectors) const;

 private:
  std::int32_t lanes_;
  const ForeignFailedAnchors* foreign_failed_;
};

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_BLOCK_PLAN_H_
