#include "gridcount/kernels/foreign.h"

#include <cstddef>

namespace gridcount {
namespace {

constexpr std::int32_t kNibbleValues = 16;
constexpr std::int32_t kHighNibblesPerTable = 8;

bool Holds(const ValueSet& set, std::uint8_t v) {
  return ((set.bits[v / kBitsPerWord] >> (v % kBitsPerWord)) & 1) != 0;
}

std::int32_t WordsFor(std::int32_t bits) { return (bits + kBitsPerWord - 1) / kBitsPerWord; }

}  // namespace

ValueSet PatternValues(const std::uint8_t* pattern, std::int32_t w1, std::int32_t h1) {
  ValueSet set{};
  for (std::int32_t i = 0; i < h1; ++i) {
    const std::uint8_t* row = pattern + static_cast<std::ptrdiff_t>(i) * kPatternSide;
    for (std::int32_t j = 0; j < w1; ++j) {
      set.bits[row[j] / kBitsPerWord] |= std::uint64_t{1} << (row[j] % kBitsPerWord);
    }
  }
  for (std::int32_t v = kValueCount - 1; v >= 0; --v) {
    const auto value = static_cast<std::uint8_t>(v);
    if (!Holds(set, value)) continue;
    ++set.size;
    set.values[1] = set.values[0];
    set.values[0] = value;
    const std::int32_t high = v / kNibbleValues;
    set.by_low_nibble[high / kHighNibblesPerTable][v % kNibbleValues] |=
        static_cast<std::uint8_t>(1u << (high % kHighNibblesPerTable));
  }
  if (set.size == 1) set.values[1] = set.values[0];
  return set;
}

std::uint64_t MarkForeignScalar(const std::uint8_t* row, std::int32_t n, const ValueSet& set,
                                std::uint64_t* bits) {
  std::uint64_t any = 0;
  for (std::int32_t w = 0; w < WordsFor(n); ++w) {
    const std::int32_t from = w * kBitsPerWord;
    const std::int32_t cells = n - from < kBitsPerWord ? n - from : kBitsPerWord;
    std::uint64_t word = 0;
    for (std::int32_t t = 0; t < cells; ++t) {
      word |= std::uint64_t{!Holds(set, row[from + t])} << t;
    }
    bits[w] = word;
    any |= word;
  }
  return any;
}

// Doubling steps: after a step the window covers `covered` bits, and each step ORs in the
// row shifted by at most `covered`, so windows overlap and never leave a gap; the last step is
// shortened to end exactly at `width`. In place, word by word upwards: word i reads only
// words i and above, not yet changed in this step.
void SlideAlongRow(std::uint64_t* row, std::int32_t words, std::int32_t width) {
  for (std::int32_t covered = 1; covered < width;) {
    const std::int32_t step = width - covered < covered ? width - covered : covered;
    const std::int32_t skip = step / kBitsPerWord;
    const std::int32_t shift = step % kBitsPerWord;
    for (std::int32_t i = 0; i + skip < words; ++i) {
      std::uint64_t moved = row[i + skip] >> shift;
      if (shift != 0 && i + skip + 1 < words) {
        moved |= row[i + skip + 1] << (kBitsPerWord - shift);
      }
      row[i] |= moved;
    }
    covered += step;
  }
}

void SlideDownRows(std::uint64_t (*rows)[kAnchorWords], std::uint8_t* marked, std::int32_t count,
                   std::int32_t words, std::int32_t height) {
  for (std::int32_t covered = 1; covered < height;) {
    const std::int32_t step = height - covered < covered ? height - covered : covered;
    for (std::int32_t y = 0; y + step < count; ++y) {
      if (marked[y + step] == 0) continue;
      for (std::int32_t i = 0; i < words; ++i) rows[y][i] |= rows[y + step][i];
      marked[y] = 1;
    }
    covered += step;
  }
}

bool FindForeignFailedAnchors(const Grids& grids, const CaseShape& shape, ForeignRowMarker mark,
                              ForeignFailedAnchors& failed) {
  const ValueSet set = PatternValues(grids.pattern, shape.w1, shape.h1);
  if (set.size == kValueCount) return false;
  const std::int32_t words = WordsFor(shape.w2);
  std::uint64_t any = 0;
  for (std::int32_t y = 0; y < shape.h2; ++y) {
    const std::uint8_t* row = grids.image + static_cast<std::ptrdiff_t>(y) * kImageSide;
    const std::uint64_t row_any = mark(row, shape.w2, set, failed.rows[y]);
    if (row_any != 0) SlideAlongRow(failed.rows[y], words, shape.w1);
    failed.marked[y] = row_any != 0;
    any |= row_any;
  }
  if (any == 0) return false;
  SlideDownRows(failed.rows, failed.marked, shape.h2, words, shape.h1);
  return true;
}

}  // namespace gridcount
