#include "gridcount/load.h"

#include <algorithm>

#include "runtime/failure.h"
#include "runtime/guards.h"
#include "runtime/pending_error.h"

namespace gridcount {
namespace {

void LoadGrid(std::uint8_t* grid, std::int32_t side, std::int32_t rows, std::int32_t cols,
              rt::TextReader& in) {
  // The loop limits, the row count for the grid and the column count for each row, come from
  // the header and nothing below changes them; each cell outside the bulk read still passes
  // its own range guards before it is stored.
  for (std::int32_t i = 1; i <= rows; ++i) {
    // A row without values at end of text reads and skips nothing, nor does any row after
    // it, so the rest are done at once: a huge row count costs no time.
    if (cols <= 0 && in.AtEndOfText()) break;
    // Cells inside the storage that hold plain short numbers are read in bulk: they set no
    // error and fail no guard, so their own guards and I/O tests would all pass. Every other
    // cell takes the one-by-one path below, which keeps the order of reports.
    const std::int32_t stored = i <= side ? std::min(cols, side) : 0;
    const std::size_t row = static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(side);
    std::int32_t j = 1;
    while (j <= cols) {
      if (j <= stored) {
        j += static_cast<std::int32_t>(in.ReadCells(grid + row + static_cast<std::size_t>(j - 1),
                                                    static_cast<std::size_t>(stored - j + 1)));
        if (j > cols) break;
      }
      std::int32_t value;
      if (in.ReadInt(&value) == rt::TextReader::Read::kEndOfText) {
        rt::SetPendingError(rt::kErrReadBeyondEnd);
      }
      rt::RangeGuard(j, 1, side);
      rt::RangeGuard(i, 1, side);
      grid[row + static_cast<std::size_t>(j - 1)] = static_cast<std::uint8_t>(value);
      rt::IoTest();
      ++j;
    }
    in.SkipLine();
    rt::IoTest();
  }
}

}  // namespace

void ReadHeader(rt::TextReader& in, CaseShape* shape) {
  in.ReadInt(&shape->w1);
  in.ReadInt(&shape->h1);
  in.ReadInt(&shape->w2);
  in.ReadInt(&shape->h2);
  in.SkipLine();
}

void LoadCase(const CaseShape& shape, Grids& grids, rt::TextReader& in) {
  LoadGrid(grids.pattern, kPatternSide, shape.h1, shape.w1, in);
  LoadGrid(grids.image, kImageSide, shape.h2, shape.w2, in);
}

}  // namespace gridcount
