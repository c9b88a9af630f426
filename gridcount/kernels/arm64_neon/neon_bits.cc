// The Advanced SIMD (NEON) bit counter of AArch64: 128-bit vectors of bits, and the folder's
// blocked counter where bytes cost less.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gridcount/kernels/arm64_neon/neon.h"
#include "gridcount/kernels/bit_rows.h"
#include "gridcount/kernels/bits_policy.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/ops.h"

namespace gridcount {
namespace arm64_neon {
namespace {

struct Bits128 {
  static constexpr int kBytes = 16;
  static constexpr int kWords = 2;
  // 5 rows by 3 vectors where the Pattern holds one value: 15 of the 32 registers.
  static constexpr int kOneValueRows = 5;
  static constexpr int kOneValueVecs = 3;
  static constexpr int kVecs = 6;
  // The finish's masks hold 4 bits per cell, as the blocked counter's (neon_blocks.cc).
  static constexpr int kFinishBytes = 16;
  static constexpr int kFinishLaneBits = 4;
  using Vec = uint64x2_t;
  static Vec Zero() { return vdupq_n_u64(0); }
  static Vec Load(const std::uint8_t* p) { return vreinterpretq_u64_u8(vld1q_u8(p)); }
  static Vec LoadWords(const std::uint64_t* w) { return vld1q_u64(w); }
  static void StoreWords(std::uint64_t* w, Vec v) { vst1q_u64(w, v); }
  static Vec And(Vec a, Vec b) { return vandq_u64(a, b); }
  static Vec Or(Vec a, Vec b) { return vorrq_u64(a, b); }
  static bool IsZero(Vec v) { return vmaxvq_u32(vreinterpretq_u32_u64(v)) == 0; }
  static std::int64_t Popcount(Vec v) { return vaddvq_u8(vcntq_u8(vreinterpretq_u8_u64(v))); }
  // Each 16-byte compare weighted 1, 2, .. 128 in each half, then three pairwise sums gather
  // the 64 bits in order.
  static std::uint64_t EqualMask64(const std::uint8_t* p, std::uint8_t v) {
    static constexpr std::uint8_t kWeights[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                  1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t weights = vld1q_u8(kWeights);
    const uint8x16_t value = vdupq_n_u8(v);
    uint8x16_t m[4];
    for (int k = 0; k < 4; ++k) m[k] = vandq_u8(vceqq_u8(vld1q_u8(p + 16 * k), value), weights);
    const uint8x16_t sums = vpaddq_u8(vpaddq_u8(m[0], m[1]), vpaddq_u8(m[2], m[3]));
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(sums, sums)), 0);
  }
  static void StoreShifted(std::uint8_t* out, const std::uint64_t* w, int s) {
    uint64x2_t bits = vld1q_u64(w);
    if (s != 0) {
      bits = vorrq_u64(vshlq_u64(bits, vdupq_n_s64(-s)), vshlq_u64(vld1q_u64(w + 1), vdupq_n_s64(64 - s)));
    }
    vst1q_u8(out, vreinterpretq_u8_u64(bits));
  }
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    const uint8x16_t differ = vmvnq_u8(vceqq_u8(vld1q_u8(p), vld1q_u8(q)));
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(differ), 4)), 0);
  }
};

// This set's own copy of the bit counter (gridcount/kernels/ops.h).
#include "gridcount/kernels/generic/bit_counter.h"

}  // namespace

std::int32_t CountBits(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                       PreparedCase& prepared) {
  return CountByBitsOrBytes<Bits128, Bits128>(grids, shape, rows, prepared, CountBlockedRows,
                                              kLanes, nullptr);
}

}  // namespace arm64_neon
}  // namespace gridcount
