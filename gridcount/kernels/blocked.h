// The blocked counter: each Image vector is loaded once and compared for several anchor rows
// at once, written over an op struct `V` (gridcount/kernels/ops.h) that supplies what
// ops::BlockedOps checks. This is the mechanism, the stages and the one-by-one finish; which
// stages a block runs first is the probe policy's choice (gridcount/kernels/probe_policy.h),
// where blocks start, what they cover and when they finish alone the block plan's
// (gridcount/kernels/block_plan.h), and which anchors a foreign cell decides before any stage
// the foreign-cell rule's (gridcount/kernels/foreign.h).
#ifndef GRIDCOUNT_KERNELS_BLOCKED_H_
#define GRIDCOUNT_KERNELS_BLOCKED_H_

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gridcount/grid.h"
#include "gridcount/kernels/block_plan.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/ops.h"
#include "gridcount/kernels/probe_policy.h"

namespace gridcount {
namespace blocked {

// Whether the anchor whose Image cell under Pattern cell (i, 1) is `image_row` matches Pattern
// rows i .. i + rows - 1, `pattern_row` being row i: row by row, vector by vector, up to the
// first difference. A load reaches at most L - 1 cells past the last cell compared in a row,
// into the next row or the grid's slack.
template <class V>
bool RowsMatch(const std::uint8_t* pattern_row, const std::uint8_t* image_row, std::int32_t w1,
               std::int32_t rows) {
  for (std::int32_t i = 0; i < rows; ++i, pattern_row += kPatternSide, image_row += kImageSide) {
    for (std::int32_t j = 0; j < w1; j += V::kLanes) {
      std::uint64_t differ = V::Differ(pattern_row + j, image_row + j);
      if (w1 - j < V::kLanes) differ &= (std::uint64_t{1} << (V::kLaneBits * (w1 - j))) - 1;
      if (differ != 0) return false;
    }
  }
  return true;
}

// The lane-mask type of V's pieces after the first; a kernel whose vectors take one piece
// each need not have one.
template <class V, bool kPieced>
struct PieceMask {
  using Type = std::uint64_t;
};
template <class V>
struct PieceMask<V, true> {
  using Type = typename V::Mask;
};

// Where a stage reads the cells of a block's vectors: piece p of vector k from cells[k][p] on,
// each piece after the first into its lanes lanes[k][p] alone.
template <class V, int kVecs, int kPieces>
struct StageCells {
  const std::uint8_t* cells[kVecs][kPieces];
  typename PieceMask<V, (kPieces > 1)>::Type lanes[kVecs][kPieces];
};

// One stage s of a block: Image row y against the Pattern row under it for each anchor row a
// in first..last (pattern_rows[a] points at that Pattern row, s - a, which starts
// a * kPatternSide cells before `row_s`), the cells of vector k's pieces starting at
// at.cells[k][p] in row y: all kPieces pieces for the first kPiecedVecs vectors, the first
// piece alone for the others. With kAll every anchor row takes part and first/last are not
// looked at.
//
// Where a vector loads pieces, their pointers take the registers that a pointer per Pattern
// row would (GCC spilled one), so every row is then found from `row_s` alone. Without pieces
// a pointer per row is the faster of the two.
//
// It is always inlined: GCC otherwise calls it once a block has several piece counts to choose
// from, and the accumulators then go through memory. They and the cell pointers are copied
// into locals besides, which costs nothing inlined and keeps them in registers should a
// compiler call it all the same.
template <class V, int kRows, int kVecs, int kPieces, int kPiecedVecs, bool kAll>
__attribute__((always_inline)) inline void Stage(typename V::Vec (&acc)[kRows][kVecs],
                                                 const StageCells<V, kVecs, kPieces>& at,
                                                 const std::uint8_t* const (&pattern_rows)[kRows],
                                                 const std::uint8_t* row_s, int first, int last,
                                                 std::int32_t w1) {
  typename V::Vec sums[kRows][kVecs];
  const std::uint8_t* rows[kRows];
  const StageCells<V, kVecs, kPieces> from = at;
#pragma GCC unroll 8
  for (int a = 0; a < kRows; ++a) {
    rows[a] = pattern_rows[a];
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) sums[a][k] = acc[a][k];
  }
  for (std::int32_t j = 0; j < w1; ++j) {
    typename V::Vec cells[kVecs];
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) {
      cells[k] = V::Load(from.cells[k][0] + j);
      if constexpr (kPieces > 1) {
        if (k < kPiecedVecs) {
#pragma GCC unroll 4
          for (int p = 1; p < kPieces; ++p) {
            cells[k] = V::LoadInto(cells[k], from.cells[k][p] + j, from.lanes[k][p]);
          }
        }
      }
    }
#pragma GCC unroll 8
    for (int a = 0; a < kRows; ++a) {
      if (!kAll && (a < first || a > last)) continue;
      const std::uint8_t cell_value =
          kPiecedVecs > 0 ? row_s[j - static_cast<std::ptrdiff_t>(a) * kPatternSide] : rows[a][j];
      const typename V::Vec cell = V::Broadcast(cell_value);
#pragma GCC unroll 8
      for (int k = 0; k < kVecs; ++k) sums[a][k] = V::OrDiffer(sums[a][k], cells[k], cell);
    }
  }
#pragma GCC unroll 8
  for (int a = 0; a < kRows; ++a) {
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) acc[a][k] = sums[a][k];
  }
}

// Stage for a block whose first `pieced` vectors take more than one piece, at most
// kPiecedVecs of them: no piece load for a vector of one piece.
template <class V, int kRows, int kVecs, int kPieces, int kPiecedVecs, bool kAll>
__attribute__((always_inline)) inline void StageOfPieced(
    int pieced, typename V::Vec (&acc)[kRows][kVecs], const StageCells<V, kVecs, kPieces>& at,
    const std::uint8_t* const (&pattern_rows)[kRows], const std::uint8_t* row_s, int first,
    int last, std::int32_t w1) {
  if constexpr (kPiecedVecs > 0) {
    if (pieced < kPiecedVecs) {
      StageOfPieced<V, kRows, kVecs, kPieces, kPiecedVecs - 1, kAll>(pieced, acc, at, pattern_rows,
                                                                     row_s, first, last, w1);
      return;
    }
  }
  Stage<V, kRows, kVecs, kPieces, kPiecedVecs, kAll>(acc, at, pattern_rows, row_s, first, last,
                                                     w1);
}

// One block of anchors and the cells it reads: vectors of anchors along its anchor rows, each
// taking the anchor columns its place gives it.
struct Block {
  const std::uint8_t* pattern;  // Pattern cell (1, 1)
  const std::uint8_t* image;    // Image cell (r0, 1), r0 being the block's first anchor row
  std::int32_t w1, h1;
  std::int32_t anchors;          // anchor columns in a row; lanes from there on take no part
  const std::uint64_t* decided;  // the decided anchors of anchor row r0, null for none
  // Each vector's anchor columns, from 0: the caller's, so that a block copied for the rows
  // it covers copies little. The vectors of more than one piece come first, `pieced` of them.
  const VectorPlace* places;
  int pieced;  // 0 for a kernel without pieces
};

// The anchor column (from 0) of lane t of a vector placed at `place`, in at most kPieces
// pieces.
template <class V, int kPieces>
std::int32_t ColumnOfLane(const VectorPlace& place, std::int32_t t) {
  int p = 0;
  if constexpr (kPieces > 1) {
    while (((place.lanes[p] >> t) & 1) == 0) ++p;
  }
  return place.offset[p] + t;
}

// The count of a block left after stage s (ProbePolicy::kNone: before the first): the anchor
// rows before `unfinished` are counted from their accumulators, each alive anchor of the
// others by comparing its remaining rows.
template <class V, int kRows, int kVecs, int kPieces>
std::int32_t FinishAlone(const typename V::Vec (&acc)[kRows][kVecs], int unfinished, std::int32_t s,
                         const Block& block) {
  std::int32_t count = 0;
#pragma GCC unroll 8
  for (int a = 0; a < kRows; ++a) {
    // Pattern rows 0 .. s - a are compared for anchor row a.
    const std::int32_t done = s - a + 1 > 0 ? s - a + 1 : 0;
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) {
      std::uint64_t alive = V::ZeroLanes(acc[a][k]);
      if (a < unfinished) {
        count += __builtin_popcountll(alive);
        continue;
      }
      const std::uint8_t* image_row =
          block.image + static_cast<std::ptrdiff_t>(a + done) * kImageSide;
      for (; alive != 0; alive &= alive - 1) {
        const auto t = static_cast<std::int32_t>(__builtin_ctzll(alive)) / V::kLaneBits;
        count += RowsMatch<V>(block.pattern + static_cast<std::ptrdiff_t>(done) * kPatternSide,
                              image_row + ColumnOfLane<V, kPieces>(block.places[k], t), block.w1,
                              block.h1 - done);
      }
    }
  }
  return count;
}

// The kLanes bits of an anchor row's decided bits from anchor column `first` (from 0) on;
// more bits above them may follow.
template <class V>
std::uint64_t DecidedLanes(const std::uint64_t* row, std::int32_t first) {
  const std::int32_t word = first / kBitsPerWord;
  const std::int32_t bit = first % kBitsPerWord;
  std::uint64_t lanes = row[word] >> bit;
  if (bit + V::kLanes > kBitsPerWord) lanes |= row[word + 1] << (kBitsPerWord - bit);
  return lanes;
}

// The lanes of a block that start failed: those of decided anchors and those past the last
// anchor, piece by piece. Returns the block's rows that keep a lane, bit a for anchor row a.
template <class V, int kRows, int kVecs, int kPieces>
std::uint32_t FailedLanes(const Block& block, std::uint64_t (&failed)[kRows][kVecs]) {
  std::uint32_t undecided_rows = 0;
#pragma GCC unroll 8
  for (int a = 0; a < kRows; ++a) {
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) {
      const VectorPlace& place = block.places[k];
      std::uint64_t lanes_failed = 0;
      std::uint64_t all_lanes = 0;
#pragma GCC unroll 4
      for (int p = 0; p < kPieces; ++p) {
        if (p == place.pieces) break;
        std::uint64_t piece_failed = 0;
        if (block.decided != nullptr) {
          piece_failed = DecidedLanes<V>(
              block.decided + static_cast<std::ptrdiff_t>(a) * kAnchorWords, place.offset[p]);
        }
        const std::int32_t lanes = block.anchors - place.offset[p];
        if (lanes < V::kLanes) piece_failed |= ~std::uint64_t{0} << lanes;
        lanes_failed |= piece_failed & place.lanes[p];
        all_lanes |= place.lanes[p];
      }
      failed[a][k] = lanes_failed;
      if ((~lanes_failed & all_lanes) != 0) undecided_rows |= 1u << a;
    }
  }
  return undecided_rows;
}

template <class V, int kRows, int kVecs, int kPieces>
std::int32_t CountPartBlock(int rows, int vecs, const Block& block, const BlockPlan& plan,
                            const ProbePolicy::FirstStages& first, BlockOutcome* outcome);

// The anchors (r0 + a, c_k(t)), 0 <= a < kRows, 0 <= k < kVecs, t < L, of one block, c_k(t)
// being the anchor column (from 0) that block.places[k] gives lane t, in one of at most
// kPieces pieces; lanes past the row's last anchor take no part. Each piece of a vector is
// loaded from its own Image cells and merged into the vector's lanes, so a vector's lanes may
// skip columns whose anchors are all decided. Lane t of acc[a][k] stays zero while every cell
// compared for its anchor has matched. Image row r0 + s lies under Pattern row s - a of anchor row
// a, so stage s loads each vector of that row once and ORs its difference from the broadcast
// Pattern cell into the accumulators of every anchor row it lies under. An anchor may take a few
// more comparisons after its mismatch, never fewer than it needs: each one is decided by its cells.
//
// Anchors whose window holds a foreign cell start failed (block.decided, rows kAnchorWords
// apart, bit c_k(t) for lane t of vector k): that cell differs from whatever Pattern cell
// lies over it, so each anchor is still decided by a cell of its own window, foreign or
// compared in a stage. The plan then says which rows of the block the stages cover and
// whether its few alive anchors are finished one by one from the start.
//
// The stages need not run in order: an anchor matches when all its cells agree, whichever
// are compared first, and only anchors whose whole Pattern lies inside the Image are counted,
// so no order can be seen in a count, in what is printed or in where a run stops. So the
// block runs `first` before the stages in order, those of them that lie under every anchor
// row (kRows - 1 <= s <= h1 - 1, so that no anchor is left alive for want of a comparison);
// one such stage can end the whole block.
//
// Once every anchor row has started, the block is left after the first stage at which no
// anchor still being compared is alive; and when only a few are (as where a tiled Pattern
// leaves one anchor in dozens alive past its first cells), each of those is finished alone
// with RowsMatch, which costs a few vectors per Pattern row instead of a stage of the whole
// block.
// REQUIRES: every anchor of the block fits in the Image's extent.
template <class V, int kRows, int kVecs, int kPieces>
std::int32_t CountBlock(const Block& block, const BlockPlan& plan,
                        const ProbePolicy::FirstStages& first, BlockOutcome* outcome) {
  using Vec = typename V::Vec;
  constexpr std::int32_t kNone = ProbePolicy::kNone;
  constexpr std::int32_t kAlone = BlockPlan::AloneAt(V::kLanes * kRows * kVecs);
  const std::int32_t h1 = block.h1;
  std::uint64_t failed[kRows][kVecs];
  const std::uint32_t undecided_rows = FailedLanes<V, kRows, kVecs, kPieces>(block, failed);
  if (block.decided != nullptr) {
    const BlockPlan::Part part = plan.Cover(undecided_rows);
    if (part.rows < kRows) {
      Block inside = block;
      inside.image += static_cast<std::ptrdiff_t>(part.top) * kImageSide;
      inside.decided += static_cast<std::ptrdiff_t>(part.top) * kAnchorWords;
      ProbePolicy::FirstStages inside_first;
      for (int p = 0; p < 2; ++p) {
        inside_first.stage[p] = first.stage[p] == kNone ? kNone : first.stage[p] - part.top;
      }
      const std::int32_t count = CountPartBlock<V, kRows, kVecs, kPieces>(
          part.rows, kVecs, inside, plan, inside_first, outcome);
      if (outcome->left_after != kNone) outcome->left_after += part.top;
      return count;
    }
  }
  Vec acc[kRows][kVecs];
#pragma GCC unroll 8
  for (int a = 0; a < kRows; ++a) {
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) acc[a][k] = V::FromMask(failed[a][k]);
  }
  // The number of anchors of rows `from` .. kRows - 1 still alive.
  auto alive_from = [&acc](int from) {
    std::int32_t alive = 0;
#pragma GCC unroll 8
    for (int a = 0; a < kRows; ++a) {
      if (a < from) continue;
#pragma GCC unroll 8
      for (int k = 0; k < kVecs; ++k) alive += __builtin_popcountll(V::ZeroLanes(acc[a][k]));
    }
    return alive;
  };

  // Stage s compares Image row r0 + s with Pattern row s - a for each anchor row a that has
  // one there: rows first..last.
  auto run_stage = [&](std::int32_t s) {
    const int first_row = s - h1 + 1 > 0 ? static_cast<int>(s - h1 + 1) : 0;
    const int last_row = s < kRows - 1 ? static_cast<int>(s) : kRows - 1;
    const std::uint8_t* pattern_rows[kRows];
#pragma GCC unroll 8
    for (int a = 0; a < kRows; ++a) {
      pattern_rows[a] = a >= first_row && a <= last_row
                            ? block.pattern + static_cast<std::ptrdiff_t>(s - a) * kPatternSide
                            : block.pattern;
    }
    const std::uint8_t* row_s = block.pattern + static_cast<std::ptrdiff_t>(s) * kPatternSide;
    const std::uint8_t* image_row = block.image + static_cast<std::ptrdiff_t>(s) * kImageSide;
    StageCells<V, kVecs, kPieces> at;
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) {
      const VectorPlace& place = block.places[k];
#pragma GCC unroll 4
      for (int p = 0; p < kPieces; ++p) {
        // A pieced vector of fewer than kPieces pieces loads its first piece again into no
        // lane.
        const bool own = p < place.pieces;
        at.cells[k][p] = image_row + place.offset[own ? p : 0];
        if constexpr (kPieces > 1) at.lanes[k][p] = V::MaskOf(own ? place.lanes[p] : 0);
      }
    }
    // Without pieces no stage needs to tell the vectors apart.
    constexpr int kMostPieced = kPieces > 1 ? kVecs : 0;
    if (first_row == 0 && last_row == kRows - 1) {
      StageOfPieced<V, kRows, kVecs, kPieces, kMostPieced, true>(
          block.pieced, acc, at, pattern_rows, row_s, first_row, last_row, block.w1);
    } else {
      StageOfPieced<V, kRows, kVecs, kPieces, kMostPieced, false>(
          block.pieced, acc, at, pattern_rows, row_s, first_row, last_row, block.w1);
    }
  };

  if (block.decided != nullptr && plan.StartsAlone(alive_from(0), kRows, kVecs)) {
    *outcome = {kNone, false, false};
    return FinishAlone<V, kRows, kVecs, kPieces>(acc, 0, kNone, block);
  }

  std::int32_t ran[2] = {kNone, kNone};
  for (int p = 0; p < 2; ++p) {
    const std::int32_t s = first.stage[p];
    if (s < kRows - 1 || s > h1 - 1 || s == ran[0]) continue;
    run_stage(s);
    ran[p] = s;
    if (alive_from(0) == 0) {
      *outcome = {s, true, true};
      return 0;
    }
  }
  const bool probed = ran[0] != kNone || ran[1] != kNone;

  const std::int32_t stages = h1 + kRows - 1;
  for (std::int32_t s = 0; s < stages; ++s) {
    if (s != ran[0] && s != ran[1]) run_stage(s);
    // Before stage kRows - 1 the last anchor row has not started: all its anchors are alive.
    // Rows before `unfinished` have seen their whole Pattern; their counts are final.
    if (s >= kRows - 1 && s + 1 < stages) {
      const int unfinished = s - h1 + 2 > 0 ? static_cast<int>(s - h1 + 2) : 0;
      const std::int32_t alive = alive_from(unfinished);
      if (alive == 0) {
        *outcome = {s, probed, false};
        return alive_from(0);
      }
      if (alive <= kAlone) {
        *outcome = {s, probed, false};
        return FinishAlone<V, kRows, kVecs, kPieces>(acc, unfinished, s, block);
      }
    }
  }
  *outcome = {kNone, probed, false};
  return alive_from(0);
}

// CountBlock for `rows` anchor rows and `vecs` vectors, at most kRows and kVecs.
template <class V, int kRows, int kVecs, int kPieces>
std::int32_t CountPartBlock(int rows, int vecs, const Block& block, const BlockPlan& plan,
                            const ProbePolicy::FirstStages& first, BlockOutcome* outcome) {
  if constexpr (kRows > 1) {
    if (rows < kRows) {
      return CountPartBlock<V, kRows - 1, kVecs, kPieces>(rows, vecs, block, plan, first, outcome);
    }
  }
  if constexpr (kVecs > 1) {
    if (vecs < kVecs) {
      return CountPartBlock<V, kRows, kVecs - 1, kPieces>(rows, vecs, block, plan, first, outcome);
    }
  }
  return CountBlock<V, kRows, kVecs, kPieces>(block, plan, first, outcome);
}

// The blocked counter's AnchorRowCounter for V (gridcount/kernels/kernel.h): anchor rows in
// blocks of kRows anchor rows by kVecs vectors of anchors, fewer at the bottom and the right,
// each vector in up to kPieces pieces where the plan places it, each block with the stages the
// scratch's probe policy gives it run first and the anchors a foreign cell decides failed. A vector
// starts at an anchor, so a load reaches at most L - 1 cells past the Image cell under the last
// anchor's last Pattern column: past w2, into the next row or the grid's slack.
template <class V, int kRows, int kVecs, int kPieces>
std::int32_t CountInBlocks(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                           CaseScratch& scratch) {
  static_assert(ops::BlockedOps<V>());
  if constexpr (kPieces > 1) static_assert(ops::PiecedOps<V>());
  static_assert(kPieces >= 1 && kPieces <= VectorPlace::kMaxPieces,
                "a vector's place has no room for its pieces");
  constexpr std::int32_t kBlockColumns = kVecs * V::kLanes;
  static_assert(kBlockColumns * ProbePolicy::kMaxColumns >= kImageSide,
                "the probe policy has no room for every block column");
  static_assert(kRows <= 32, "the plan takes a block's rows as bits of 32");
  // Without decided anchors every vector takes one piece: the stages that cannot load pieces
  // are the leaner code.
  if constexpr (kPieces > 1) {
    if (!scratch.decided_any) return CountInBlocks<V, kRows, kVecs, 1>(grids, shape, rows, scratch);
  }
  const DecidedAnchors* decided = scratch.decided_any ? &scratch.decided : nullptr;
  const BlockPlan plan(V::kLanes, decided, kPieces);
  const std::int32_t anchors = shape.w2 - shape.w1 + 1;
  VectorPlace places[kVecs];
  std::int32_t count = 0;
  for (std::int32_t r = rows.first; r <= rows.last; r += kRows) {
    const int block_rows = rows.last - r + 1 < kRows ? static_cast<int>(rows.last - r + 1) : kRows;
    Block block{grids.pattern, grids.image + static_cast<std::size_t>(r - 1) * kImageSide,
                shape.w1,      shape.h1,
                anchors,       decided != nullptr ? decided->rows[r - 1] : nullptr,
                places,        0};
    std::int32_t from = 0;
    for (int vecs; (vecs = plan.PlaceVectors(r, block_rows, from, anchors, kVecs, places)) > 0;) {
      // A vector's lanes take increasing columns, so a full block's successor starts at least
      // kBlockColumns further on, and blocks still take strictly increasing columns for the
      // policy.
      from = plan.After(places[vecs - 1]);
      const int column = static_cast<int>(places[0].offset[0] / kBlockColumns);
      // Only now, with the next block's start and this one's column taken in column order.
      if constexpr (kPieces > 1) block.pieced = PiecedFirst(places, vecs);
      BlockOutcome outcome;
      count += CountPartBlock<V, kRows, kVecs, kPieces>(block_rows, vecs, block, plan,
                                                        scratch.policy.Probes(r, column), &outcome);
      scratch.policy.Record(r, column, outcome);
    }
  }
  return count;
}

}  // namespace blocked
}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_BLOCKED_H_
