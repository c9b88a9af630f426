// Every kernel this CPU can run, and the 64-lane test kernel, counts as the scalar reference
// does: on a few cases counted by hand, on seeded random cases and on grids made for the
// blocked kernels' probes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gridcount/count_case.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/scalar.h"
#include "gridcount/kernels/table.h"
#include "tests/kernels/test_kernel_lanes64.h"
#include "tests/support/test_util.h"

namespace gridcount {
namespace {

// How a test counts a case: with one kernel, or with the production choice.
struct Counter {
  std::string name;
  const Kernel* kernel;  // null: the kernel ChooseKernel gives the case
  // The prepared is left as the cases before left it, with no anchor decided, instead of
  // being prepared for the case: no count may depend on what the probe policy learnt, and
  // the blocks' stages and probes must decide every anchor, wherever the rule would have.
  bool left_over;
  // A bit counter's case counted by bits wherever its rows fit, whatever the sample says.
  bool forced_to_bits = false;
  // The foreign-cell rule left out (no anchor decided before the count): every anchor then
  // meets each of its cells, by the bit counter's ANDs and its finishing byte compares.
  bool without_foreign_rule = false;
};

// Whether the kernel is a bit counter, which chooses between bits and its folder's bytes.
bool CountsByBits(const Kernel& kernel) {
  return std::string(kernel.name).find("-bits") != std::string::npos;
}

// The prepared that counters share, as a run does.
PreparedCase& Prepared() {
  static const auto prepared = std::make_unique<PreparedCase>();
  return *prepared;
}

// The bands the counting step hands a kernel: rows 1..9, 10..19, and so on.
std::vector<AnchorRows> StepBands(const CaseShape& shape) {
  std::vector<AnchorRows> bands;
  const std::int32_t last = shape.h2 - shape.h1 + 1;
  for (AnchorRows band = BandFrom(1, last); band.first <= last;
       band = BandFrom(band.last + 1, last)) {
    bands.push_back(band);
  }
  return bands;
}

// The case's `bands`, in turn, counted as `counter` says.
std::int32_t CountBands(const Counter& counter, const Grids& grids, const CaseShape& shape,
                        const std::vector<AnchorRows>& bands) {
  static const auto left_over = std::make_unique<PreparedCase>();
  const Kernel& kernel = counter.kernel != nullptr ? *counter.kernel : ChooseKernel(shape);
  PreparedCase& prepared = counter.left_over ? *left_over : Prepared();
  if (!counter.left_over) PrepareCase(kernel, grids, shape, prepared);
  if (counter.forced_to_bits) prepared.bit_rows.policy = BitsPolicy(BitsPolicy::kAlwaysBits);
  if (counter.without_foreign_rule) prepared.any_foreign_failed = false;
  std::int32_t count = 0;
  for (const AnchorRows& band : bands) count += kernel.count_rows(grids, shape, band, prepared);
  return count;
}

// Every fitting anchor row of the case, in the counting step's bands.
std::int32_t CountAllRows(const Counter& counter, const Grids& grids, const CaseShape& shape) {
  return CountBands(counter, grids, shape, StepBands(shape));
}

const Counter kScalar = {"scalar", &kScalarKernel, false};

// The kernels under test, the production choice and the test kernel with a left-over prepared.
std::vector<Counter> Counters() {
  static const std::vector<Kernel> kernels = KernelsUnderTest();
  std::vector<Counter> counters;
  for (const Kernel& kernel : kernels) counters.push_back({kernel.name, &kernel, false});
  for (const Kernel& kernel : kernels) {
    if (CountsByBits(kernel)) {
      counters.push_back({std::string(kernel.name) + ", forced to bits", &kernel, false, true});
    }
    // A bit counter without a marker (words-bits) finds the foreign cells itself.
    if (CountsByBits(kernel) && kernel.mark_foreign != nullptr) {
      counters.push_back({std::string(kernel.name) + ", forced to bits, no foreign-cell rule",
                          &kernel, false, true, true});
    }
  }
  counters.push_back({"chosen", nullptr, false});
  counters.push_back({"lanes64-blocks, left-over prepared", &kLanes64Kernel, true});
  return counters;
}

// Grid rows are written as digit strings; every cell outside them, slack included, holds
// `outside`.
struct HandCase {
  const char* name;
  std::vector<std::string> pattern;
  std::vector<std::string> image;
  std::uint8_t outside;
  std::int32_t count;  // over all anchor rows
};

CaseShape Put(const HandCase& hand, Grids& grids) {
  std::memset(grids.pattern, hand.outside, sizeof grids.pattern);
  std::memset(grids.image, hand.outside, sizeof grids.image);
  auto put_rows = [](const std::vector<std::string>& rows, std::uint8_t* cells, std::size_t side) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t j = 0; j < rows[i].size(); ++j) {
        cells[i * side + j] = static_cast<std::uint8_t>(rows[i][j] - '0');
      }
    }
  };
  put_rows(hand.pattern, grids.pattern, kPatternSide);
  put_rows(hand.image, grids.image, kImageSide);
  return {static_cast<std::int32_t>(hand.pattern[0].size()),
          static_cast<std::int32_t>(hand.pattern.size()),
          static_cast<std::int32_t>(hand.image[0].size()),
          static_cast<std::int32_t>(hand.image.size())};
}

TEST(Kernels, HandCountedCases) {
  const std::string ones(kImageSide, '1');
  std::string ones_zero_at_1000 = ones;
  ones_zero_at_1000[999] = '0';
  std::string sevens_at_block_edges(kImageSide, '0');
  for (std::size_t column : {1u, 32u, 33u, 1501u}) sevens_at_block_edges[column - 1] = '7';
  const std::vector<std::string> threes(kPatternSide, std::string(kPatternSide, '3'));
  std::vector<std::string> threes_last_differs = threes;
  threes_last_differs.back().back() = '4';
  const std::vector<std::string> ones_40x40(40, std::string(40, '1'));

  const HandCase kCases[] = {
      {"1x1 equal", {"5"}, {"5"}, 0, 1},
      {"1x1 different", {"5"}, {"4"}, 5, 0},
      {"1 1 in a row of 1501 ones", {"11"}, {ones}, 0, 1500},
      {"2x2 twice in 4x3", {"12", "21"}, {"122", "121", "212", "121"}, 0, 2},
      // Anchors 968..1000 cover column 1000; 1469 anchors in all.
      {"1x33 ones, a 0 at column 1000", {std::string(33, '1')}, {ones_zero_at_1000}, 0, 1436},
      {"7 at columns 1, 32, 33, 1501, 7s outside", {"7"}, {sevens_at_block_edges}, 7, 4},
      {"1 1 in 40 ones, 1s outside", {"11"}, {std::string(40, '1')}, 1, 39},
      {"40x40 ones in 40x100 ones, 1s outside", ones_40x40,
       std::vector<std::string>(40, std::string(100, '1')), 1, 61},
      {"151x151 equal, 3s outside", threes, threes, 3, 1},
      {"151x151, last cell differs", threes, threes_last_differs, 3, 0},
  };
  auto grids = std::make_unique<Grids>();
  for (const HandCase& hand : kCases) {
    const CaseShape shape = Put(hand, *grids);
    for (const Counter& counter : Counters()) {
      EXPECT_EQ(CountAllRows(counter, *grids, shape), hand.count)
          << hand.name << ", kernel " << counter.name;
    }
  }
}

// Pattern widths below, at and above each vector width and its multiples up to the storage's;
// anchors per row below, at and above each vector width and each block's width (the blocked
// kernels take 48 (NEON), 64 (AVX2) or 256 (AVX-512) anchor columns at a time) and twice it,
// leaving partial blocks at the right.
constexpr std::int32_t kWidths[] = {1,  2,  3,  15,  16,  17,  31,  32, 33,
                                    63, 64, 65, 127, 128, 129, 130, 151};
constexpr std::int32_t kAnchorCounts[] = {1,   2,   3,   15,  16,  17,  31,  32, 33,  47,
                                          48,  49,  63,  64,  65,  95,  96,  97, 127, 128,
                                          129, 255, 256, 257, 319, 320, 321, 513};
// Anchor rows per band: below, at and above the blocked kernels' 5 rows and CountCase's 10,
// leaving partial blocks at the bottom.
constexpr std::int32_t kMaxBandRows = 12;
// Cell values, the first also filling everything outside the case on the first pass. With
// one value every anchor matches, and so would any anchor a kernel wrongly took from beyond
// the extent.
constexpr std::uint8_t kValues[] = {0xFF, 0x00, 0x80};
constexpr std::uint8_t kOtherOutside = 0x5A;
// Caps the cells a single-value case compares over all its bands.
constexpr std::int64_t kMaxFullMatchCells = 8'000'000;

struct RandomCase {
  CaseShape shape;
  int alphabet;
  int marks;                      // Image cells of kValues[1] in a grid of one value
  std::vector<AnchorRows> bands;  // the anchor rows checked, band by band

  std::string Describe(std::uint32_t seed) const {
    return "seed " + std::to_string(seed) + ": " + std::to_string(shape.h1) + "x" +
           std::to_string(shape.w1) + " Pattern in " + std::to_string(shape.h2) + "x" +
           std::to_string(shape.w2) + " Image, " + std::to_string(alphabet) + " values, " +
           std::to_string(marks) + " marks";
  }
};

std::int32_t Below(std::mt19937& rng, std::int32_t n) {  // uniform in 0..n-1
  return static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(n));
}

template <typename T, std::size_t N>
T Pick(std::mt19937& rng, const T (&choices)[N]) {
  return choices[rng() % N];
}

std::int32_t PickRow(std::mt19937& rng, const std::vector<AnchorRows>& bands) {
  const AnchorRows& band = bands[rng() % bands.size()];
  return band.first + Below(rng, band.last - band.first + 1);
}

RandomCase MakeRandomCase(std::uint32_t seed, std::mt19937& rng, Grids& grids) {
  RandomCase rc;
  CaseShape& s = rc.shape;
  s.w1 = kWidths[seed % std::size(kWidths)];
  const std::int32_t heights[] = {
      1, 2, 3, 1 + Below(rng, 16), 1 + Below(rng, kPatternSide), kPatternSide};
  s.h1 = Pick(rng, heights);
  // Mostly a band or two at the top; sometimes the Image's full height, with bands at the top,
  // in the middle and at the bottom, to reach the storage's end.
  const std::int32_t anchor_rows =
      Below(rng, 4) == 0 ? kImageSide - s.h1 + 1 : 1 + Below(rng, 2 * kMaxBandRows);
  std::int32_t band_rows = 0;
  auto add_band = [&](std::int32_t first, std::int32_t last) {
    rc.bands.push_back({first, last});
    band_rows += last - first + 1;
  };
  if (anchor_rows <= kMaxBandRows) {
    add_band(1, anchor_rows);
  } else if (anchor_rows <= 2 * kMaxBandRows) {
    const std::int32_t split = 1 + Below(rng, anchor_rows - 1);
    add_band(1, split);
    add_band(split + 1, anchor_rows);
  } else {
    auto rows = [&] { return 1 + Below(rng, kMaxBandRows); };
    add_band(1, rows());
    const std::int32_t middle = kMaxBandRows + 1 + Below(rng, anchor_rows - 3 * kMaxBandRows);
    add_band(middle, middle + rows() - 1);
    add_band(anchor_rows - rows() + 1, anchor_rows);
  }
  s.h2 = s.h1 + anchor_rows - 1;

  const std::int32_t full_width = kImageSide - s.w1 + 1;
  const std::int32_t anchor_choices[] = {Pick(rng, kAnchorCounts), 1 + Below(rng, full_width),
                                         full_width};
  std::int32_t anchors = std::min(Pick(rng, anchor_choices), full_width);
  rc.alphabet = 1 + Below(rng, 3);
  // A grid of one value with a few marks leaves runs of matching anchors broken by runs of
  // failing ones, starting and ending anywhere within the blocks of anchors a kernel handles
  // together, and at any row.
  rc.marks = rc.alphabet == 1 ? Below(rng, 6) : 0;
  if (rc.alphabet == 1) {
    const std::int64_t cells_per_anchor = std::int64_t{s.h1} * s.w1 * band_rows;
    if (anchors * cells_per_anchor > kMaxFullMatchCells) {
      anchors = static_cast<std::int32_t>(
          std::max<std::int64_t>(1, kMaxFullMatchCells / cells_per_anchor));
    }
  }
  s.w2 = s.w1 + anchors - 1;

  std::memset(grids.pattern, kValues[0], sizeof grids.pattern);
  std::memset(grids.image, kValues[0], sizeof grids.image);
  auto value = [&] { return kValues[Below(rng, rc.alphabet)]; };
  for (std::int32_t i = 1; i <= s.h1; ++i) {
    for (std::int32_t j = 1; j <= s.w1; ++j) grids.pattern[PatternIndex(i, j)] = value();
  }
  // Only the Image rows under a checked anchor row matter.
  for (const AnchorRows& band : rc.bands) {
    for (std::int32_t i = band.first; i < band.last + s.h1; ++i) {
      for (std::int32_t j = 1; j <= s.w2; ++j) grids.image[ImageIndex(i, j)] = value();
    }
  }
  for (int m = 0; m < rc.marks; ++m) {
    const std::int32_t r = PickRow(rng, rc.bands);
    grids.image[ImageIndex(r + Below(rng, s.h1), 1 + Below(rng, s.w2))] = kValues[1];
  }
  // Full occurrences, at the row's first and last anchors as often as elsewhere; half of them
  // then spoilt in one cell, often the last one compared. In a grid of several values they
  // are the few anchors that a blocked kernel finishes one by one.
  const std::int32_t plants = Below(rng, 6);
  for (std::int32_t p = 0; p < plants; ++p) {
    const std::int32_t r = PickRow(rng, rc.bands);
    const std::int32_t columns[] = {1, anchors, 1 + Below(rng, anchors)};
    const std::int32_t c = Pick(rng, columns);
    for (std::int32_t i = 1; i <= s.h1; ++i) {
      for (std::int32_t j = 1; j <= s.w1; ++j) {
        grids.image[ImageIndex(r + i - 1, c + j - 1)] = grids.pattern[PatternIndex(i, j)];
      }
    }
    if (Below(rng, 2) == 0) {
      const bool last = Below(rng, 2) == 0;
      const std::int32_t i = last ? s.h1 : 1 + Below(rng, s.h1);
      const std::int32_t j = last ? s.w1 : 1 + Below(rng, s.w1);
      std::uint8_t& cell = grids.image[ImageIndex(r + i - 1, c + j - 1)];
      cell = cell == kValues[0] ? kValues[1] : kValues[0];
    }
  }
  return rc;
}

// Gives every cell outside the case, slack included, the value `outside`.
void RepaintOutside(const CaseShape& s, std::uint8_t outside, Grids& grids) {
  for (std::int32_t i = 1; i <= kPatternSide; ++i) {
    const std::int32_t from = i <= s.h1 ? s.w1 + 1 : 1;
    std::memset(grids.pattern + PatternIndex(i, from), outside,
                static_cast<std::size_t>(kPatternSide - from + 1));
  }
  std::memset(grids.pattern + PatternIndex(kPatternSide, kPatternSide) + 1, outside, kGridSlack);
  for (std::int32_t i = 1; i <= kImageSide; ++i) {
    const std::int32_t from = i <= s.h2 ? s.w2 + 1 : 1;
    std::memset(grids.image + ImageIndex(i, from), outside,
                static_cast<std::size_t>(kImageSide - from + 1));
  }
  std::memset(grids.image + ImageIndex(kImageSide, kImageSide) + 1, outside, kGridSlack);
}

// "name:N ..." for each kernel under test, N as `of` gives it, those that give -1 left out.
std::string Tallied(const std::vector<Kernel>& kernels, const std::vector<std::int64_t>& of) {
  std::string text;
  for (std::size_t k = 0; k < kernels.size(); ++k) {
    if (of[k] < 0) continue;
    text += (text.empty() ? "" : " ") + std::string(kernels[k].name) + ":" + std::to_string(of[k]);
  }
  return text;
}

// Every kernel the CPU runs, each called directly, and the production choice. Marks in a grid
// of one value, and values that a small Pattern leaves out, are foreign cells: the blocked
// kernels start from the anchors they decide.
TEST(Kernels, MatchScalarOnRandomCases) {
  constexpr std::uint32_t kCases = 1400;
  auto grids = std::make_unique<Grids>();
  const std::vector<Counter> counters = Counters();
  // The first counters are the kernels under test, in their order.
  const std::vector<Kernel> kernels = KernelsUnderTest();
  // For each kernel under test, the cases on which it counted as the reference did, and the
  // vector compares and bit ANDs it made on them where it counts them (TakeCompares,
  // TakeBitAnds), else -1.
  std::vector<std::int64_t> agreed(kernels.size(), 0), compares(kernels.size(), -1);
  std::vector<std::int64_t> ands(kernels.size(), -1);
  for (const Kernel& kernel : kernels) {
    TakeCompares(kernel);
    TakeBitAnds(kernel);
  }
  for (std::uint32_t seed = 1; seed <= kCases; ++seed) {
    std::mt19937 rng(seed);
    const RandomCase rc = MakeRandomCase(seed, rng, *grids);
    const std::int32_t expected = CountBands(kScalar, *grids, rc.shape, rc.bands);
    std::string rows;
    for (const AnchorRows& band : rc.bands) {
      rows += " " + std::to_string(band.first) + ".." + std::to_string(band.last);
    }
    // The second pass changes only cells outside the case: no count, the reference's
    // included, may move. Each kernel takes all the case's bands in one call, as a case does.
    for (std::uint8_t outside : {kValues[0], kOtherOutside}) {
      RepaintOutside(rc.shape, outside, *grids);
      for (std::size_t c = 0; c < counters.size(); ++c) {
        const Counter& counter = counters[c];
        ASSERT_EQ(CountBands(counter, *grids, rc.shape, rc.bands), expected)
            << rc.Describe(seed) << ", anchor rows" << rows << ", outside " << int{outside}
            << ", kernel " << counter.name;
        const Kernel& kernel = counter.kernel != nullptr ? *counter.kernel : ChooseKernel(rc.shape);
        const std::int64_t made = TakeCompares(kernel);
        const std::int64_t anded = TakeBitAnds(kernel);
        if (c >= kernels.size()) continue;
        if (made >= 0) compares[c] = std::max<std::int64_t>(compares[c], 0) + made;
        if (anded >= 0) ands[c] = std::max<std::int64_t>(ands[c], 0) + anded;
        // A case is one compared once both its passes agreed.
        if (outside == kOtherOutside) ++agreed[c];
      }
    }
  }
  // Named in the test report and the stages' facts, so that a run on another system shows what
  // it compared with the reference there, on how many cases.
  testutil::RecordFact("checked", Tallied(kernels, agreed));
  testutil::RecordFact("vector_work", Tallied(kernels, compares));
  testutil::RecordFact("bits_work", Tallied(kernels, ands));
}

// Grids where the blocked counters' probes (the Image rows where earlier blocks failed) are
// always right, always wrong, or find nothing to end, with blocks cut short at the right and
// at the bottom. Every kernel, its probe policy carried through the case's bands, must count
// as the reference does; and so must the test kernel with the prepared other cases left. The
// marks are foreign: the blocked kernels probe only the anchors they leave undecided, the
// test kernel with the left-over prepared every anchor.
TEST(Kernels, ProbingShapes) {
  // Rows cycle through three values in the Pattern and the Image alike, so that only every
  // third anchor row can match and a probe that takes the wrong Pattern row fails.
  auto ground = [](std::int32_t row) { return static_cast<std::uint8_t>(1 + row % 3); };
  constexpr std::uint8_t kMark = 9;
  struct Shape {
    const char* name;
    CaseShape shape;
    // Whether Image cell (r, c), from 1, holds kMark instead of its row's value.
    bool (*mark)(std::int32_t r, std::int32_t c);
  };
  const Shape kShapes[] = {
      // Every anchor over row 60 fails there; the others match on every third row.
      {"a marked row", {70, 40, 317, 133}, [](std::int32_t r, std::int32_t) { return r == 60; }},
      // Neighbouring anchors fail at different rows: a mark every 9 columns, each in another
      // row.
      {"marks at scattered rows",
       {70, 40, 317, 133},
       [](std::int32_t r, std::int32_t c) { return c % 9 == 0 && r == 1 + (c * 37) % 131; }},
      // Nothing but the rows' values: every third anchor row matches whole.
      {"no marks", {70, 40, 317, 133}, [](std::int32_t, std::int32_t) { return false; }},
      // Rows of marks every 7 rows, in two of three columns, under a tall narrow Pattern.
      {"marked rows with gaps",
       {33, 121, 500, 300},
       [](std::int32_t r, std::int32_t c) { return r % 7 == 0 && c % 3 != 0; }},
      // A Pattern shorter than a block, whose probes lie under no block's every anchor row.
      {"a Pattern of two rows",
       {40, 2, 300, 97},
       [](std::int32_t r, std::int32_t c) { return (r * 5 + c) % 11 == 0; }},
  };
  auto grids = std::make_unique<Grids>();
  for (std::int32_t i = 1; i <= kPatternSide; ++i) {
    std::memset(grids->pattern + PatternIndex(i, 1), ground(i), kPatternSide);
  }
  for (const Shape& shape : kShapes) {
    const CaseShape& s = shape.shape;
    for (std::int32_t r = 1; r <= kImageSide; ++r) {
      for (std::int32_t c = 1; c <= kImageSide; ++c) {
        grids->image[ImageIndex(r, c)] = shape.mark(r, c) ? kMark : ground(r);
      }
    }
    const std::int32_t expected = CountAllRows(kScalar, *grids, s);
    for (const Counter& counter : Counters()) {
      EXPECT_EQ(CountAllRows(counter, *grids, s), expected)
          << shape.name << ", kernel " << counter.name;
    }
  }
}

// Every kernel counts as the reference does where foreign cells decide anchors. The Pattern
// holds one value (every anchor matches but those a mark decides), two (half of them match)
// or all 256 (no cell is foreign: the rule is skipped); the marks sit at a window's corners
// and edges and one cell outside it, at the rows where bands and blocks end and the columns
// where blocks and words end, and at the Image's right and bottom edges. Everything outside
// the case holds the marks' value.
TEST(Kernels, AnchorsDecidedByForeignCells) {
  using Cells = std::vector<std::pair<std::int32_t, std::int32_t>>;
  // The corners and edge middles of anchor (r, c)'s window, or the cells just outside them.
  auto window = [](std::int32_t r, std::int32_t c, std::int32_t w1, std::int32_t h1) {
    const std::int32_t bottom = r + h1 - 1, right = c + w1 - 1;
    const std::int32_t mid_row = r + h1 / 2, mid_column = c + w1 / 2;
    return Cells{{r, c},          {r, right},           {bottom, c},  {bottom, right},
                 {r, mid_column}, {bottom, mid_column}, {mid_row, c}, {mid_row, right}};
  };
  auto outside = [](std::int32_t r, std::int32_t c, std::int32_t w1, std::int32_t h1) {
    return Cells{{r - 1, c}, {r, c - 1}, {r + h1, c + w1 - 1}, {r + h1 - 1, c + w1}};
  };
  const Cells kEnds = {{9, 63},   {10, 64}, {11, 65}, {5, 127},  {6, 128},  {19, 256},
                       {20, 257}, {21, 48}, {4, 49},  {15, 192}, {16, 320}, {1, 1}};
  // Columns 961..1000 of rows 1..7: in a row of 1000 anchors, the last vector of the last
  // block of every kernel (partly filled in each), and with it the last lanes of the vector
  // before it.
  Cells last_columns;
  for (std::int32_t r = 1; r <= 7; ++r) {
    for (std::int32_t c = 961; c <= 1000; ++c) last_columns.push_back({r, c});
  }
  // Marks in every Image row at the columns `every` apart from `first` on: anchors undecided
  // only in runs between them, where the blocked kernels start their vectors.
  auto marked_columns = [](std::int32_t first, std::int32_t every, const CaseShape& s) {
    Cells marks;
    for (std::int32_t r = 1; r <= s.h2; ++r) {
      for (std::int32_t c = first; c <= s.w2; c += every) marks.push_back({r, c});
    }
    return marks;
  };
  struct Row {
    const char* name;
    CaseShape shape;  // w1, h1, w2, h2
    Cells marks;
  };
  const Row kRows[] = {
      {"1x1, band and block ends", {1, 1, 600, 23}, kEnds},
      {"1x1, the Image's right and bottom edges",
       {1, 1, kImageSide, 12},
       {{12, kImageSide}, {1, kImageSide}, {12, 1}}},
      {"1x1, the last vectors decided", {1, 1, 1000, 7}, last_columns},
      {"1xW, a window", {70, 1, 700, 25}, window(10, 200, 70, 1)},
      {"1xW, outside a window", {70, 1, 700, 25}, outside(10, 200, 70, 1)},
      {"Hx1, a window", {1, 70, 400, 200}, window(40, 100, 1, 70)},
      {"Hx1, outside a window", {1, 70, 400, 200}, outside(40, 100, 1, 70)},
      {"10x6, a window", {10, 6, 300, 60}, window(20, 100, 10, 6)},
      {"10x6, outside a window", {10, 6, 300, 60}, outside(20, 100, 10, 6)},
      {"33x4, band and block ends", {33, 4, 500, 40}, kEnds},
      {"64x5, the Image's right and bottom edges",
       {64, 5, kImageSide, 31},
       {{31, kImageSide}, {1, kImageSide}, {31, 1}, {16, 1438}, {27, 1437}}},
      {"151x151, a window and the Image's edges",
       {151, 151, 420, 190},
       {{20, 60}, {20, 210}, {170, 60}, {190, 420}, {1, 420}, {190, 1}}},
      {"151x151, outside a window", {151, 151, 420, 190}, outside(20, 100, 151, 151)},
      {"1x1, runs of 5 between marked columns",
       {1, 1, 700, 17},
       marked_columns(6, 6, {1, 1, 700, 17})},
      {"20x3, runs of 7 between marked columns",
       {20, 3, 900, 30},
       marked_columns(5, 27, {20, 3, 900, 30})},
      {"3x2, runs of 60 between marked columns",
       {3, 2, 1200, 12},
       marked_columns(40, 63, {3, 2, 1200, 12})},
  };
  enum Values { kOne, kTwo, kAll };
  constexpr std::uint8_t kMarkValue = 200;
  // Cell (i, j) of the Pattern, and of the Image, from 1: anchors match where the Image repeats
  // the Pattern's grid.
  auto value = [](Values values, std::int32_t i, std::int32_t j, std::int32_t w1) {
    switch (values) {
      case kOne:
        return std::uint8_t{7};
      case kTwo:
        return static_cast<std::uint8_t>((i + j) % 2 == 0 ? 7 : 9);
      case kAll:
        break;
    }
    return static_cast<std::uint8_t>(((i - 1) * w1 + j - 1) % 256);
  };
  auto grids = std::make_unique<Grids>();
  for (const Row& row : kRows) {
    const CaseShape& s = row.shape;
    for (Values values : {kOne, kTwo, kAll}) {
      const std::int32_t cells = s.w1 * s.h1;
      if ((values == kTwo && cells < 2) || (values == kAll && cells < 256)) continue;
      const std::string name = std::string(row.name) + ", " +
                               (values == kOne   ? "one value"
                                : values == kTwo ? "two"
                                                 : "all 256");
      std::memset(grids->pattern, kMarkValue, sizeof grids->pattern);
      std::memset(grids->image, kMarkValue, sizeof grids->image);
      for (std::int32_t i = 1; i <= s.h1; ++i) {
        for (std::int32_t j = 1; j <= s.w1; ++j) {
          grids->pattern[PatternIndex(i, j)] = value(values, i, j, s.w1);
        }
      }
      for (std::int32_t r = 1; r <= s.h2; ++r) {
        for (std::int32_t c = 1; c <= s.w2; ++c) {
          grids->image[ImageIndex(r, c)] = value(values, r, c, s.w1);
        }
      }
      for (const auto& [r, c] : row.marks) grids->image[ImageIndex(r, c)] = kMarkValue;

      // The marks are foreign unless the Pattern holds every value.
      PrepareCase(kLanes64Kernel, *grids, s, Prepared());
      ASSERT_EQ(Prepared().any_foreign_failed, values != kAll) << name;
      const std::int32_t expected = CountAllRows(kScalar, *grids, s);
      for (const Counter& counter : Counters()) {
        EXPECT_EQ(CountAllRows(counter, *grids, s), expected)
            << name << ", kernel " << counter.name;
      }
    }
  }
}

// Near misses that the counters finish one by one: an Image of foreign cells (200) but for
// copies of a Pattern of one value (7) or two (7 and 9), each with one cell turned from 7 to 9
// or back at a corner of the window, at its middle or at the first cell of a finishing
// compare's second 32 or 64 bytes, and one whole copy. The copies' anchors are the only live
// ones, so they are finished by byte compares of their rows; only the whole copies count. With
// one value the turned cell is foreign: only the counters without the foreign-cell rule meet it
// by their ANDs or their finishing compares.
TEST(Kernels, NearMissesFinishedOneByOne) {
  constexpr std::uint8_t kMarkValue = 200;
  const std::int32_t kWidths1[] = {1, 2, 31, 32, 33, 63, 64, 65, 100, 151};
  const std::int32_t kHeights1[] = {1, 3, 20};
  auto grids = std::make_unique<Grids>();
  for (const bool two : {false, true}) {
    auto value = [two](std::int32_t i, std::int32_t j) {
      return static_cast<std::uint8_t>(two && (i + j) % 2 != 0 ? 9 : 7);
    };
    for (const std::int32_t w1 : kWidths1) {
      for (const std::int32_t h1 : kHeights1) {
        if (two && w1 * h1 < 2) continue;
        // The cell each copy changes, from 0 (none for the whole copy, at the end).
        std::vector<std::pair<std::int32_t, std::int32_t>> changed = {
            {0, 0}, {0, w1 - 1}, {h1 - 1, 0}, {h1 - 1, w1 - 1}, {h1 / 2, w1 / 2}};
        for (const std::int32_t j : {32, 64}) {
          if (j < w1) changed.push_back({h1 - 1, j});
        }
        const std::int32_t copies = static_cast<std::int32_t>(changed.size()) + 1;
        const std::int32_t w2 = std::min<std::int32_t>(kImageSide, copies * (w1 + 1));
        const CaseShape s = {w1, h1, w2, h1 + 6};
        std::memset(grids->pattern, kMarkValue, sizeof grids->pattern);
        std::memset(grids->image, kMarkValue, sizeof grids->image);
        for (std::int32_t i = 0; i < h1; ++i) {
          for (std::int32_t j = 0; j < w1; ++j)
            grids->pattern[PatternIndex(i + 1, j + 1)] = value(i, j);
        }
        // Copy k at anchor column k (w1 + 1) + 1, on anchor row 2 or, every other copy, 7.
        for (std::int32_t k = 0; k < copies && (k + 1) * (w1 + 1) <= kImageSide + 1; ++k) {
          const std::int32_t r = k % 2 == 0 ? 2 : 7, c = k * (w1 + 1) + 1;
          for (std::int32_t i = 0; i < h1; ++i) {
            for (std::int32_t j = 0; j < w1; ++j) {
              const bool turned =
                  k < copies - 1 && changed[static_cast<std::size_t>(k)] == std::make_pair(i, j);
              grids->image[ImageIndex(r + i, c + j)] = value(i, j) ^ (turned ? 7 ^ 9 : 0);
            }
          }
        }
        const std::string name =
            std::to_string(h1) + "x" + std::to_string(w1) + (two ? ", two values" : ", one value");
        const std::int32_t expected = CountAllRows(kScalar, *grids, s);
        ASSERT_GE(expected, 1) << name;
        for (const Counter& counter : Counters()) {
          EXPECT_EQ(CountAllRows(counter, *grids, s), expected)
              << name << ", kernel " << counter.name;
        }
      }
    }
  }
}

// words-bits weighs its rows against the scalar reference, which compares the anchors that
// foreign cells decide as well, up to their first differing cell: a case whose every anchor a
// lattice of marks decides (a one-value Pattern as tall and wide as the lattice's spacing) goes
// to bits, where such rows cost nothing, and not to the scalar reference.
TEST(Kernels, WordsBitsTakesTheCasesForeignCellsDecide) {
  const std::vector<Kernel> kernels = KernelsUnderTest();
  const auto words = std::find_if(kernels.begin(), kernels.end(), [](const Kernel& kernel) {
    return std::string(kernel.name) == "words-bits";
  });
  ASSERT_NE(words, kernels.end());
  const CaseShape s = {40, 50, 400, 500};
  auto grids = std::make_unique<Grids>();
  std::memset(grids->pattern, 1, sizeof grids->pattern);
  std::memset(grids->image, 1, sizeof grids->image);
  for (std::int32_t r = 50; r <= s.h2; r += 50) {
    for (std::int32_t c = 40; c <= s.w2; c += 40) grids->image[ImageIndex(r, c)] = 8;
  }
  const Counter counter = {"words-bits", &*words, false};
  EXPECT_EQ(CountAllRows(counter, *grids, s), 0);
  EXPECT_EQ(Prepared().bit_rows.policy.RowsByBits(), s.h2 - s.h1 + 1);
}

// The bit counters on Patterns of 1, 2, 255 and 256 distinct values, forced to bits, in shapes
// whose bit rows fit the ring (checked: else the bytes would count them), and as they choose.
// The Image tiles the Pattern, so that anchors at the tiles' corners match, with a cell in 50
// changed to a value of 0..255 (foreign where the Pattern lacks it).
TEST(Kernels, BitCountersOnPatternsOfFewAndManyValues) {
  struct Row {
    int values;
    CaseShape shape;  // w1, h1, w2, h2
  };
  const Row kRows[] = {
      {1, {40, 12, 700, 60}},   {1, {1, 1, 300, 20}},     {2, {33, 20, 500, 80}},
      {2, {3, 151, 200, 170}},  {255, {17, 15, 200, 40}}, {255, {32, 8, 200, 40}},
      {256, {16, 16, 150, 60}}, {256, {32, 8, 230, 30}},  {256, {151, 2, 400, 20}},
  };
  auto grids = std::make_unique<Grids>();
  std::mt19937 rng(40);
  for (const Row& row : kRows) {
    const CaseShape& s = row.shape;
    const std::string name = std::to_string(row.values) + " values, " + std::to_string(s.h1) + "x" +
                             std::to_string(s.w1) + " in " + std::to_string(s.h2) + "x" +
                             std::to_string(s.w2);
    // Pattern cell k (row by row from 0) holds value index k mod D; 256 values are 0..255, fewer
    // are 1..D.
    auto value = [&](std::int32_t i, std::int32_t j) {
      const std::int32_t k = (i * s.w1 + j) % row.values;
      return static_cast<std::uint8_t>(row.values == 256 ? k : k + 1);
    };
    std::memset(grids->pattern, 0, sizeof grids->pattern);
    std::memset(grids->image, 0, sizeof grids->image);
    for (std::int32_t i = 0; i < s.h1; ++i) {
      for (std::int32_t j = 0; j < s.w1; ++j)
        grids->pattern[PatternIndex(i + 1, j + 1)] = value(i, j);
    }
    for (std::int32_t r = 0; r < s.h2; ++r) {
      for (std::int32_t c = 0; c < s.w2; ++c) {
        grids->image[ImageIndex(r + 1, c + 1)] = Below(rng, 50) == 0
                                                     ? static_cast<std::uint8_t>(Below(rng, 256))
                                                     : value(r % s.h1, c % s.w1);
      }
    }
    const std::int32_t expected = CountAllRows(kScalar, *grids, s);
    for (const Counter& counter : Counters()) {
      if (counter.kernel == nullptr || !CountsByBits(*counter.kernel)) continue;
      EXPECT_EQ(CountAllRows(counter, *grids, s), expected) << name << ", kernel " << counter.name;
      if (counter.forced_to_bits) {
        EXPECT_TRUE(Prepared().bit_rows.policy.MayUseBits())
            << name << ", kernel " << counter.name << ": the rows do not fit, bytes counted";
      }
    }
  }
}

}  // namespace
}  // namespace gridcount
