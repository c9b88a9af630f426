#include "gridgen/case_writer.h"

#include "runtime/failure.h"

namespace gridgen {
namespace {

void WriteRows(const std::uint8_t* grid, std::int32_t side, std::int32_t rows, std::int32_t cols,
               rt::TextWriter& out) {
  for (std::int32_t r = 1; r <= rows; ++r) {
    const std::uint8_t* row = grid + RowOffset(r, side);
    // The first value of a row is written whatever the width; then the columns that the
    // storage holds go out as one run, and a width beyond it fails at its first extra column.
    std::int32_t in_storage = cols < 1 ? 1 : (cols < side ? cols : side);
    out.WriteCells(row, static_cast<std::size_t>(in_storage));
    rt::IoTest();
    if (cols > side) rt::RangeGuard(side + 1, 1, side);
    out.EndLine();
    rt::IoTest();
  }
}

}  // namespace

void WriteCase(const Grid& grid, rt::TextWriter& out) {
  out.WriteInt(grid.w1);
  out.WriteChar(' ');
  out.WriteInt(grid.h1);
  out.WriteChar(' ');
  out.WriteInt(grid.w2);
  out.WriteChar(' ');
  out.WriteInt(grid.h2);
  out.EndLine();
  rt::IoTest();
  WriteRows(grid.pattern, kPatternSide, grid.h1, grid.w1, out);
  WriteRows(grid.image, kImageSide, grid.h2, grid.w2, out);
}

}  // namespace gridgen
