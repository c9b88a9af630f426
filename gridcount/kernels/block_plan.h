// The blocked kernels' block plan: which anchors of a block row each vector's lanes take, which
// rows of a block its stages cover, and when a block's few anchors still alive are finished
// one by one.
// Like the probe policy beside it, it decides only which comparisons run, never a count: an
// anchor it leaves out of the stages is decided by a foreign cell (gridcount/kernels/foreign.h)
// or compared on its own.
#ifndef GRIDCOUNT_KERNELS_BLOCK_PLAN_H_
#define GRIDCOUNT_KERNELS_BLOCK_PLAN_H_

#include <cstdint>

#include "gridcount/kernels/foreign.h"

namespace gridcount {

// The anchor columns of one vector's lanes, for every anchor row of its block: up to
// kMaxPieces pieces of consecutive lanes, lane t of piece p (bit t of lanes[p]) taking anchor
// column offset[p] + t (from 0). The pieces' lanes are disjoint, together every lane, and in
// order: piece p + 1's lanes follow piece p's and its offset is larger, so columns grow from
// lane to lane and no column is taken twice. A piece after the first costs a load per Pattern
// cell and skips columns whose anchors a foreign cell decides in every row of the block.
struct VectorPlace {
  static constexpr int kMaxPieces = 3;
  int pieces;
  std::int32_t offset[kMaxPieces];
  std::uint64_t lanes[kMaxPieces];
};

// Moves the places of more than one piece to the front of places[0 .. vecs - 1], keeping the
// order within each kind, and returns how many there are: a stage then loads pieces for
// those vectors alone. A block's vectors may come in any order, each counting its own anchors.
int PiecedFirst(VectorPlace* places, int vecs);

class BlockPlan {
 public:
  // A block with at most a kAloneShare-th of its anchors alive finishes them one by one (the
  // share measured best: bench/README.md).
  static constexpr std::int32_t kAloneShare = 16;

  // The most alive anchors that a block of `anchors` anchors finishes one by one. Evaluated
  // by the compiler where the kernels ask it per stage.
  static constexpr std::int32_t AloneAt(std::int32_t anchors) { return anchors / kAloneShare; }

  // The anchor rows of a block that its stages cover.
  struct Part {
    int top;   // the first anchor row, from 0
    int rows;  // anchor rows top .. top + rows - 1
  };

  // Blocks of vectors of `lanes` anchors, over the case's decided anchors (null: a foreign
  // cell decides none), each vector in at most `max_pieces` pieces.
  // REQUIRES: 1 <= lanes <= 64, 1 <= max_pieces <= VectorPlace::kMaxPieces.
  BlockPlan(std::int32_t lanes, const DecidedAnchors* decided, int max_pieces);

  // The first anchor column from `from` on (from 0) that holds an undecided anchor in one of
  // `rows` anchor rows from `top_row` (from 1), or `anchors` if none does. `from` itself when
  // nothing is decided.
  std::int32_t NextColumn(std::int32_t top_row, int rows, std::int32_t from,
                          std::int32_t anchors) const;

  // The first anchor column from `from` on (from 0) whose anchors a foreign cell decides in
  // all `rows` anchor rows from `top_row` (from 1), or `anchors` if none is.
  std::int32_t NextDecidedColumn(std::int32_t top_row, int rows, std::int32_t from,
                                 std::int32_t anchors) const;

  // Places up to `vectors` vectors of a block of `rows` anchor rows from `top_row`, from
  // anchor column `from` on, so that columns whose anchors a foreign cell decides in all those
  // rows cost as few lanes as the pieces allow. Each vector starts at the next column with an
  // undecided anchor (NextColumn), after the vector before it; where a run of such columns
  // ends before the vector's last lane and another follows, a new piece takes the following
  // run from the next lane on, while pieces are left; the last piece runs to the last lane.
  // Returns how many it placed, in places[0..]; 0 when no anchor from `from` on is undecided.
  // Without decided anchors the vectors lie side by side, in one piece each.
  int PlaceVectors(std::int32_t top_row, int rows, std::int32_t from, std::int32_t anchors,
                   int vectors, VectorPlace* places) const;

  // The first anchor column past the last lane of `place`: where the next vector may start.
  std::int32_t After(const VectorPlace& place) const;

  // The rows that a block runs its stages over, bit a of `undecided_rows` being set where
  // anchor row a holds an undecided anchor: rows of decided anchors alone at the block's top
  // and bottom are left out. REQUIRES: undecided_rows != 0.
  Part Cover(std::uint32_t undecided_rows) const;

  // Whether a block of `rows` x `vectors` over decided anchors starts by finishing its `alive`
  // anchors one by one, before any stage.
  bool StartsAlone(std::int32_t alive, int rows, int vectors) const;

 private:
  // Bits first .. lanes_ - 1 of a lane mask. REQUIRES: 0 <= first < lanes_.
  std::uint64_t LanesFrom(std::int32_t first) const;

  std::int32_t lanes_;
  const DecidedAnchors* decided_;
  int max_pieces_;
};

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_BLOCK_PLAN_H_
