// The foreign-cell rule alone: each step against its definition written the plain way.
#include "gridcount/kernels/foreign.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/table.h"

namespace gridcount {
namespace {

bool Bit(const std::uint64_t* words, std::int32_t t) {
  return ((words[t / kBitsPerWord] >> (t % kBitsPerWord)) & 1) != 0;
}

struct ForeignMarker {
  const char* name;
  ForeignRowMarker mark;
};

// The markers that the kernels this CPU runs take, named after the first kernel whose row
// names each, and the portable one they are checked against.
std::vector<ForeignMarker> Markers() {
  std::vector<ForeignMarker> markers;
  for (const Kernel* kernel : AvailableKernels()) {
    const ForeignRowMarker mark = kernel->mark_foreign;
    bool known = mark == nullptr || mark == MarkForeignScalar;
    for (const ForeignMarker& m : markers) known = known || m.mark == mark;
    if (!known) markers.push_back({kernel->name, mark});
  }
  markers.push_back({"scalar", MarkForeignScalar});
  return markers;
}

// A Pattern of one row holding `values`.
ValueSet SetOf(const std::vector<std::uint8_t>& values) {
  return PatternValues(values.data(), static_cast<std::int32_t>(values.size()), 1);
}

std::vector<std::uint8_t> AllValuesBut(std::vector<std::uint8_t> left_out) {
  std::vector<std::uint8_t> values;
  for (int v = 0; v < kValueCount; ++v) {
    bool out = false;
    for (std::uint8_t l : left_out) out = out || l == v;
    if (!out) values.push_back(static_cast<std::uint8_t>(v));
  }
  return values;
}

TEST(PatternValues, HoldsExactlyThePatternsValues) {
  struct Row {
    const char* name;
    std::vector<std::uint8_t> values;
    std::int32_t size;
    std::uint8_t lowest[2];
  };
  const Row kRows[] = {
      {"one value", {222, 222, 222}, 1, {222, 222}},
      {"two values", {191, 190, 190}, 2, {190, 191}},
      {"0 and 255", {255, 0}, 2, {0, 255}},
      {"three values", {7, 128, 127}, 3, {7, 127}},
      {"all but 0", AllValuesBut({0}), 255, {1, 2}},
      {"all but 0x80", AllValuesBut({0x80}), 255, {0, 1}},
      {"all 256", AllValuesBut({}), 256, {0, 1}},
  };
  for (const Row& row : kRows) {
    const ValueSet set = SetOf(row.values);
    EXPECT_EQ(set.size, row.size) << row.name;
    EXPECT_EQ(set.values[0], row.lowest[0]) << row.name;
    EXPECT_EQ(set.values[1], row.lowest[1]) << row.name;
    for (int v = 0; v < kValueCount; ++v) {
      bool held = false;
      for (std::uint8_t u : row.values) held = held || u == v;
      EXPECT_EQ(Bit(set.bits, v), held) << row.name << ", value " << v;
      const bool by_nibbles = (set.by_low_nibble[v >> 7][v & 0x0F] >> ((v >> 4) & 7)) & 1;
      EXPECT_EQ(by_nibbles, held) << row.name << ", value " << v << " by nibbles";
    }
  }
}

// Every marker the CPU runs, on rows whose length ends anywhere in a vector and a word, with
// foreign values past the row's end that no bit may show.
TEST(ForeignRowMarker, MarksExactlyTheCellsOutsideTheSet) {
  // Named in the test report, so that a run on another system shows what it checked.
  std::string names;
  for (const ForeignMarker& marker : Markers()) {
    names += (names.empty() ? "" : " ") + std::string(marker.name);
  }
  RecordProperty("checked", names);
  const std::vector<std::vector<std::uint8_t>> kSets = {
      {222},
      {190, 191},
      {0, 255},
      {1, 2, 3},
      {0x7F, 0x80, 0x0F, 0xF0},
      AllValuesBut({0x80}),
      AllValuesBut({0, 255}),
  };
  constexpr std::int32_t kLengths[] = {1,  2,  15, 16,  17,  31,  32,   33,   63,
                                       64, 65, 95, 127, 128, 129, 1000, 1500, kImageSide};
  constexpr std::size_t kRoom = kImageSide + kGridSlack;
  std::mt19937 rng(18);
  std::vector<std::uint8_t> row(kRoom);
  std::uint64_t bits[kAnchorWords];
  for (const std::vector<std::uint8_t>& values : kSets) {
    const ValueSet set = SetOf(values);
    for (std::int32_t n : kLengths) {
      // Mostly held values, one cell in 8 drawn from all 256: rows with no foreign cell too.
      for (int draw = 0; draw < 4; ++draw) {
        for (std::size_t t = 0; t < kRoom; ++t) {
          const bool any_value = t >= static_cast<std::size_t>(n) || rng() % 8 == 0;
          row[t] = any_value && draw > 0 ? static_cast<std::uint8_t>(rng())
                                         : values[rng() % values.size()];
        }
        for (const ForeignMarker& marker : Markers()) {
          std::memset(bits, 0xA5, sizeof bits);
          const std::uint64_t any = marker.mark(row.data(), n, set, bits);
          std::uint64_t expected_any = 0;
          const std::int32_t words = (n + kBitsPerWord - 1) / kBitsPerWord;
          for (std::int32_t t = 0; t < words * kBitsPerWord; ++t) {
            const bool foreign = t < n && !Bit(set.bits, row[static_cast<std::size_t>(t)]);
            ASSERT_EQ(Bit(bits, t), foreign) << marker.name << ", " << values.size()
                                             << " values, length " << n << ", cell " << t;
            expected_any |= std::uint64_t{foreign} << (t % kBitsPerWord);
          }
          EXPECT_EQ(any != 0, expected_any != 0) << marker.name << ", length " << n;
          EXPECT_EQ(bits[words], 0xA5A5A5A5A5A5A5A5u) << marker.name << ": wrote past the row";
        }
      }
    }
  }
}

// Rows of single bits at word edges and random sparse rows, against the window's definition.
TEST(SlideAlongRow, EachBitIsTheOrOfItsWindow) {
  constexpr std::int32_t kWidths[] = {1, 2, 3, 7, 63, 64, 65, 100, 127, 128, 129, 150, 151};
  constexpr std::int32_t kWords[] = {1, 2, 24};
  std::mt19937 rng(7);
  for (std::int32_t words : kWords) {
    const std::int32_t size = words * kBitsPerWord;
    std::vector<std::vector<std::int32_t>> inputs = {
        {0}, {63}, {64}, {size - 1}, {size / 2, size / 2 + 1}};
    for (int draw = 0; draw < 8; ++draw) {
      inputs.emplace_back();
      for (std::int32_t t = 0; t < size; ++t) {
        if (rng() % 97 == 0) inputs.back().push_back(t);
      }
    }
    for (std::int32_t width : kWidths) {
      for (const std::vector<std::int32_t>& set_bits : inputs) {
        std::uint64_t row[kAnchorWords] = {};
        std::vector<bool> in(static_cast<std::size_t>(size));
        for (std::int32_t t : set_bits) {
          if (t < 0 || t >= size) continue;
          row[t / kBitsPerWord] |= std::uint64_t{1} << (t % kBitsPerWord);
          in[static_cast<std::size_t>(t)] = true;
        }
        SlideAlongRow(row, words, width);
        for (std::int32_t c = 0; c < size; ++c) {
          bool expected = false;
          for (std::int32_t x = c; x < c + width && x < size; ++x) {
            expected = expected || in[static_cast<std::size_t>(x)];
          }
          ASSERT_EQ(Bit(row, c), expected) << "width " << width << ", " << words << " words, "
                                           << set_bits.size() << " bits, bit " << c;
        }
      }
    }
  }
}

TEST(SlideDownRows, EachRowIsTheOrOfTheRowsBelowIt) {
  constexpr std::int32_t kHeights[] = {1, 2, 3, 5, 10, 64, 100, 150, 151};
  constexpr std::int32_t kCounts[] = {1, 2, 10, 151, 400};
  constexpr std::int32_t kWords = 2;
  auto storage = std::make_unique<std::uint64_t[][kAnchorWords]>(kImageSide);
  std::uint64_t(*rows)[kAnchorWords] = storage.get();
  std::vector<std::uint8_t> marked(kImageSide);
  std::mt19937 rng(11);
  for (std::int32_t count : kCounts) {
    for (std::int32_t height : kHeights) {
      std::vector<std::uint64_t> in(static_cast<std::size_t>(count) * kWords);
      for (std::uint64_t& word : in) {
        for (int b = 0; b < 3; ++b) word |= std::uint64_t{1} << (rng() % kBitsPerWord);
        if (rng() % 4 != 0) word = 0;  // mostly clear rows, so that windows differ
      }
      for (std::int32_t y = 0; y < count; ++y) {
        for (std::int32_t i = 0; i < kWords; ++i) rows[y][i] = in[std::size_t(y * kWords + i)];
        rows[y][kWords] = 0x5A;  // past `words`: no part of the slide
        marked[std::size_t(y)] = (rows[y][0] | rows[y][1]) != 0;
      }
      SlideDownRows(rows, marked.data(), count, kWords, height);
      for (std::int32_t y = 0; y < count; ++y) {
        for (std::int32_t i = 0; i < kWords; ++i) {
          std::uint64_t expected = 0;
          for (std::int32_t k = y; k < y + height && k < count; ++k) {
            expected |= in[std::size_t(k * kWords + i)];
          }
          ASSERT_EQ(rows[y][i], expected)
              << "height " << height << ", " << count << " rows, row " << y << ", word " << i;
        }
        EXPECT_EQ(marked[std::size_t(y)] != 0, (rows[y][0] | rows[y][1]) != 0)
            << "height " << height << ", " << count << " rows, row " << y;
        ASSERT_EQ(rows[y][kWords], 0x5Au) << "height " << height << ", row " << y;
      }
    }
  }
}

// FindForeignFailedAnchors against the definition: an anchor is decided exactly when its window
// holds a cell outside the Pattern's values, counted with a table of running sums. The
// foreign cells sit at a window's corners and edges, one cell outside them, and at the
// Image's right and bottom edges; everything outside the case holds a foreign value, which
// no bit may show.
TEST(FindForeignFailedAnchors, DecidesExactlyTheWindowsWithAForeignCell) {
  struct Case {
    const char* name;
    CaseShape shape;  // w1, h1, w2, h2
    std::vector<std::uint8_t> values;
    // Foreign cells (row, column), from 1.
    std::vector<std::pair<std::int32_t, std::int32_t>> marks;
  };
  const std::vector<std::uint8_t> two = {4, 9};
  const Case kCases[] = {
      {"1x1", {1, 1, 200, 30}, two, {{1, 1}, {30, 200}, {15, 64}, {15, 65}}},
      {"1xW", {70, 1, 300, 12}, two, {{5, 70}, {5, 71}, {6, 1}, {12, 300}, {9, 128}}},
      {"Hx1", {1, 70, 130, 200}, {4}, {{70, 5}, {71, 5}, {1, 64}, {200, 130}, {140, 65}}},
      {"corners and edges of one window",
       {10, 6, 100, 40},
       two,
       {{20, 30}, {25, 39}, {30, 60}, {35, 69}, {22, 50}, {10, 80}}},
      {"one cell outside a window", {10, 6, 100, 40}, {4}, {{19, 29}, {26, 40}}},
      {"151x151 at the Image's edges",
       {151, 151, kImageSide, kImageSide},
       two,
       {{kImageSide, kImageSide}, {1, kImageSide}, {kImageSide, 1}, {700, 1351}, {1351, 700}}},
      {"151x151, none foreign", {151, 151, 400, 300}, two, {}},
      {"all 256 values", {128, 2, 300, 10}, AllValuesBut({}), {}},
      {"all but one value", {127, 3, 1400, 20}, AllValuesBut({77}), {{3, 1400}, {20, 700}}},
  };
  auto grids = std::make_unique<Grids>();
  auto decided = std::make_unique<ForeignFailedAnchors>();
  std::mt19937 rng(3);
  for (const Case& test : kCases) {
    const CaseShape& s = test.shape;
    // Everything foreign first; then the case's extent from its values, and its marks.
    const std::uint8_t foreign = static_cast<std::uint8_t>(
        test.values.size() == kValueCount ? 0 : AllValuesBut(test.values).front());
    std::memset(grids->pattern, foreign, sizeof grids->pattern);
    std::memset(grids->image, foreign, sizeof grids->image);
    std::size_t next = 0;
    for (std::int32_t i = 1; i <= s.h1; ++i) {
      for (std::int32_t j = 1; j <= s.w1; ++j) {
        grids->pattern[PatternIndex(i, j)] = test.values[next++ % test.values.size()];
      }
    }
    const ValueSet set = PatternValues(grids->pattern, s.w1, s.h1);
    std::vector<std::uint8_t> held;
    for (int v = 0; v < kValueCount; ++v) {
      if (Bit(set.bits, v)) held.push_back(static_cast<std::uint8_t>(v));
    }
    for (std::int32_t r = 1; r <= s.h2; ++r) {
      for (std::int32_t c = 1; c <= s.w2; ++c) {
        grids->image[ImageIndex(r, c)] = held[rng() % held.size()];
      }
    }
    for (const auto& [r, c] : test.marks) grids->image[ImageIndex(r, c)] = foreign;

    // sums[r][c]: the foreign cells in rows 1..r, columns 1..c.
    std::vector<std::vector<std::int32_t>> sums(static_cast<std::size_t>(s.h2 + 1),
                                                std::vector<std::int32_t>(std::size_t(s.w2 + 1)));
    bool any_foreign = false;
    for (std::int32_t r = 1; r <= s.h2; ++r) {
      for (std::int32_t c = 1; c <= s.w2; ++c) {
        const bool is_foreign = !Bit(set.bits, grids->image[ImageIndex(r, c)]);
        any_foreign = any_foreign || is_foreign;
        sums[std::size_t(r)][std::size_t(c)] =
            is_foreign + sums[std::size_t(r - 1)][std::size_t(c)] +
            sums[std::size_t(r)][std::size_t(c - 1)] - sums[std::size_t(r - 1)][std::size_t(c - 1)];
      }
    }
    for (const ForeignMarker& marker : Markers()) {
      std::memset(decided.get(), 0x5A, sizeof *decided);  // as an earlier case might leave it
      const bool found = FindForeignFailedAnchors(*grids, s, marker.mark, *decided);
      ASSERT_EQ(found, any_foreign) << test.name << ", marker " << marker.name;
      if (!found) continue;
      std::int32_t wrong = 0;
      std::string first_wrong;
      for (std::int32_t r = 1; r <= s.h2 - s.h1 + 1; ++r) {
        for (std::int32_t c = 1; c <= s.w2 - s.w1 + 1; ++c) {
          const auto y = std::size_t(r + s.h1 - 1), x = std::size_t(c + s.w1 - 1);
          const std::int32_t in_window = sums[y][x] - sums[std::size_t(r - 1)][x] -
                                         sums[y][std::size_t(c - 1)] +
                                         sums[std::size_t(r - 1)][std::size_t(c - 1)];
          if (Bit(decided->rows[r - 1], c - 1) != (in_window > 0)) {
            if (wrong++ == 0) first_wrong = std::to_string(r) + ", " + std::to_string(c);
          }
        }
      }
      EXPECT_EQ(wrong, 0) << test.name << ", marker " << marker.name << ": first at anchor ("
                          << first_wrong << ")";
    }
  }
}

}  // namespace
}  // namespace gridcount
