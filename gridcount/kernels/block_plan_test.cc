// The block plan alone: where blocks start, what part of a block the stages cover, and when
// a block's few alive anchors are finished one by one.
#include "gridcount/kernels/block_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace gridcount {
namespace {

// Anchors decided everywhere but at the (row, column) pairs listed, both from 1.
void UndecidedOnlyAt(const std::vector<std::pair<std::int32_t, std::int32_t>>& undecided,
                     DecidedAnchors& decided) {
  std::memset(decided.rows, 0xFF, sizeof decided.rows);
  for (const auto& [r, c] : undecided) {
    decided.rows[r - 1][(c - 1) / kBitsPerWord] &= ~(std::uint64_t{1} << ((c - 1) % kBitsPerWord));
  }
}

TEST(BlockPlan, StartsBlocksAtTheNextColumnWithAnUndecidedAnchor) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> undecided;  // (row, column), from 1
    std::int32_t top_row;
    int rows;
    std::int32_t from;  // anchor column, from 0
    std::int32_t anchors;
    std::int32_t next;  // anchor column, from 0
  };
  const Row kRows[] = {
      {"every anchor decided", {}, 1, 5, 0, 1000, 1000},
      {"the first column", {{1, 1}}, 1, 5, 0, 1000, 0},
      {"in the block row's last row", {{5, 300}}, 1, 5, 0, 1000, 299},
      {"below the block row: not its own", {{6, 300}}, 1, 5, 0, 1000, 1000},
      {"above the block row: not its own", {{10, 300}}, 11, 5, 0, 1000, 1000},
      {"a partial block row of 2 rows", {{13, 70}, {12, 900}}, 11, 2, 0, 1000, 899},
      {"the lowest of several rows' columns", {{3, 200}, {1, 140}, {4, 129}}, 1, 5, 0, 1000, 128},
      {"columns before `from` are passed", {{2, 10}, {2, 80}}, 1, 5, 10, 1000, 79},
      {"`from` itself", {{2, 65}}, 1, 5, 64, 1000, 64},
      {"across several words", {{1, 1400}}, 1, 5, 3, 1501, 1399},
      {"past the last anchor: none", {{1, 1001}}, 1, 5, 0, 1000, 1000},
      {"the last anchor", {{1, 1000}}, 1, 5, 0, 1000, 999},
      {"`from` past the last anchor", {{1, 10}}, 1, 5, 1256, 1000, 1000},
  };
  auto decided = std::make_unique<DecidedAnchors>();
  for (const Row& row : kRows) {
    UndecidedOnlyAt(row.undecided, *decided);
    const BlockPlan plan(64, decided.get());
    EXPECT_EQ(plan.NextColumn(row.top_row, row.rows, row.from, row.anchors), row.next) << row.name;
  }
  // With nothing decided every column is a block's.
  const BlockPlan plain(64, nullptr);
  EXPECT_EQ(plain.NextColumn(1, 5, 0, 1000), 0);
  EXPECT_EQ(plain.NextColumn(6, 5, 256, 1000), 256);
}

TEST(BlockPlan, CoversTheRowsAndVectorsThatHoldUndecidedAnchors) {
  struct Row {
    const char* name;
    std::vector<std::uint32_t> undecided_vectors;  // by anchor row, bit k for vector k
    BlockPlan::Part part;
  };
  const Row kRows[] = {
      {"the whole block", {0xF, 0xF, 0xF, 0xF, 0xF}, {0, 5, 4}},
      {"the first row alone", {0x1, 0, 0, 0, 0}, {0, 1, 1}},
      {"the last row alone", {0, 0, 0, 0, 0x1}, {4, 1, 1}},
      {"middle rows", {0, 0x1, 0, 0x3, 0}, {1, 3, 2}},
      {"rows between stay", {0x1, 0, 0, 0, 0x1}, {0, 5, 1}},
      {"vectors up to the highest of any row", {0x1, 0x4, 0, 0x1, 0}, {0, 4, 3}},
      {"a gap between vectors stays", {0x9, 0, 0, 0, 0}, {0, 1, 4}},
      {"a partial block of 2 rows", {0, 0x3}, {1, 1, 2}},
  };
  const BlockPlan plan(64, nullptr);
  for (const Row& row : kRows) {
    const BlockPlan::Part part =
        plan.Cover(row.undecided_vectors.data(), static_cast<int>(row.undecided_vectors.size()));
    EXPECT_EQ(part.top, row.part.top) << row.name;
    EXPECT_EQ(part.rows, row.part.rows) << row.name;
    EXPECT_EQ(part.vectors, row.part.vectors) << row.name;
  }
}

// A block finishes alone when at most a sixteenth of its anchors are alive: of the whole block
// of its kernel's shape, or of the part the plan covered.
TEST(BlockPlan, FinishesAloneWhenFewAnchorsAreAlive) {
  struct Row {
    std::int32_t lanes;
    int rows, vectors;
    std::int32_t alive;
    bool alone;
  };
  const Row kRows[] = {
      {64, 5, 4, 0, true},   {64, 5, 4, 80, true}, {64, 5, 4, 81, false},
      {64, 1, 1, 4, true},   {64, 1, 1, 5, false}, {32, 5, 2, 20, true},
      {32, 5, 2, 21, false}, {16, 1, 1, 1, true},  {16, 1, 1, 2, false},
  };
  for (const Row& row : kRows) {
    const BlockPlan plan(row.lanes, nullptr);
    EXPECT_EQ(plan.StartsAlone(row.alive, row.rows, row.vectors), row.alone)
        << row.lanes << " lanes, " << row.rows << "x" << row.vectors << ", " << row.alive
        << " alive";
    EXPECT_EQ(row.alive <= BlockPlan::AloneAt(row.lanes * row.rows * row.vectors), row.alone)
        << "after a stage, as at the start";
  }
}

}  // namespace
}  // namespace gridcount
