// The block plan alone: which columns a block's vectors take, which rows the stages cover, and
// when a block's few alive anchors are finished one by one.
#include "gridcount/kernels/block_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gridcount {
namespace {

// Anchors decided everywhere but at the (row, column) pairs listed, both from 1.
void UndecidedOnlyAt(const std::vector<std::pair<std::int32_t, std::int32_t>>& undecided,
                     ForeignFailedAnchors& decided) {
  std::memset(decided.rows, 0xFF, sizeof decided.rows);
  for (const auto& [r, c] : undecided) {
    decided.rows[r - 1][(c - 1) / kBitsPerWord] &= ~(std::uint64_t{1} << ((c - 1) % kBitsPerWord));
  }
}

TEST(BlockPlan, FindsTheNextColumnWithAnUndecidedAnchor) {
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
  auto decided = std::make_unique<ForeignFailedAnchors>();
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

TEST(BlockPlan, PlacesEachVectorAtTheNextColumnWithAnUndecidedAnchor) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> undecided;  // (row, column), from 1
    std::int32_t from;                                             // anchor column, from 0
    std::vector<std::int32_t> columns;                             // from 0
  };
  // 32 lanes, up to 3 vectors, anchor rows 1..5, 1000 anchors.
  const Row kRows[] = {
      {"every anchor decided", {}, 0, {}},
      {"side by side where every column holds one",
       {{1, 1}, {2, 33}, {5, 64}, {3, 65}, {4, 97}},
       0,
       {0, 32, 64}},
      {"a vector skips decided columns", {{1, 1}, {2, 200}, {1, 232}}, 0, {0, 199, 231}},
      {"a vector starts one past the one before's last lane",
       {{1, 5}, {1, 37}, {4, 38}},
       0,
       {4, 36}},
      {"lanes inside a vector need no vector of their own", {{1, 5}, {5, 20}, {3, 36}}, 0, {4}},
      {"the last anchor", {{2, 1000}}, 0, {999}},
      {"from a later column", {{1, 1}, {1, 500}}, 100, {499}},
      {"rows below the block row are not its own", {{6, 300}}, 0, {}},
  };
  auto decided = std::make_unique<ForeignFailedAnchors>();
  for (const Row& row : kRows) {
    UndecidedOnlyAt(row.undecided, *decided);
    const BlockPlan plan(32, decided.get());
    std::int32_t offsets[3];
    const int placed = plan.PlaceVectors(1, 5, row.from, 1000, 3, offsets);
    EXPECT_EQ(std::vector<std::int32_t>(offsets, offsets + placed), row.columns) << row.name;
  }
  // With nothing decided the vectors lie side by side, up to the row's last anchor.
  const BlockPlan plain(32, nullptr);
  std::int32_t offsets[3];
  ASSERT_EQ(plain.PlaceVectors(1, 5, 0, 1000, 3, offsets), 3);
  EXPECT_EQ(std::vector<std::int32_t>(offsets, offsets + 3),
            (std::vector<std::int32_t>{0, 32, 64}));
  ASSERT_EQ(plain.PlaceVectors(1, 5, 960, 1000, 3, offsets), 2);
  EXPECT_EQ(std::vector<std::int32_t>(offsets, offsets + 2), (std::vector<std::int32_t>{960, 992}));
  EXPECT_EQ(plain.After(offsets[1]), 1024);
}

TEST(BlockPlan, CoversTheRowsThatHoldUndecidedAnchors) {
  struct Row {
    const char* name;
    std::uint32_t undecided_rows;  // bit a for anchor row a
    BlockPlan::Part part;
  };
  const Row kRows[] = {
      {"the whole block", 0x1F, {0, 5}},    {"the first row alone", 0x01, {0, 1}},
      {"the last row alone", 0x10, {4, 1}}, {"middle rows", 0x0A, {1, 3}},
      {"rows between stay", 0x11, {0, 5}},  {"a partial block of 2 rows", 0x02, {1, 1}},
  };
  const BlockPlan plan(64, nullptr);
  for (const Row& row : kRows) {
    const BlockPlan::Part part = plan.Cover(row.undecided_rows);
    EXPECT_EQ(part.top, row.part.top) << row.name;
    EXPECT_EQ(part.rows, row.part.rows) << row.name;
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
