// The AVX-512BW blocked counter: 64 lanes, the difference ORed into an accumulator by one
// ternary-logic instruction.
#include <immintrin.h>

#include "gridcount/count_block.h"
#include "gridcount/count_kernels.h"

namespace gridcount {
namespace {

struct Avx512 {
  static constexpr std::int32_t kLanes = 64;
  // acc | (a ^ b) as a truth table over (acc, a, b): 1 where acc is, else where a != b.
  static constexpr int kOrXor = 0xF6;
  using Vec = __m512i;
  static Vec Zero() { return _mm512_setzero_si512(); }
  static Vec Load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
  static Vec Broadcast(const std::uint8_t* p) { return _mm512_set1_epi8(static_cast<char>(*p)); }
  static Vec OrDiffer(Vec acc, Vec a, Vec b) {
    return _mm512_ternarylogic_epi64(acc, a, b, kOrXor);
  }
  static Vec Min(Vec a, Vec b) { return _mm512_min_epu8(a, b); }
  static bool AnyZeroLane(Vec v) { return _mm512_testn_epi8_mask(v, v) != 0; }
  static std::int32_t CountZeroLanes(Vec v) {
    return __builtin_popcountll(_mm512_testn_epi8_mask(v, v));
  }
  static Vec NonzeroFrom(std::int32_t n) {
    const __mmask64 from_n = n >= kLanes ? 0 : ~std::uint64_t{0} << n;
    return _mm512_movm_epi8(from_n);
  }
};

// 6 anchor rows by 4 vectors: 24 accumulators, 4 Image vectors and a broadcast cell fit in the
// 32 vector registers.
constexpr int kBlockRows = 6;
constexpr int kBlockVecs = 4;

}  // namespace

std::int32_t CountRowsAvx512Blocks(const Grids& grids, const CaseShape& shape,
                                   std::int32_t first_row, std::int32_t last_row) {
  return block_count::CountRows<Avx512, kBlockRows, kBlockVecs>(grids, shape, first_row,
                                                                  last_row);
}

}  // namespace gridcount
