// The AVX-512 bit counter: 512-bit vectors of bits where the Pattern holds one value, 256-bit
// ones with EVEX encodings and 32 registers where it holds several (a 512-bit load at an odd
// byte splits a cache line twice as often, which cost more there than the wider ANDs gained:
// bench/README.md), and the folder's blocked counter where bytes cost less.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gridcount/kernels/bit_rows.h"
#include "gridcount/kernels/bits_policy.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/ops.h"
#include "gridcount/kernels/x86_avx512/avx512.h"

namespace gridcount {
namespace x86_avx512 {

namespace {

#define GRIDCOUNT_BITS256_FINISH64
#include "gridcount/kernels/x86_avx2/avx2_bit_ops.h"
#undef GRIDCOUNT_BITS256_FINISH64

struct Bits512 {
  static constexpr int kBytes = 64;
  static constexpr int kWords = 8;
  // 5 rows by 3 vectors: 15 accumulators share each load.
  static constexpr int kOneValueRows = 5;
  static constexpr int kOneValueVecs = 3;
  static constexpr int kVecs = 3;
  static constexpr int kFinishBytes = 64;
  static constexpr int kFinishLaneBits = 1;
  using Vec = __m512i;
  static Vec Zero() { return _mm512_setzero_si512(); }
  static Vec Load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
  static Vec LoadWords(const std::uint64_t* w) { return _mm512_loadu_si512(w); }
  static void StoreWords(std::uint64_t* w, Vec v) { _mm512_storeu_si512(w, v); }
  static Vec And(Vec a, Vec b) { return _mm512_and_si512(a, b); }
  static Vec Or(Vec a, Vec b) { return _mm512_or_si512(a, b); }
  static bool IsZero(Vec v) { return _mm512_test_epi64_mask(v, v) == 0; }
  static std::int64_t Popcount(Vec v) {
    std::uint64_t w[kWords];
    StoreWords(w, v);
    std::int64_t n = 0;
#pragma GCC unroll 8
    for (std::uint64_t word : w) n += __builtin_popcountll(word);
    return n;
  }
  static std::uint64_t EqualMask64(const std::uint8_t* p, std::uint8_t v) {
    return _mm512_cmpeq_epi8_mask(Load(p), _mm512_set1_epi8(static_cast<char>(v)));
  }
  // As the 256-bit one's, by halves: GCC 12 warns of the 512-bit shifts' undefined source.
  static void StoreShifted(std::uint8_t* out, const std::uint64_t* w, int s) {
    Bits256::StoreShifted(out, w, s);
    Bits256::StoreShifted(out + 32, w + 4, s);
  }
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    return _mm512_cmpneq_epi8_mask(Load(p), Load(q));
  }
};

#include "gridcount/kernels/generic/bit_counter.h"

}  // namespace

std::int32_t CountBits(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                       PreparedCase& prepared) {
  return CountByBitsOrBytes<Bits512, Bits256>(grids, shape, rows, prepared, CountBlockedRows, kLanes,
                                              nullptr);
}

}  // namespace x86_avx512
}  // namespace gridcount
