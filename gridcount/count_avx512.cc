// The AVX-512BW blocked counter: 64 lanes, the difference ORed into an accumulator by one
// ternary-logic instruction.
#include <immintrin.h>

#include "gridcount/count_block.h"
#include "gridcount/count_kernels.h"

namespace gridcount {
namespace {

struct Avx512 {
  static constexpr std::int32_t kLanes = 64;
  static constexpr int kLaneBits = 1;
  // acc | (a ^ b) as a truth table over (acc, a, b): 1 where acc is, else where a != b.
  static constexpr int kOrXor = 0xF6;
  using Vec = __m512i;
  static Vec Zero() { return _mm512_setzero_si512(); }
  static Vec Load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
  static Vec Broadcast(const std::uint8_t* p) { return _mm512_set1_epi8(static_cast<char>(*p)); }
  static Vec OrDiffer(Vec acc, Vec a, Vec b) {
    return _mm512_ternarylogic_epi64(acc, a, b, kOrXor);
  }
  static std::uint64_t ZeroLanes(Vec v) { return _mm512_testn_epi8_mask(v, v); }
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    return _mm512_cmpneq_epi8_mask(Load(p), Load(q));
  }
  static Vec NonzeroFrom(std::int32_t n) {
    const __mmask64 from_n = n >= kLanes ? 0 : ~std::uint64_t{0} << n;
    return _mm512_movm_epi8(from_n);
  }
};

// 5 anchor rows by 4 vectors: 20 accumulators, 4 Image vectors and a broadcast cell fit in the
// 32 vector registers, and CountCase's bands of 10 rows split into whole blocks. Measured on
// the generated file's cases: 5 x 4 and 5 x 5 took about 0.95 the time of 6 x 4, 8 x 3 1.35.
constexpr int kBlockRows = 5;
constexpr int kBlockVecs = 4;

}  // namespace

std::int32_t CountRowsAvx512Blocks(const Grids& grids, const CaseShape& shape,
                                   std::int32_t first_row, std::int32_t last_row,
                                   CountContext& context) {
  return block_count::CountRows<Avx512, kBlockRows, kBlockVecs>(grids, shape, first_row, last_row,
                                                                context);
}

}  // namespace gridcount
