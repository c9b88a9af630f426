// The SSE2 row sweep at 16 lanes.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "gridcount/grid.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/ops.h"
#include "gridcount/kernels/x86_sse2/sse2.h"

namespace gridcount {
namespace x86_sse2 {

namespace {

// This set's own copies of the generic templates (gridcount/kernels/ops.h).
#include "gridcount/kernels/generic/row_sweep.h"

struct Sse2 {
  static constexpr std::int32_t kLanes = x86_sse2::kLanes;
  static constexpr int kAllLanes = 0xFFFF;
  using Vec = __m128i;
  static Vec Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static Vec Broadcast(std::uint8_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
  static Vec FirstLanes(std::int32_t n) {
    const __m128i lane_index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n)), lane_index);
  }
  static Vec Equal(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
  static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
  static bool AllLanes(Vec v) { return _mm_movemask_epi8(v) == kAllLanes; }
  static bool NoLane(Vec v) { return _mm_movemask_epi8(v) == 0; }
  static std::int32_t CountLanes(Vec v) {
    return __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(v)));
  }
};

}  // namespace

std::int32_t SweepRows(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                       PreparedCase& prepared) {
  return SweepRows<Sse2>(grids, shape, rows, prepared);
}

}  // namespace x86_sse2
}  // namespace gridcount
