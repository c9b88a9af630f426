// Every kernel this CPU can run is checked against the scalar reference on seeded random
// cases, and all of them on a few cases counted by hand.
#include "gridcount/count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gridcount/count_case.h"
#include "gridcount/count_lanes64.h"

namespace gridcount {
namespace {

std::vector<Kernel> Kernels() {
  Kernel kernels[kMaxKernels];
  const int n = AvailableKernels(kernels);
  return std::vector<Kernel>(kernels, kernels + n);
}

// What the counting tests check: the kernels this CPU runs and the 64-lane test kernel,
// which runs the blocked counter's 64-lane paths also where AVX-512 is missing.
std::vector<Kernel> KernelsUnderTest() {
  std::vector<Kernel> kernels = Kernels();
  kernels.insert(kernels.end() - 1, kLanes64Kernel);
  return kernels;
}

std::int32_t CountAllRows(RowCounter count_row, const Grids& grids, const CaseShape& shape) {
  CountContext context{};
  return count_row(grids, shape, 1, shape.h2 - shape.h1 + 1, context);
}

TEST(AvailableKernels, EndWithScalarAndFastestIsAmongThem) {
  const std::vector<Kernel> kernels = Kernels();
  ASSERT_GE(kernels.size(), 1u);
  ASSERT_LE(kernels.size(), static_cast<std::size_t>(kMaxKernels));
  EXPECT_EQ(kernels.back().count_row, CountRowsScalar);
  for (std::int32_t w1 : {1, 31, 64, 100, 150, 151}) {
    for (std::int32_t h1 : {1, 2, 100, 101, 151}) {
      const CaseShape shape{w1, h1, kImageSide, kImageSide};
      const RowCounter fastest = FastestKernel(shape);
      EXPECT_TRUE(std::any_of(kernels.begin(), kernels.end(),
                              [&](const Kernel& k) { return k.count_row == fastest; }))
          << w1 << "x" << h1;
    }
  }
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

TEST(CountRow, HandCountedCases) {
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
    for (const Kernel& kernel : KernelsUnderTest()) {
      EXPECT_EQ(CountAllRows(kernel.count_row, *grids, shape), hand.count)
          << hand.name << ", kernel " << kernel.name;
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

struct Band {
  std::int32_t first, last;  // anchor rows
};

struct RandomCase {
  CaseShape shape;
  int alphabet;
  int marks;                // Image cells of kValues[1] in a grid of one value
  std::vector<Band> bands;  // the anchor rows checked, band by band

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

std::int32_t PickRow(std::mt19937& rng, const std::vector<Band>& bands) {
  const Band& band = bands[rng() % bands.size()];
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
  for (const Band& band : rc.bands) {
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

// Every kernel the CPU runs, each called directly, and the production choice.
TEST(CountRow, KernelsMatchScalarOnRandomCases) {
  constexpr std::uint32_t kCases = 1400;
  auto grids = std::make_unique<Grids>();
  std::vector<Kernel> kernels = KernelsUnderTest();
  // Named in the test report, so that a run on another system shows what it checked.
  std::string names;
  for (const Kernel& kernel : kernels)
    names += (names.empty() ? "" : " ") + std::string(kernel.name);
  RecordProperty("kernels", names);
  kernels.push_back({"chosen", SelectRowCounter()});
  for (std::uint32_t seed = 1; seed <= kCases; ++seed) {
    std::mt19937 rng(seed);
    const RandomCase rc = MakeRandomCase(seed, rng, *grids);
    std::vector<std::int32_t> expected;
    CountContext unused{};
    for (const Band& band : rc.bands) {
      expected.push_back(CountRowsScalar(*grids, rc.shape, band.first, band.last, unused));
    }
    // The second pass changes only cells outside the case: no count, the reference's
    // included, may move. Each kernel carries its context from band to band, as a case does;
    // the second pass starts from what the first left, as a later case would if the context
    // were not reset: no count may depend on it.
    std::vector<CountContext> contexts(kernels.size(), CountContext{});
    for (std::uint8_t outside : {kValues[0], kOtherOutside}) {
      RepaintOutside(rc.shape, outside, *grids);
      for (std::size_t b = 0; b < rc.bands.size(); ++b) {
        const Band& band = rc.bands[b];
        for (std::size_t k = 0; k < kernels.size(); ++k) {
          ASSERT_EQ(kernels[k].count_row(*grids, rc.shape, band.first, band.last, contexts[k]),
                    expected[b])
              << rc.Describe(seed) << ", anchor rows " << band.first << ".." << band.last
              << ", outside " << int{outside} << ", kernel " << kernels[k].name;
        }
      }
    }
  }
}

// A run counts with a vector kernel wherever the CPU has one: falling back to the scalar
// reference changes no count, only makes the run tens of times slower.
TEST(AvailableKernels, RunsCountWithAVectorKernelWhereThereIsOne) {
  if (Kernels().size() == 1) {
    GTEST_SKIP() << "no vector kernel in this build for this CPU: only the scalar one can run";
  }
  EXPECT_NE(SelectRowCounter(), CountRowsScalar);
  std::string scalar_shapes;
  for (std::int32_t w1 = 1; w1 <= kPatternSide; ++w1) {
    for (std::int32_t h1 : {1, 2, 5, 11, 150, 151}) {
      for (std::int32_t side : {kPatternSide, 700, kImageSide}) {
        if (FastestKernel({w1, h1, side, side}) == CountRowsScalar) {
          scalar_shapes += " " + std::to_string(w1) + "x" + std::to_string(h1) + " in " +
                           std::to_string(side) + ";";
        }
      }
    }
  }
  EXPECT_EQ(scalar_shapes, "") << "counted with the scalar kernel";
}

// The fitting anchor rows of a case in CountCase's bands, with one context for the case.
std::int32_t CountInBands(RowCounter count_row, const Grids& grids, const CaseShape& shape,
                          CountContext& context) {
  const std::int32_t last_fitting_row = shape.h2 - shape.h1 + 1;
  std::int32_t count = 0;
  for (std::int32_t r = 1; r <= last_fitting_row; r = BandEnd(r, last_fitting_row) + 1) {
    count += count_row(grids, shape, r, BandEnd(r, last_fitting_row), context);
  }
  return count;
}

// Grids where the blocked counters' probes (the Image rows where earlier blocks failed) are
// always right, always wrong, or find nothing to end, with blocks cut short at the right and
// at the bottom. Every kernel, its context carried through the case's bands, must count as
// the reference does; and so again when the context is the one another case left.
TEST(CountRow, ProbingShapes) {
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
  const std::vector<Kernel> kernels = KernelsUnderTest();
  std::vector<CountContext> left(kernels.size(), CountContext{});
  for (const Shape& shape : kShapes) {
    const CaseShape& s = shape.shape;
    for (std::int32_t r = 1; r <= kImageSide; ++r) {
      for (std::int32_t c = 1; c <= kImageSide; ++c) {
        grids->image[ImageIndex(r, c)] = shape.mark(r, c) ? kMark : ground(r);
      }
    }
    CountContext unused{};
    const std::int32_t expected = CountInBands(CountRowsScalar, *grids, s, unused);
    for (std::size_t k = 0; k < kernels.size(); ++k) {
      CountContext fresh{};
      EXPECT_EQ(CountInBands(kernels[k].count_row, *grids, s, fresh), expected)
          << shape.name << ", kernel " << kernels[k].name;
      EXPECT_EQ(CountInBands(kernels[k].count_row, *grids, s, left[k]), expected)
          << shape.name << ", kernel " << kernels[k].name << ", the last case's context";
    }
  }
}

[[maybe_unused]] bool Listed(const char* name) {
  const std::vector<Kernel> kernels = Kernels();
  return std::any_of(kernels.begin(), kernels.end(),
                     [&](const Kernel& k) { return std::string(k.name) == name; });
}

// The tests above run whatever AvailableKernels lists; these say when the build or the CPU
// leaves a vector kernel out of them.
#if defined(__x86_64__) || defined(__i386__)
TEST(AvailableKernels, ListTheAvx512KernelWhereTheCpuHasIt) {
  if (!GRIDTOOLS_VECTOR_KERNELS) {
    GTEST_SKIP() << "built with GRIDTOOLS_VECTOR_KERNELS=OFF: only the scalar kernel is tested";
  }
  if (!GRIDTOOLS_AVX512) {
    GTEST_SKIP() << "built with GRIDTOOLS_AVX512=OFF: the avx512-blocks kernel is left unused";
  }
  __builtin_cpu_init();
  if (!(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))) {
    GTEST_SKIP() << "this CPU lacks AVX-512 F/BW/VL: the avx512-blocks kernel is not tested";
  }
  EXPECT_TRUE(Listed("avx512-blocks"));
}
#endif

// Every AArch64 CPU has Advanced SIMD, so there both NEON kernels must be listed.
TEST(AvailableKernels, ListTheNeonKernelsOnAarch64) {
#if defined(__aarch64__)
  if (!GRIDTOOLS_VECTOR_KERNELS) {
    GTEST_SKIP() << "built with GRIDTOOLS_VECTOR_KERNELS=OFF: only the scalar kernel is tested";
  }
  EXPECT_TRUE(Listed("neon-blocks"));
  EXPECT_TRUE(Listed("neon"));
#else
  GTEST_SKIP() << "not an AArch64 build: the NEON kernels are built for AArch64 only";
#endif
}

}  // namespace
}  // namespace gridcount
