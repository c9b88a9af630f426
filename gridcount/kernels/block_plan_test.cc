// The block plan alone: which columns a block's vectors take, in how many pieces, which rows the
// stages cover, and when a block's few alive anchors are finished one by one.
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
                     DecidedAnchors& decided) {
  std::memset(decided.rows, 0xFF, sizeof decided.rows);
  for (const auto& [r, c] : undecided) {
    decided.rows[r - 1][(c - 1) / kBitsPerWord] &= ~(std::uint64_t{1} << ((c - 1) % kBitsPerWord));
  }
}

// A vector's pieces as "first lane:its anchor column" from 0, one after the other; "bad lanes"
// where the pieces' lanes are not disjoint runs in order that together take every lane.
std::string Pieces(const VectorPlace& place, std::int32_t lanes) {
  std::string text;
  std::uint64_t taken = 0;
  for (int p = 0; p < place.pieces; ++p) {
    const std::uint64_t piece = place.lanes[p];
    if (piece == 0) return "bad lanes";
    const int first = __builtin_ctzll(piece);
    const std::uint64_t run = piece >> first;
    if ((run & (run + 1)) != 0 || (taken >> first) != 0) return "bad lanes";
    taken |= piece;
    text += (text.empty() ? "" : " ") + std::to_string(first) + ":" +
            std::to_string(place.offset[p] + first);
  }
  const std::uint64_t all = lanes == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << lanes) - 1;
  return taken == all ? text : "bad lanes";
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
  auto decided = std::make_unique<DecidedAnchors>();
  for (const Row& row : kRows) {
    UndecidedOnlyAt(row.undecided, *decided);
    const BlockPlan plan(64, decided.get(), 1);
    EXPECT_EQ(plan.NextColumn(row.top_row, row.rows, row.from, row.anchors), row.next) << row.name;
  }
  // With nothing decided every column is a block's.
  const BlockPlan plain(64, nullptr, 1);
  EXPECT_EQ(plain.NextColumn(1, 5, 0, 1000), 0);
  EXPECT_EQ(plain.NextColumn(6, 5, 256, 1000), 256);
}

TEST(BlockPlan, FindsTheNextColumnDecidedInEveryRow) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> undecided;  // (row, column), from 1
    std::int32_t from;                                             // anchor column, from 0
    std::int32_t next;                                             // anchor column, from 0
  };
  // Anchor rows 1..5, 1000 anchors.
  const Row kRows[] = {
      {"every anchor decided: `from` itself", {}, 7, 7},
      {"after a run in one row", {{1, 1}, {1, 2}, {1, 3}}, 0, 3},
      {"a run spread over the rows", {{1, 1}, {4, 2}, {5, 3}}, 0, 3},
      {"rows below the block's are not its own", {{1, 1}, {6, 2}}, 0, 1},
      {"across a word's end", {{2, 64}, {3, 65}, {2, 66}}, 63, 66},
      {"up to the last anchor: none", {{1, 999}, {2, 1000}}, 998, 1000},
  };
  auto decided = std::make_unique<DecidedAnchors>();
  for (const Row& row : kRows) {
    UndecidedOnlyAt(row.undecided, *decided);
    const BlockPlan plan(64, decided.get(), 1);
    EXPECT_EQ(plan.NextDecidedColumn(1, 5, row.from, 1000), row.next) << row.name;
  }
  // With nothing decided no column is.
  const BlockPlan plain(64, nullptr, 1);
  EXPECT_EQ(plain.NextDecidedColumn(1, 5, 0, 1000), 1000);
}

TEST(BlockPlan, PlacesEachVectorAtTheNextColumnWithAnUndecidedAnchor) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> undecided;  // (row, column), from 1
    std::int32_t from;                                             // anchor column, from 0
    std::vector<std::int32_t> columns;                             // from 0
  };
  // 32 lanes, up to 3 vectors of one piece each, anchor rows 1..5, 1000 anchors.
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
  auto decided = std::make_unique<DecidedAnchors>();
  for (const Row& row : kRows) {
    UndecidedOnlyAt(row.undecided, *decided);
    const BlockPlan plan(32, decided.get(), 1);
    VectorPlace places[3];
    const int placed = plan.PlaceVectors(1, 5, row.from, 1000, 3, places);
    std::vector<std::int32_t> columns;
    for (int k = 0; k < placed; ++k) {
      EXPECT_EQ(Pieces(places[k], 32), "0:" + std::to_string(places[k].offset[0]))
          << row.name << ", vector " << k;
      columns.push_back(places[k].offset[0]);
    }
    EXPECT_EQ(columns, row.columns) << row.name;
  }
  // With nothing decided the vectors lie side by side, up to the row's last anchor, in one
  // piece each however many pieces the plan may give.
  const BlockPlan plain(32, nullptr, 3);
  VectorPlace places[3];
  ASSERT_EQ(plain.PlaceVectors(1, 5, 0, 1000, 3, places), 3);
  EXPECT_EQ(Pieces(places[0], 32) + ", " + Pieces(places[1], 32) + ", " + Pieces(places[2], 32),
            "0:0, 0:32, 0:64");
  ASSERT_EQ(plain.PlaceVectors(1, 5, 960, 1000, 3, places), 2);
  EXPECT_EQ(Pieces(places[0], 32) + ", " + Pieces(places[1], 32), "0:960, 0:992");
  EXPECT_EQ(plain.After(places[1]), 1024);
}

// Runs of columns with undecided anchors, columns from 1 and both ends included, in anchor
// row 1 unless a row is given.
struct UndecidedRun {
  std::int32_t first, last;
  std::int32_t row = 1;
};

TEST(BlockPlan, PacksRunsOfUndecidedColumnsIntoPieces) {
  struct Row {
    const char* name;
    int max_pieces;
    std::vector<UndecidedRun> runs;
    std::vector<std::string> vectors;  // Pieces() of each vector placed
  };
  // 32 lanes, up to 3 vectors, anchor rows 1..5, 1000 anchors, from column 0.
  const Row kRows[] = {
      {"a run longer than a vector needs no piece", 3, {{1, 40}}, {"0:0", "0:32"}},
      {"a gap starts a piece at the next lane", 3, {{1, 10}, {21, 30}}, {"0:0 10:20"}},
      {"runs of different rows share a vector",
       3,
       {{1, 5, 1}, {101, 105, 3}, {201, 203, 5}},
       {"0:0 5:100 10:200"}},
      {"the last piece runs to the last lane, over the gaps after it",
       3,
       {{1, 2}, {11, 12}, {21, 22}, {31, 32}, {41, 42}, {61, 61}},
       {"0:0 2:10 4:20", "0:60"}},
      {"two pieces at most",
       2,
       {{1, 2}, {11, 12}, {21, 22}, {41, 42}, {61, 62}},
       {"0:0 2:10", "0:40 2:60"}},
      {"one piece: the vectors of the plain placement",
       1,
       {{1, 2}, {11, 12}, {41, 42}},
       {"0:0", "0:40"}},
      {"a run past the lanes left ends the vector",
       3,
       {{1, 10}, {21, 101}},
       {"0:0 10:20", "0:42", "0:74"}},
      {"the row's last anchor ends a run", 3, {{1, 2}, {991, 1000}}, {"0:0 2:990"}},
  };
  auto decided = std::make_unique<DecidedAnchors>();
  for (const Row& row : kRows) {
    std::vector<std::pair<std::int32_t, std::int32_t>> undecided;
    for (const UndecidedRun& run : row.runs) {
      for (std::int32_t c = run.first; c <= run.last; ++c) undecided.push_back({run.row, c});
    }
    UndecidedOnlyAt(undecided, *decided);
    const BlockPlan plan(32, decided.get(), row.max_pieces);
    VectorPlace places[3];
    const int placed = plan.PlaceVectors(1, 5, 0, 1000, 3, places);
    std::vector<std::string> vectors;
    for (int k = 0; k < placed; ++k) vectors.push_back(Pieces(places[k], 32));
    EXPECT_EQ(vectors, row.vectors) << row.name;
    // The next block starts past the last lane of the last vector.
    if (placed > 0) {
      const VectorPlace& last = places[placed - 1];
      EXPECT_EQ(plan.After(last), last.offset[last.pieces - 1] + 32) << row.name;
    }
  }
}

TEST(BlockPlan, MovesPiecedVectorsFirstKeepingTheOrderOfEachKind) {
  struct Row {
    std::vector<int> pieces;  // each vector's pieces, in the order placed
    std::vector<int> order;   // the vectors (by their place in `pieces`) after the move
    int pieced;
  };
  const Row kRows[] = {
      {{1, 2, 1, 3, 1}, {1, 3, 0, 2, 4}, 2},
      {{1, 1, 1}, {0, 1, 2}, 0},
      {{2, 3, 2}, {0, 1, 2}, 3},
      {{1, 1, 1, 2}, {3, 0, 1, 2}, 1},
  };
  for (const Row& row : kRows) {
    VectorPlace places[5] = {};
    const int vecs = static_cast<int>(row.pieces.size());
    // Each place is told apart by its first offset.
    for (int k = 0; k < vecs; ++k) {
      places[k] = {row.pieces[static_cast<std::size_t>(k)], {k, 0, 0}, {0, 0, 0}};
    }
    EXPECT_EQ(PiecedFirst(places, vecs), row.pieced);
    std::vector<int> order;
    for (int k = 0; k < vecs; ++k) order.push_back(places[k].offset[0]);
    EXPECT_EQ(order, row.order);
  }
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
  const BlockPlan plan(64, nullptr, 1);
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
    const BlockPlan plan(row.lanes, nullptr, 1);
    EXPECT_EQ(plan.StartsAlone(row.alive, row.rows, row.vectors), row.alone)
        << row.lanes << " lanes, " << row.rows << "x" << row.vectors << ", " << row.alive
        << " alive";
    EXPECT_EQ(row.alive <= BlockPlan::AloneAt(row.lanes * row.rows * row.vectors), row.alone)
        << "after a stage, as at the start";
  }
}

}  // namespace
}  // namespace gridcount
