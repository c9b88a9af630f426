// Anchors decided by a foreign cell: an Image cell whose value the Pattern never holds differs
// from whatever Pattern cell lies over it, so no anchor whose window covers that cell can
// match. A case's foreign cells, marked row by row and spread over each anchor's W1 x H1
// window, give a bit per anchor that blocked counters take as already failed.
#ifndef GRIDCOUNT_KERNELS_FOREIGN_H_
#define GRIDCOUNT_KERNELS_FOREIGN_H_

#include <cstdint>

#include "gridcount/grid.h"

namespace gridcount {

constexpr std::int32_t kBitsPerWord = 64;
constexpr std::int32_t kValueCount = 256;

// The values a Pattern holds. A plain struct, so that the marker files compiled with their own
// instruction-set flags share no inline function with other files.
struct ValueSet {
  std::uint64_t bits[kValueCount / kBitsPerWord];  // bit v % 64 of bits[v / 64] where v is held
  std::int32_t size;                               // how many values are held
  std::uint8_t values[2];  // the two lowest held values; the one value twice when size is 1
  // Bit k of by_low_nibble[h][lo] is set where the value 16 (8 h + k) + lo is held: one table
  // lookup by the low nibble and one by the high give any value's bit.
  std::uint8_t by_low_nibble[2][16];
};

// The values of Pattern cells (1..h1, 1..w1), rows kPatternSide apart.
// REQUIRES: 1 <= h1, w1 <= kPatternSide.
ValueSet PatternValues(const std::uint8_t* pattern, std::int32_t w1, std::int32_t h1);

// Marks the foreign cells of row[0..n-1], the cells whose value `set` lacks: bit t % 64 of
// bits[t / 64] for cell t, the bits from n on clear, (n + 63) / 64 words in all. Returns the
// OR of the words written, nonzero when the row holds a foreign cell. A marker may read the
// whole 64-byte group of the last cell, up to 63 bytes past it (into the grid's slack).
// REQUIRES: 1 <= n <= kImageSide.
using ForeignRowMarker = std::uint64_t (*)(const std::uint8_t* row, std::int32_t n,
                                           const ValueSet& set, std::uint64_t* bits);

// The portable marker, a table lookup per cell: the twin the vector markers are tested against.
std::uint64_t MarkForeignScalar(const std::uint8_t* row, std::int32_t n, const ValueSet& set,
                                std::uint64_t* bits);
// The vector markers are declared in their instruction sets' folders; a kernel's record names
// the marker it takes (gridcount/kernels/kernel.h).

// Bit c of a row becomes the OR of bits c .. c + width - 1, bits past the row's words counting
// as clear: a cell's mark spreads to the anchors of the row whose window columns cover it.
// REQUIRES: 1 <= width.
void SlideAlongRow(std::uint64_t* row, std::int32_t words, std::int32_t width);

// Room for a bit per anchor of a row, and a word more, so that a read of up to 64 bits from
// any anchor of the row stays inside.
constexpr std::int32_t kAnchorWords = (kImageSide + kBitsPerWord - 1) / kBitsPerWord + 1;

// Row y of `rows` becomes the OR of rows y .. y + height - 1, rows from `count` on counting
// as clear: a row's marks spread to the anchor rows whose window rows cover it. Only the
// first `words` words of each row take part. marked[y] is nonzero where row y may hold a set
// bit, zero where it holds none, before and after; clear rows cost nothing to spread, which
// matters where foreign cells are few.
// REQUIRES: 1 <= height, 0 <= count <= kImageSide, words <= kAnchorWords.
void SlideDownRows(std::uint64_t (*rows)[kAnchorWords], std::uint8_t* marked, std::int32_t count,
                   std::int32_t words, std::int32_t height);

// Bit c - 1 of rows[r - 1] is set where the window of anchor (r, c) holds a foreign cell.
struct ForeignFailedAnchors {
  std::uint64_t rows[kImageSide][kAnchorWords];
  std::uint8_t marked[kImageSide];  // as SlideDownRows keeps it
};

// Finds the case's anchors that a foreign cell decides, with `mark` for the Image rows. Returns
// false, `failed` then holding nothing of use, when no anchor is: the Pattern holds every
// value (found before any Image row is read), or no Image cell of the case is foreign (found
// after one pass over its rows). Only fitting anchors' bits are meaningful: r <= h2 - h1 + 1,
// c <= w2 - w1 + 1.
// REQUIRES: 1 <= h1 <= h2 <= kImageSide, 1 <= w1 <= w2 <= kImageSide, h1, w1 <= kPatternSide.
bool FindForeignFailedAnchors(const Grids& grids, const CaseShape& shape, ForeignRowMarker mark,
                              ForeignFailedAnchors& failed);

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_FOREIGN_H_
