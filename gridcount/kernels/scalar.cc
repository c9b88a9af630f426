#include "gridcount/kernels/scalar.h"

namespace gridcount {
namespace {

std::int32_t CountRow(const Grids& grids, const CaseShape& shape, std::int32_t r) {
  const std::int32_t anchors = shape.w2 - shape.w1 + 1;
  std::int32_t count = 0;
  for (std::int32_t c = 1; c <= anchors; ++c) {
    bool match = true;
    for (std::int32_t i = 1; i <= shape.h1 && match; ++i) {
      const std::uint8_t* pattern_row = grids.pattern + PatternIndex(i, 1);
      const std::uint8_t* image_row = grids.image + ImageIndex(r + i - 1, c);
      for (std::int32_t j = 0; j < shape.w1; ++j) {
        if (pattern_row[j] != image_row[j]) {
          match = false;
          break;
        }
      }
    }
    if (match) ++count;
  }
  return count;
}

}  // namespace

std::int32_t CountScalar(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                         PreparedCase&) {
  std::int32_t count = 0;
  for (std::int32_t r = rows.first; r <= rows.last; ++r) count += CountRow(grids, shape, r);
  return count;
}

}  // namespace gridcount
