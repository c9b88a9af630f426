// gridgen's grid storage and the dimensions of the case in progress. Rows and columns are
// numbered from 1; cells outside the current case keep what earlier cases left.
#ifndef GRIDGEN_GRID_H_
#define GRIDGEN_GRID_H_

#include <cstddef>
#include <cstdint>

#include "runtime/grid_limits.h"
#include "runtime/guards.h"

namespace gridgen {

using rt::kImageSide;
using rt::kPatternSide;
constexpr std::size_t kPatternCells = static_cast<std::size_t>(kPatternSide) * kPatternSide;
constexpr std::size_t kImageCells = static_cast<std::size_t>(kImageSide) * kImageSide;

struct Grid {
  std::uint8_t pattern[kPatternCells];
  std::uint8_t image[kImageCells];
  std::int32_t w1, h1, w2, h2;
};

// Offset of the first cell of row `row` in a grid of `side` columns, with the row guarded
// against the storage and the product against overflow.
inline std::size_t RowOffset(std::int32_t row, std::int32_t side) {
  rt::RangeGuard(row, 1, side);
  return static_cast<std::size_t>(rt::CheckedMul(row - 1, side));
}

// Guarded access to a cell of a row whose offset is already known.
inline std::uint8_t& RowCell(std::uint8_t* row, std::int32_t side, std::int32_t col) {
  rt::RangeGuard(col, 1, side);
  return row[col - 1];
}
inline std::uint8_t RowCell(const std::uint8_t* row, std::int32_t side, std::int32_t col) {
  rt::RangeGuard(col, 1, side);
  return row[col - 1];
}

// Guarded access to one cell; the column is tested before the row.
inline std::uint8_t& Cell(std::uint8_t* grid, std::int32_t side, std::int32_t row,
                          std::int32_t col) {
  rt::RangeGuard(col, 1, side);
  return grid[RowOffset(row, side) + static_cast<std::size_t>(col - 1)];
}

inline std::uint8_t& PatternCell(Grid& g, std::int32_t i, std::int32_t j) {
  return Cell(g.pattern, kPatternSide, i, j);
}
inline std::uint8_t& ImageCell(Grid& g, std::int32_t r, std::int32_t c) {
  return Cell(g.image, kImageSide, r, c);
}

}  // namespace gridgen

#endif  // GRIDGEN_GRID_H_
