#include "gridgen/cases.h"

#include <cstring>

#include "runtime/failure.h"
#include "runtime/guards.h"

namespace gridgen {
namespace {

void SetPatternSize(Grid& g, std::int32_t h1, std::int32_t w1) {
  g.h1 = h1;
  g.w1 = w1;
}
void SetImageSize(Grid& g, std::int32_t h2, std::int32_t w2) {
  g.h2 = h2;
  g.w2 = w2;
}

// Fills set all of a grid's storage, not just the case's extent: later cases see it.
void FillPattern(Grid& g, std::uint8_t value) { std::memset(g.pattern, value, kPatternCells); }
void FillImage(Grid& g, std::uint8_t value) { std::memset(g.image, value, kImageCells); }

// The draw must fit a cell; the guard would catch a routine that asks for too wide a range.
std::uint8_t DrawnByte(RandomState& random, std::int32_t n) {
  std::int32_t v = RandomBelow(random, n);
  rt::RangeGuard(v, 0, 255);
  return static_cast<std::uint8_t>(v);
}

// Draws into the cell, then raises it by `add`; a sum past 255 stops the run.
void StoreDrawn(std::uint8_t& cell, RandomState& random, std::int32_t n, std::uint8_t add) {
  cell = DrawnByte(random, n);
  cell = rt::CheckedByteAdd(cell, add);
}

struct ScatteredMarks {
  std::int32_t h1, w1, h2, w2;
  std::uint8_t fill, mark;
  std::int32_t marks;
};

void BuildScatteredMarks(Grid& g, RandomState& random, const ScatteredMarks& p, bool centre_mark) {
  SetPatternSize(g, p.h1, p.w1);
  FillPattern(g, p.fill);
  if (centre_mark) g.pattern[static_cast<std::size_t>(kPatternSide) + 1] = 191;  // cell (2, 2)
  SetImageSize(g, p.h2, p.w2);
  FillImage(g, p.fill);
  for (std::int32_t k = 0; k < p.marks; ++k) {
    // Row first, then column: the order of draws is part of the file's bytes.
    std::int32_t r = rt::CheckedAdd(RandomBelow(random, g.h2), 1);
    std::int32_t c = rt::CheckedAdd(RandomBelow(random, g.w2), 1);
    ImageCell(g, r, c) = p.mark;
  }
}

// One draw per cell, Pattern before Image, each grid in reading order, stored as 100 + v.
void BuildUniformCells(Grid& g, RandomState& random, std::int32_t h1, std::int32_t w1,
                       std::int32_t n) {
  constexpr std::uint8_t kBase = 100;
  SetPatternSize(g, h1, w1);
  // The limits are read once up front; nothing in the loops touches them. The state is drawn
  // from a local copy: a cell store could alias the caller's, which would then go through
  // memory on every draw.
  RandomState state = random;
  const std::int32_t rows1 = g.h1, cols1 = g.w1;
  for (std::int32_t r = 1; r <= rows1; ++r) {
    for (std::int32_t c = 1; c <= cols1; ++c) StoreDrawn(PatternCell(g, r, c), state, n, kBase);
  }
  SetImageSize(g, 500, 500);
  const std::int32_t rows2 = g.h2, cols2 = g.w2;
  for (std::int32_t r = 1; r <= rows2; ++r) {
    for (std::int32_t c = 1; c <= cols2; ++c) StoreDrawn(ImageCell(g, r, c), state, n, kBase);
  }
  random = state;
}

// All 1s, and an L x L lattice of 8s in the Image whose step is the Pattern's own size.
void BuildLatticeMarks(Grid& g, std::int32_t h1, std::int32_t w1, std::int32_t h2, std::int32_t w2,
                       std::int32_t lattice) {
  SetPatternSize(g, h1, w1);
  FillPattern(g, 1);
  SetImageSize(g, h2, w2);
  FillImage(g, 1);
  for (std::int32_t i = 1; i <= lattice; ++i) {
    for (std::int32_t j = 1; j <= lattice; ++j) {
      ImageCell(g, rt::CheckedMul(i, g.h1), rt::CheckedMul(j, g.w1)) = 8;
    }
  }
}

constexpr std::int32_t kTileRows = 34;
constexpr std::int32_t kTileCols = 51;

// Row r's position in the first tile, (r - 1) mod size + 1.
std::int32_t TilePosition(std::int32_t r, std::int32_t size) {
  return rt::CheckedAdd(rt::CheckedSub(r, 1) % size, 1);
}

// The bottom-right cell of a 34 x 51 tile, found from the cell's position inside its tile.
bool IsTileCorner(std::int32_t i, std::int32_t j) { return i == kTileRows && j == kTileCols; }

// Fills rows 1..rows, columns 1..cols of `grid` tile by tile. Tile corners get a fresh 1 or 2;
// with `first_tile_drawn`, the top-left tile gets fresh values 1..255; everything else repeats
// the Pattern cell at the same position inside its tile. Corners are tested first, so the
// top-left tile's own corner is a 1-or-2 draw as well.
void BuildTiledGrid(std::uint8_t* grid, std::int32_t side, std::int32_t rows, std::int32_t cols,
                    const std::uint8_t* pattern, RandomState& random, bool first_tile_drawn) {
  if (cols < 1) return;
  for (std::int32_t r = 1; r <= rows; ++r) {
    const std::int32_t i = TilePosition(r, kTileRows);
    std::uint8_t* row = grid + RowOffset(r, side);
    const std::uint8_t* source = pattern + RowOffset(i, kPatternSide);
    rt::RangeGuard(cols, 1, side);  // the whole row lies in the storage
    // The draws come in reading order: the top-left tile's cells first, then the corners to
    // their right. The copies between them draw nothing, so they go in whole tile widths,
    // after the top-left tile that the Pattern's own copies read.
    std::int32_t c = 1;
    if (first_tile_drawn && r <= kTileRows) {
      for (; c <= cols && c <= kTileCols; ++c) {
        if (IsTileCorner(i, c)) {
          StoreDrawn(row[c - 1], random, 2, 1);
        } else {
          StoreDrawn(row[c - 1], random, 255, 1);
        }
      }
    }
    for (std::int32_t from = c; from <= cols; from += kTileCols) {
      const std::int32_t n = cols - from + 1 < kTileCols ? cols - from + 1 : kTileCols;
      std::memcpy(row + (from - 1), source, static_cast<std::size_t>(n));
    }
    if (i == kTileRows) {
      for (std::int32_t corner = c + kTileCols - 1; corner <= cols; corner += kTileCols) {
        StoreDrawn(row[corner - 1], random, 2, 1);
      }
    }
  }
}

}  // namespace

void BuildCase1(Grid& g) {
  SetPatternSize(g, 1, 1);
  FillPattern(g, 33);
  SetImageSize(g, 1, 1);
  FillImage(g, 33);
}

void WriteCase2(rt::TextWriter& out) {
  static const char* const kLines[] = {"2 2 3 4", "1 2", "2 1", "1 2 2", "1 2 1", "2 1 2", "1 2 1"};
  for (const char* line : kLines) {
    out.WriteString(line);
    out.EndLine();
    rt::IoTest();
  }
}

void BuildCentreMarkAmongScatteredMarks(Grid& g, RandomState& random) {
  BuildScatteredMarks(g, random, {3, 3, 200, 400, 190, 191, 2000}, /*centre_mark=*/true);
}

void BuildRandomPairOfHundredValues(Grid& g, RandomState& random) {
  BuildUniformCells(g, random, 1, 2, 100);
}

void BuildRandomSquareOfTenValues(Grid& g, RandomState& random) {
  BuildUniformCells(g, random, 2, 2, 10);
}

void BuildFourByFourLattice(Grid& g) { BuildLatticeMarks(g, 100, 100, 500, 500, 4); }

void BuildTallPlainPatternAmongManyMarks(Grid& g, RandomState& random) {
  BuildScatteredMarks(g, random, {150, 100, 1000, 1500, 222, 200, 700}, false);
}

void BuildWidePlainPatternAmongFewMarks(Grid& g, RandomState& random) {
  BuildScatteredMarks(g, random, {100, 150, 1000, 1500, 222, 200, 150}, false);
}

void BuildTiledImage(Grid& g, RandomState& random) {
  SetPatternSize(g, 101, 151);
  BuildTiledGrid(g.pattern, kPatternSide, g.h1, g.w1, g.pattern, random, /*first_tile_drawn=*/true);
  SetImageSize(g, 1019, 1019);
  // Here the top-left tile is copied like any other; only the corners are drawn.
  BuildTiledGrid(g.image, kImageSide, g.h2, g.w2, g.pattern, random, /*first_tile_drawn=*/false);
}

void BuildAll255(Grid& g) {
  SetPatternSize(g, 150, 150);
  FillPattern(g, 255);
  SetImageSize(g, 599, 599);
  FillImage(g, 255);
}

void BuildNineByNineLattice(Grid& g) { BuildLatticeMarks(g, 150, 130, 1499, 1299, 9); }

}  // namespace gridgen
