// The AVX2 kernels: the blocked counter and the row sweep of narrow Patterns at 32 lanes.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "gridcount/grid.h"
#include "gridcount/kernels/block_plan.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/ops.h"
#include "gridcount/kernels/probe_policy.h"
#include "gridcount/kernels/x86_avx2/avx2.h"

namespace gridcount {
namespace x86_avx2 {

namespace {

// This set's own copies of the generic templates (gridcount/kernels/ops.h).
#include "gridcount/kernels/generic/blocked.h"
#include "gridcount/kernels/generic/row_sweep.h"

struct Avx2 {
  static constexpr std::int32_t kLanes = x86_avx2::kLanes;
  static constexpr int kLaneBits = 1;
  static constexpr int kBlockRows = x86_avx2::kBlockRows;
  static constexpr int kBlockVecs = x86_avx2::kBlockVecs;
  using Vec = __m256i;
  static Vec Zero() { return _mm256_setzero_si256(); }
  static Vec Load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static Vec Broadcast(std::uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  static Vec FirstLanes(std::int32_t n) {
    const __m256i lane_index =
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(n)), lane_index);
  }
  static Vec Equal(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
  static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
  static Vec OrDiffer(Vec acc, Vec a, Vec b) {
    return _mm256_or_si256(acc, _mm256_xor_si256(a, b));
  }
  static bool AllLanes(Vec v) { return _mm256_testc_si256(v, _mm256_set1_epi8(-1)) != 0; }
  static bool NoLane(Vec v) { return _mm256_testz_si256(v, v) != 0; }
  static std::int32_t CountLanes(Vec v) {
    return __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(v)));
  }
  static std::uint64_t ZeroLanes(Vec v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(Equal(v, Zero())));
  }
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(Equal(Load(p), Load(q))));
  }
  static Vec FromMask(std::uint64_t mask) {
    // Byte t takes the mask's byte that holds bit t, then keeps only that bit.
    const __m256i byte_of_lane = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2,
                                                  2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit_of_lane = _mm256_set1_epi64x(static_cast<long long>(kBitOfLaneInByte));
    const __m256i bytes = _mm256_shuffle_epi8(
        _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(mask))), byte_of_lane);
    return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit_of_lane), bit_of_lane);
  }
  // 1 << (t % 8) in byte t.
  static constexpr std::uint64_t kBitOfLaneInByte = 0x8040201008040201;
};

}  // namespace

std::int32_t SweepNarrowRows(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                             PreparedCase& prepared) {
  return SweepNarrowRows<Avx2>(grids, shape, rows, prepared);
}

std::int32_t CountBlockedRows(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                              PreparedCase& prepared) {
  return CountBlockByBlock<Avx2>(grids, shape, rows, prepared);
}

}  // namespace x86_avx2
}  // namespace gridcount
