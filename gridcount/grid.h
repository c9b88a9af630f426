// gridcount's grid storage: a Pattern of up to 151 x 151 and an Image of up to 1501 x 1501
// byte cells, row by row, cell (i, j) numbered from 1. Both start at 0 and are never cleared,
// so cells outside the current case keep what earlier cases left.
#ifndef GRIDCOUNT_GRID_H_
#define GRIDCOUNT_GRID_H_

#include <cstddef>
#include <cstdint>

#include "runtime/grid_limits.h"

namespace gridcount {

using rt::kImageSide;
using rt::kPatternSide;
// The widest vector load, AVX-512's 64 bytes, starts at most at a case's last cell (in the
// row sweep, the blocked counter and its one-by-one finish alike), so it reaches at most 63
// bytes past the grid's last cell; the slack keeps every load inside the storage. Its cells
// are never part of a case.
constexpr std::size_t kGridSlack = 64;

struct Grids {
  alignas(64) std::uint8_t pattern[kPatternSide * kPatternSide + kGridSlack];
  alignas(64) std::uint8_t image[kImageSide * kImageSide + kGridSlack];
};

// The dimensions of the current case, as read from its header.
struct CaseShape {
  std::int32_t w1, h1, w2, h2;
};

inline std::size_t PatternIndex(std::int32_t i, std::int32_t j) {
  return static_cast<std::size_t>(i - 1) * kPatternSide + static_cast<std::size_t>(j - 1);
}
inline std::size_t ImageIndex(std::int32_t r, std::int32_t c) {
  return static_cast<std::size_t>(r - 1) * kImageSide + static_cast<std::size_t>(c - 1);
}

}  // namespace gridcount

#endif  // GRIDCOUNT_GRID_H_
