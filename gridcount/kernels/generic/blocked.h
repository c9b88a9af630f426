// The blocked counter: each Image vector is loaded once and compared for several anchor rows
// at once, written over an op struct `V` (gridcount/kernels/ops.h) that supplies what
// ops::BlockedOps checks, its block shape among them. A block's rows are a run-time value, its
// vectors a template parameter (their accumulators must stay in registers): each op struct
// compiles one block counter per vector count up to its shape's. This is the
// mechanism, the stages and the one-by-one finish; which stages a block runs first is the probe
// policy's choice (gridcount/kernels/probe_policy.h), where blocks start, what they cover and when
// they finish alone the block plan's (gridcount/kernels/block_plan.h), and which anchors a foreign
// cell decides before any stage the foreign-cell rule's (gridcount/kernels/foreign.h).
//
// A generic file (gridcount/kernels/ops.h), included after <cstddef>, <cstdint>,
// gridcount/grid.h and gridcount/kernels/block_plan.h, foreign.h, kernel.h, ops.h and
// probe_policy.h.

// BlockPlan::AloneAt, this instruction set's own copy, since an inline function of the plan's
// header would be shared with files of other flags. CountBlockByBlock checks that the two
// agree on every block of its op struct.
constexpr std::int32_t AloneAt(std::int32_t anchors) { return anchors / BlockPlan::kAloneShare; }

// Whether AloneAt agrees with BlockPlan::AloneAt on every block of V: evaluated by the
// compiler alone.
template <class V>
constexpr bool AloneAtAsPlanned() {
  for (std::int32_t anchors = 0; anchors <= V::kLanes * V::kBlockRows * V::kBlockVecs; ++anchors) {
    if (AloneAt(anchors) != BlockPlan::AloneAt(anchors)) return false;
  }
  return true;
}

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

// One block of anchors and the cells it reads: up to V::kBlockRows anchor rows by kVecs
// vectors of anchors along them.
struct Block {
  const std::uint8_t* pattern;  // Pattern cell (1, 1)
  const std::uint8_t* image;    // Image cell (r0, 1), r0 being the block's first anchor row
  std::int32_t w1, h1;
  std::int32_t anchors;  // anchor columns in a row; lanes from there on take no part
  // The foreign-failed anchors of anchor row r0 (bit c for anchor column c, from 0, rows
  // kAnchorWords apart), null for none.
  const std::uint64_t* foreign_failed;
  // Vector k's first anchor column (from 0): the caller's, so that a block moved to the rows
  // it covers copies little.
  const std::int32_t* offsets;
  int rows;  // anchor rows r0 .. r0 + rows - 1; the shape's rows after them take no part
};

// The accumulators of a block: lane t of at[a][k] stays zero while every cell compared for the
// anchor of anchor row a and lane t of vector k has matched.
template <class V, int kVecs>
struct Accumulators {
  typename V::Vec at[V::kBlockRows][kVecs];
};

// The anchor rows a, first <= a <= last, of a block that have a Pattern row under Image row
// r0 + s: those with s - h1 < a <= s.
struct StageRows {
  int first, last;
};

// Stage s of a block: Image row r0 + s, vector by vector, against Pattern row s - a for each
// anchor row a of `rows`, the difference ORed into that row's accumulators. With kAllOf > 0
// the rows are 0 .. kAllOf - 1 and `rows` is not looked at: every row of a block whose
// Pattern rows all lie under the Image row.
//
// It is always inlined: GCC otherwise calls it, and the accumulators then go through memory.
// They and the cell pointers are copied into locals besides, which costs nothing inlined and
// keeps them in registers should a compiler call it all the same.
template <class V, int kVecs, int kAllOf>
__attribute__((always_inline)) inline void CompareImageRow(Accumulators<V, kVecs>& acc,
                                                           const Block& block, std::int32_t s,
                                                           StageRows rows) {
  constexpr int kRows = V::kBlockRows;
  typename V::Vec sums[kRows][kVecs];
  const std::uint8_t* pattern_rows[kRows];
  const std::uint8_t* cells[kVecs];
  const std::uint8_t* image_row = block.image + static_cast<std::ptrdiff_t>(s) * kImageSide;
#pragma GCC unroll 8
  for (int a = 0; a < kRows; ++a) {
    pattern_rows[a] = (kAllOf > 0 ? a < kAllOf : a >= rows.first && a <= rows.last)
                          ? block.pattern + static_cast<std::ptrdiff_t>(s - a) * kPatternSide
                          : block.pattern;
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) sums[a][k] = acc.at[a][k];
  }
#pragma GCC unroll 8
  for (int k = 0; k < kVecs; ++k) cells[k] = image_row + block.offsets[k];
  for (std::int32_t j = 0; j < block.w1; ++j) {
    typename V::Vec image[kVecs];
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) image[k] = V::Load(cells[k] + j);
#pragma GCC unroll 8
    for (int a = 0; a < kRows; ++a) {
      if (kAllOf > 0 ? a >= kAllOf : a < rows.first || a > rows.last) continue;
      const typename V::Vec cell = V::Broadcast(pattern_rows[a][j]);
#pragma GCC unroll 8
      for (int k = 0; k < kVecs; ++k) sums[a][k] = V::OrDiffer(sums[a][k], image[k], cell);
    }
  }
#pragma GCC unroll 8
  for (int a = 0; a < kRows; ++a) {
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) acc.at[a][k] = sums[a][k];
  }
}

// CompareImageRow for every row of a block of `rows` rows, at most kAllOf.
template <class V, int kVecs, int kAllOf = V::kBlockRows>
__attribute__((always_inline)) inline void CompareEveryRow(int rows, Accumulators<V, kVecs>& acc,
                                                           const Block& block, std::int32_t s) {
  if constexpr (kAllOf > 1) {
    if (rows < kAllOf) {
      CompareEveryRow<V, kVecs, kAllOf - 1>(rows, acc, block, s);
      return;
    }
  }
  CompareImageRow<V, kVecs, kAllOf>(acc, block, s, {0, kAllOf - 1});
}

// The count of a block left after stage s (ProbePolicy::kNone: before the first): the anchor
// rows before `unfinished` are counted from their accumulators, each alive anchor of the
// others by comparing its remaining rows.
template <class V, int kVecs>
std::int32_t FinishAlone(const Accumulators<V, kVecs>& acc, int unfinished, std::int32_t s,
                         const Block& block) {
  std::int32_t count = 0;
#pragma GCC unroll 8
  for (int a = 0; a < V::kBlockRows; ++a) {
    // Pattern rows 0 .. s - a are compared for anchor row a.
    const std::int32_t done = s - a + 1 > 0 ? s - a + 1 : 0;
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) {
      std::uint64_t alive = V::ZeroLanes(acc.at[a][k]);
      if (a < unfinished) {
        count += __builtin_popcountll(alive);
        continue;
      }
      for (; alive != 0; alive &= alive - 1) {
        const auto t = static_cast<std::int32_t>(__builtin_ctzll(alive)) / V::kLaneBits;
        count += RowsMatch<V>(
            block.pattern + static_cast<std::ptrdiff_t>(done) * kPatternSide,
            block.image + static_cast<std::ptrdiff_t>(a + done) * kImageSide + block.offsets[k] + t,
            block.w1, block.h1 - done);
      }
    }
  }
  return count;
}

// The kLanes bits of an anchor row's foreign-failed bits from anchor column `first` (from 0)
// on; more bits above them may follow.
template <class V>
std::uint64_t FailedFrom(const std::uint64_t* row, std::int32_t first) {
  const std::int32_t word = first / kBitsPerWord;
  const std::int32_t bit = first % kBitsPerWord;
  std::uint64_t lanes = row[word] >> bit;
  if (bit + V::kLanes > kBitsPerWord) lanes |= row[word + 1] << (kBitsPerWord - bit);
  return lanes;
}

// The lanes of a block that start failed: those of foreign-failed anchors, those past the last
// anchor and every lane of the shape's rows that take no part. Returns the block's rows that
// keep a lane, bit a for anchor row a.
template <class V, int kVecs>
std::uint32_t FailedLanes(const Block& block, std::uint64_t (&failed)[V::kBlockRows][kVecs]) {
  std::uint32_t undecided_rows = 0;
#pragma GCC unroll 8
  for (int a = 0; a < V::kBlockRows; ++a) {
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) {
      std::uint64_t lanes_failed = ~std::uint64_t{0};
      if (a < block.rows) {
        const std::int32_t offset = block.offsets[k];
        lanes_failed = 0;
        if (block.foreign_failed != nullptr) {
          lanes_failed = FailedFrom<V>(
              block.foreign_failed + static_cast<std::ptrdiff_t>(a) * kAnchorWords, offset);
        }
        const std::int32_t lanes = block.anchors - offset;
        if (lanes < V::kLanes) lanes_failed |= ~std::uint64_t{0} << lanes;
        if (V::kLanes < kBitsPerWord) lanes_failed |= ~std::uint64_t{0} << V::kLanes;
        if (~lanes_failed != 0) undecided_rows |= 1u << a;
      }
      failed[a][k] = lanes_failed;
    }
  }
  return undecided_rows;
}

// The anchors (r0 + a, c_k + t), 0 <= a < block.rows, 0 <= k < kVecs, t < L, of one block,
// c_k being block.offsets[k]; lanes past the row's last anchor take no part. Image row r0 + s
// lies under Pattern row s - a of anchor row a, so stage s loads each vector of that row once
// and ORs its difference from the broadcast Pattern cell into the accumulators of every anchor
// row it lies under. An anchor may take a few more comparisons after its mismatch, never fewer
// than it needs: each one is decided by its cells.
//
// Anchors whose window holds a foreign cell start failed (block.foreign_failed): that cell
// differs from whatever Pattern cell lies over it, so each anchor is still decided by a cell of
// its own window, foreign or compared in a stage. The plan then says which rows of the block
// the stages cover and whether its few alive anchors are finished one by one from the start.
//
// The stages need not run in order: an anchor matches when all its cells agree, whichever
// are compared first, and only anchors whose whole Pattern lies inside the Image are counted,
// so no order can be seen in a count, in what is printed or in where a run stops. So the
// block runs `first` before the stages in order, those of them that lie under every anchor
// row (rows - 1 <= s <= h1 - 1, so that no anchor is left alive for want of a comparison);
// one such stage can end the whole block.
//
// Once every anchor row has started, the block is left after the first stage at which no
// anchor still being compared is alive; and when only a few are (as where a tiled Pattern
// leaves one anchor in dozens alive past its first cells), each of those is finished alone
// with RowsMatch, which costs a few vectors per Pattern row instead of a stage of the whole
// block.
// REQUIRES: every anchor of the block fits in the Image's extent; 1 <= block.rows <=
// V::kBlockRows.
template <class V, int kVecs>
std::int32_t CountOneBlock(const Block& whole, const BlockPlan& plan,
                           const ProbePolicy::FirstStages& whole_first, BlockOutcome* outcome) {
  constexpr int kRows = V::kBlockRows;
  constexpr std::int32_t kNone = ProbePolicy::kNone;
  Block block = whole;
  ProbePolicy::FirstStages first = whole_first;
  std::uint64_t failed[kRows][kVecs];
  const std::uint32_t undecided_rows = FailedLanes<V, kVecs>(block, failed);
  int top = 0;
  if (block.foreign_failed != nullptr) {
    const BlockPlan::Part part = plan.Cover(undecided_rows);
    if (part.rows < block.rows) {
      // The stages cover the rows that keep a lane alone, as a block of their own.
      top = part.top;
      block.image += static_cast<std::ptrdiff_t>(top) * kImageSide;
      block.foreign_failed += static_cast<std::ptrdiff_t>(top) * kAnchorWords;
      block.rows = part.rows;
      for (std::int32_t& stage : first.stage) stage = stage == kNone ? kNone : stage - top;
        // The covered rows' lanes move up; the rows after them take no part.
#pragma GCC unroll 8
      for (int a = 0; a < kRows; ++a) {
#pragma GCC unroll 8
        for (int k = 0; k < kVecs; ++k) {
          failed[a][k] = a < part.rows ? failed[a + top][k] : ~std::uint64_t{0};
        }
      }
    }
  }
  const int rows = block.rows;
  const std::int32_t h1 = block.h1;
  const std::int32_t alone_at = AloneAt(V::kLanes * rows * kVecs);
  // How the block went, its stages counted from the whole block's first row.
  auto went = [outcome, top](std::int32_t left_after, bool probed, bool probe_hit) {
    *outcome = {left_after == kNone ? kNone : left_after + top, probed, probe_hit};
  };
  Accumulators<V, kVecs> acc;
#pragma GCC unroll 8
  for (int a = 0; a < kRows; ++a) {
#pragma GCC unroll 8
    for (int k = 0; k < kVecs; ++k) acc.at[a][k] = V::FromMask(failed[a][k]);
  }
  // The number of anchors of rows `from` on still alive.
  auto alive_from = [&acc](int from) {
    std::int32_t alive = 0;
#pragma GCC unroll 8
    for (int a = 0; a < kRows; ++a) {
      if (a < from) continue;
#pragma GCC unroll 8
      for (int k = 0; k < kVecs; ++k) alive += __builtin_popcountll(V::ZeroLanes(acc.at[a][k]));
    }
    return alive;
  };

  // Stage s compares Image row r0 + s with Pattern row s - a for each anchor row a that has
  // one there.
  auto run_stage = [&](std::int32_t s) __attribute__((always_inline)) {
    const StageRows under = {s - h1 + 1 > 0 ? static_cast<int>(s - h1 + 1) : 0,
                             s < rows - 1 ? static_cast<int>(s) : rows - 1};
    if (under.first == 0 && under.last == rows - 1) {
      // Blocks of fewer rows come mostly from the plan's cover of foreign-failed rows, with
      // every vector: for those alone a copy per row count is compiled.
      if constexpr (kVecs == V::kBlockVecs) {
        CompareEveryRow<V, kVecs>(rows, acc, block, s);
      } else if (rows == kRows) {
        CompareImageRow<V, kVecs, kRows>(acc, block, s, under);
      } else {
        CompareImageRow<V, kVecs, 0>(acc, block, s, under);
      }
    } else {
      CompareImageRow<V, kVecs, 0>(acc, block, s, under);
    }
  };

  if (block.foreign_failed != nullptr && plan.StartsAlone(alive_from(0), rows, kVecs)) {
    went(kNone, false, false);
    return FinishAlone<V, kVecs>(acc, 0, kNone, block);
  }

  std::int32_t ran[2] = {kNone, kNone};
  for (int p = 0; p < 2; ++p) {
    const std::int32_t s = first.stage[p];
    if (s < rows - 1 || s > h1 - 1 || s == ran[0]) continue;
    run_stage(s);
    ran[p] = s;
    if (alive_from(0) == 0) {
      went(s, true, true);
      return 0;
    }
  }
  const bool probed = ran[0] != kNone || ran[1] != kNone;

  const std::int32_t stages = h1 + rows - 1;
  for (std::int32_t s = 0; s < stages; ++s) {
    if (s != ran[0] && s != ran[1]) run_stage(s);
    // Before stage rows - 1 the last anchor row has not started: all its anchors are alive.
    // Rows before `unfinished` have seen their whole Pattern; their counts are final.
    if (s >= rows - 1 && s + 1 < stages) {
      const int unfinished = s - h1 + 2 > 0 ? static_cast<int>(s - h1 + 2) : 0;
      const std::int32_t alive = alive_from(unfinished);
      if (alive == 0) {
        went(s, probed, false);
        return alive_from(0);
      }
      if (alive <= alone_at) {
        went(s, probed, false);
        return FinishAlone<V, kVecs>(acc, unfinished, s, block);
      }
    }
  }
  went(kNone, probed, false);
  return alive_from(0);
}

// CountOneBlock for a block of `vecs` vectors, at most kVecs: the copy compiled for that many.
template <class V, int kVecs>
std::int32_t CountBlockOfVectors(int vecs, const Block& block, const BlockPlan& plan,
                                 const ProbePolicy::FirstStages& first, BlockOutcome* outcome) {
  if constexpr (kVecs > 1) {
    if (vecs < kVecs) return CountBlockOfVectors<V, kVecs - 1>(vecs, block, plan, first, outcome);
  }
  return CountOneBlock<V, kVecs>(block, plan, first, outcome);
}

// The blocked counter's AnchorRowCounter for V (gridcount/kernels/kernel.h): anchor rows in
// blocks of V::kBlockRows anchor rows by V::kBlockVecs vectors of anchors, fewer at the bottom
// and the right, each block with the stages the prepared case's probe policy gives it run first
// and the anchors a foreign cell fails failed. A vector starts at an anchor, so a load reaches
// at most L - 1 cells past the Image cell under the last anchor's last Pattern column: past w2,
// into the next row or the grid's slack.
template <class V>
std::int32_t CountBlockByBlock(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                               PreparedCase& prepared) {
  static_assert(ops::BlockedOps<V>());
  static_assert(AloneAtAsPlanned<V>(), "the blocks finish alone where the block plan does not");
  constexpr int kRows = V::kBlockRows;
  constexpr int kVecs = V::kBlockVecs;
  constexpr std::int32_t kBlockColumns = kVecs * V::kLanes;
  static_assert(kBlockColumns * ProbePolicy::kMaxColumns >= kImageSide,
                "the probe policy has no room for every block column");
  const ForeignFailedAnchors* failed =
      prepared.any_foreign_failed ? &prepared.foreign_failed : nullptr;
  const BlockPlan plan(V::kLanes, failed);
  const std::int32_t anchors = shape.w2 - shape.w1 + 1;
  std::int32_t offsets[kVecs];
  std::int32_t count = 0;
  for (std::int32_t r = rows.first; r <= rows.last; r += kRows) {
    const int block_rows = rows.last - r + 1 < kRows ? static_cast<int>(rows.last - r + 1) : kRows;
    Block block{grids.pattern, grids.image + static_cast<std::size_t>(r - 1) * kImageSide,
                shape.w1,      shape.h1,
                anchors,       failed != nullptr ? failed->rows[r - 1] : nullptr,
                offsets,       block_rows};
    std::int32_t from = 0;
    for (int vecs; (vecs = plan.PlaceVectors(r, block_rows, from, anchors, kVecs, offsets)) > 0;) {
      // A full block's successor starts at least kBlockColumns further on, so blocks take
      // strictly increasing columns for the policy.
      from = plan.After(offsets[vecs - 1]);
      const int column = static_cast<int>(offsets[0] / kBlockColumns);
      BlockOutcome outcome;
      count += CountBlockOfVectors<V, kVecs>(vecs, block, plan, prepared.policy.Probes(r, column),
                                             &outcome);
      prepared.policy.Record(r, column, outcome);
    }
  }
  return count;
}
