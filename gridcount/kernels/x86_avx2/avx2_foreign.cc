// The AVX2 foreign-cell marker: 32 cells at a time, by compares where the Pattern holds one or
// two values, else by nibble table lookups that answer for any set of values.
#include <immintrin.h>

#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/x86_avx2/avx2.h"

namespace gridcount {
namespace x86_avx2 {

namespace {

__m256i Load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Marks the row word by word with `foreign`, which turns 32 cells into a mask of the foreign
// ones.
template <class Foreign>
std::uint64_t MarkRow(const std::uint8_t* row, std::int32_t n, std::uint64_t* bits,
                      Foreign foreign) {
  std::uint64_t any = 0;
  for (std::int32_t from = 0, w = 0; from < n; from += kBitsPerWord, ++w) {
    std::uint64_t word =
        foreign(Load(row + from)) | std::uint64_t{foreign(Load(row + from + kLanes))} << kLanes;
    if (n - from < kBitsPerWord) word &= (std::uint64_t{1} << (n - from)) - 1;
    bits[w] = word;
    any |= word;
  }
  return any;
}

}  // namespace

std::uint64_t MarkForeign(const std::uint8_t* row, std::int32_t n, const ValueSet& set,
                          std::uint64_t* bits) {
  if (set.size <= 2) {
    const __m256i first = _mm256_set1_epi8(static_cast<char>(set.values[0]));
    const __m256i second = _mm256_set1_epi8(static_cast<char>(set.values[1]));
    return MarkRow(row, n, bits, [first, second](__m256i cells) {
      const __m256i held =
          _mm256_or_si256(_mm256_cmpeq_epi8(cells, first), _mm256_cmpeq_epi8(cells, second));
      return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(held));
    });
  }
  const __m256i low_table = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(set.by_low_nibble[0])));
  const __m256i high_table = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(set.by_low_nibble[1])));
  // The bit of a high nibble h in its table's byte: 1 << (h % 8).
  const __m256i bit_of_high =
      _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                       32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  return MarkRow(row, n, bits, [=](__m256i cells) {
    const __m256i low = _mm256_and_si256(cells, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(cells, 4), nibble);
    // A cell's top bit picks the table of high nibbles 8..15.
    const __m256i held_highs = _mm256_blendv_epi8(_mm256_shuffle_epi8(low_table, low),
                                                  _mm256_shuffle_epi8(high_table, low), cells);
    const __m256i held = _mm256_and_si256(held_highs, _mm256_shuffle_epi8(bit_of_high, high));
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(held, _mm256_setzero_si256())));
  });
}

}  // namespace x86_avx2
}  // namespace gridcount
