// The Advanced SIMD (NEON) counters of AArch64: the row sweep and the blocked counter at 16
// lanes. Every AArch64 CPU has these instructions, so the file needs no flags of its own.
#include <arm_neon.h>

#include "gridcount/count_block.h"
#include "gridcount/count_kernels.h"
#include "gridcount/count_vector.h"

namespace gridcount {
namespace {

struct Neon {
  static constexpr std::int32_t kLanes = 16;
  using Vec = uint8x16_t;
  static Vec Load(const std::uint8_t* p) { return vld1q_u8(p); }
  static Vec Broadcast(std::uint8_t v) { return vdupq_n_u8(v); }
  static Vec Equal(Vec a, Vec b) { return vceqq_u8(a, b); }
  static Vec And(Vec a, Vec b) { return vandq_u8(a, b); }
  // The across-lane minimum, maximum and sum answer all, none and how many without first
  // gathering a bit per lane, which AArch64 has no single instruction for.
  static bool AllLanes(Vec v) { return vminvq_u8(v) == 0xFF; }
  static bool NoLane(Vec v) { return vmaxvq_u8(v) == 0; }
  static std::int32_t CountLanes(Vec v) { return vaddvq_u8(vshrq_n_u8(v, 7)); }
  static Vec FirstLanes(std::int32_t n) {
    static constexpr std::uint8_t kLaneIndex[kLanes] = {0, 1, 2,  3,  4,  5,  6,  7,
                                                        8, 9, 10, 11, 12, 13, 14, 15};
    return vcltq_u8(vld1q_u8(kLaneIndex), vdupq_n_u8(static_cast<std::uint8_t>(n)));
  }

  // For the blocked counter.
  // Lane masks hold 4 bits per lane: narrowing each 16-bit pair of compare lanes by 4 bits
  // turns the vector into a 64-bit mask in one instruction, and keeping only the lowest bit of
  // each nibble leaves one bit per lane for popcount and ctz.
  static constexpr int kLaneBits = 4;
  static constexpr std::uint64_t kLowBitOfEachNibble = 0x1111111111111111;
  static Vec Zero() { return vdupq_n_u8(0); }
  static Vec Broadcast(const std::uint8_t* p) { return vld1q_dup_u8(p); }
  static Vec OrDiffer(Vec acc, Vec a, Vec b) { return vorrq_u8(acc, veorq_u8(a, b)); }
  static std::uint64_t LaneMask(Vec lanes) {
    const uint8x8_t nibbles = vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4);
    return vget_lane_u64(vreinterpret_u64_u8(nibbles), 0) & kLowBitOfEachNibble;
  }
  static std::uint64_t ZeroLanes(Vec v) { return LaneMask(vceqzq_u8(v)); }
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    return LaneMask(vmvnq_u8(vceqq_u8(Load(p), Load(q))));
  }
  static Vec NonzeroFrom(std::int32_t n) { return vmvnq_u8(FirstLanes(n)); }
};

// 5 anchor rows by 3 vectors: CountCase's bands of 10 rows split into whole blocks, and GCC
// keeps the stage's 15 accumulators, 3 Image vectors and its broadcast cells and differences in
// the 32 vector registers, where at 5 x 4 and 6 x 4 it spills some of them in the inner loop.
// Measured under qemu-user on the generated file's cases (emulated time, so only as a check),
// in two runs: 5 x 3 took 0.79 to 0.84 of the time of 5 x 4, 0.82 to 0.86 of 6 x 4 and 0.94
// to 0.98 of 4 x 4.
constexpr int kBlockRows = 5;
constexpr int kBlockVecs = 3;

}  // namespace

std::int32_t CountRowsNeon(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                           std::int32_t last_row, CountContext& /*context*/) {
  return vector_count::CountRows<Neon>(grids, shape, first_row, last_row);
}

std::int32_t CountRowsNeonBlocks(const Grids& grids, const CaseShape& shape, std::int32_t first_row,
                                 std::int32_t last_row, CountContext& context) {
  return block_count::CountRows<Neon, kBlockRows, kBlockVecs>(grids, shape, first_row, last_row,
                                                              context);
}

}  // namespace gridcount
