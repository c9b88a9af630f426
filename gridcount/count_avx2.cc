// The AVX2 counters: the row sweep and the blocked counter at 32 lanes.
#include <immintrin.h>

#include "gridcount/count_block.h"
#include "gridcount/count_kernels.h"
#include "gridcount/count_vector.h"

namespace gridcount {
namespace {

struct Avx2 {
  static constexpr std::int32_t kLanes = 32;
  using Vec = __m256i;
  static Vec Load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static Vec Broadcast(std::uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  static Vec Equal(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
  static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
  static bool AllLanes(Vec v) { return _mm256_testc_si256(v, _mm256_set1_epi8(-1)) != 0; }
  static bool NoLane(Vec v) { return _mm256_testz_si256(v, v) != 0; }
  static std::int32_t CountLanes(Vec v) {
    return __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(v)));
  }
  static Vec FirstLanes(std::int32_t n) {
    const __m256i lane_index =
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(n)), lane_index);
  }

  // For the blocked counter.
  static constexpr int kLaneBits = 1;
  static Vec Zero() { return _mm256_setzero_si256(); }
  static Vec Broadcast(const std::uint8_t* p) { return _mm256_set1_epi8(static_cast<char>(*p)); }
  static Vec OrDiffer(Vec acc, Vec a, Vec b) {
    return _mm256_or_si256(acc, _mm256_xor_si256(a, b));
  }
  static std::uint64_t ZeroLanes(Vec v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, Zero())));
  }
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(Equal(Load(p), Load(q))));
  }
  static Vec NonzeroFrom(std::int32_t n) { return _mm256_xor_si256(FirstLanes(n), AllOnes()); }
  static Vec AllOnes() { return _mm256_set1_epi8(-1); }
};

// 5 anchor rows by 2 vectors: 10 accumulators, 2 Image vectors, a broadcast cell and a
// difference fit in the 16 vector registers. Measured on the generated file's cases: 6 x 2
// took about the same time, 4 x 2 and 3 x 3 1.1 times, 10 x 1 2.4 times.
constexpr int kBlockRows = 5;
constexpr int kBlockVecs = 2;

}  // namespace

std::int32_t CountRowsAvx2(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                           std::int32_t last_row, CountContext& /*context*/) {
  return vector_count::CountRows<Avx2>(grids, shape, first_row, last_row);
}

std::int32_t CountRowsAvx2Blocks(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                                 std::int32_t last_row, CountContext& context) {
  return block_count::CountRows<Avx2, kBlockRows, kBlockVecs>(grids, shape, first_row, last_row,
                                                              context);
}

}  // namespace gridcount
