// The Advanced SIMD foreign-cell marker: 16 cells at a time, by compares where the Pattern
// holds one or two values, else by table lookups that answer for any set of values.
#include <arm_neon.h>

#include "gridcount/kernels/arm64_neon/neon.h"
#include "gridcount/kernels/foreign.h"

namespace gridcount {
namespace arm64_neon {
namespace {
// 1 << (t % 8) for t = 0..15: each lane's bit in its byte when the lanes are gathered, and the
// bit of a high nibble t in its table's byte.
constexpr std::uint8_t kBitOf[kLanes] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};

// Marks the row word by word with `foreign`, which sets the lanes of the foreign cells among
// 16. AArch64 has no instruction that gathers a bit per lane: the lanes of four vectors, each
// kept as its bit of a byte, are added pairwise down to one 64-bit word.
template <class Foreign>
std::uint64_t MarkRow(const std::uint8_t* row, std::int32_t n, std::uint64_t* bits,
                      Foreign foreign) {
  const uint8x16_t lane_bit = vld1q_u8(kBitOf);
  std::uint64_t any = 0;
  for (std::int32_t from = 0, w = 0; from < n; from += kBitsPerWord, ++w) {
    uint8x16_t quarter[4];
    for (int q = 0; q < 4; ++q) {
      quarter[q] = vandq_u8(foreign(vld1q_u8(row + from + q * kLanes)), lane_bit);
    }
    const uint8x16_t halves =
        vpaddq_u8(vpaddq_u8(quarter[0], quarter[1]), vpaddq_u8(quarter[2], quarter[3]));
    const uint8x16_t bytes = vpaddq_u8(halves, halves);
    std::uint64_t word = vgetq_lane_u64(vreinterpretq_u64_u8(bytes), 0);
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
    const uint8x16_t first = vdupq_n_u8(set.values[0]);
    const uint8x16_t second = vdupq_n_u8(set.values[1]);
    return MarkRow(row, n, bits, [first, second](uint8x16_t cells) {
      return vmvnq_u8(vorrq_u8(vceqq_u8(cells, first), vceqq_u8(cells, second)));
    });
  }
  const uint8x16x2_t tables = {{vld1q_u8(set.by_low_nibble[0]), vld1q_u8(set.by_low_nibble[1])}};
  const uint8x16_t bit_of_high = vld1q_u8(kBitOf);
  return MarkRow(row, n, bits, [=](uint8x16_t cells) {
    // The low nibble indexes the first table, or the second (16 on) where the top bit is set.
    const uint8x16_t index = vorrq_u8(vandq_u8(cells, vdupq_n_u8(0x0F)),
                                      vandq_u8(vshrq_n_u8(cells, 3), vdupq_n_u8(0x10)));
    const uint8x16_t held =
        vandq_u8(vqtbl2q_u8(tables, index), vqtbl1q_u8(bit_of_high, vshrq_n_u8(cells, 4)));
    return vceqzq_u8(held);
  });
}

}  // namespace arm64_neon
}  // namespace gridcount
