// The Advanced SIMD (NEON) blocked counter of AArch64 at 16 lanes. Every AArch64 CPU has these
// instructions, so the file needs no flags of its own.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "gridcount/grid.h"
#include "gridcount/kernels/arm64_neon/neon.h"
#include "gridcount/kernels/block_plan.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/ops.h"
#include "gridcount/kernels/probe_policy.h"

namespace gridcount {
namespace arm64_neon {
namespace {

// This set's own copies of the generic templates (gridcount/kernels/ops.h).
#include "gridcount/kernels/generic/blocked.h"

struct Neon {
  static constexpr std::int32_t kLanes = arm64_neon::kLanes;
  static constexpr int kBlockRows = arm64_neon::kBlockRows;
  static constexpr int kBlockVecs = arm64_neon::kBlockVecs;
  // Lane masks hold 4 bits per lane: narrowing each 16-bit pair of compare lanes by 4 bits
  // turns the vector into a 64-bit mask in one instruction (AArch64 has none that gathers a
  // bit per lane), and keeping only the lowest bit of each nibble leaves one bit per lane for
  // popcount and ctz.
  static constexpr int kLaneBits = 4;
  static constexpr std::uint64_t kLowBitOfEachNibble = 0x1111111111111111;
  using Vec = uint8x16_t;
  static Vec Load(const std::uint8_t* p) { return vld1q_u8(p); }
  static Vec Broadcast(std::uint8_t v) { return vdupq_n_u8(v); }
  static Vec FromMask(std::uint64_t mask) {
    static constexpr std::uint8_t kBitOfLane[kLanes] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                        1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t bytes = vcombine_u8(vdup_n_u8(static_cast<std::uint8_t>(mask)),
                                         vdup_n_u8(static_cast<std::uint8_t>(mask >> 8)));
    return vtstq_u8(bytes, vld1q_u8(kBitOfLane));
  }
  static Vec OrDiffer(Vec acc, Vec a, Vec b) { return vorrq_u8(acc, veorq_u8(a, b)); }
  static std::uint64_t LaneMask(Vec lanes) {
    const uint8x8_t nibbles = vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4);
    return vget_lane_u64(vreinterpret_u64_u8(nibbles), 0) & kLowBitOfEachNibble;
  }
  static std::uint64_t ZeroLanes(Vec v) { return LaneMask(vceqzq_u8(v)); }
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    return LaneMask(vmvnq_u8(vceqq_u8(Load(p), Load(q))));
  }
};

}  // namespace

std::int32_t CountBlockedRows(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                              PreparedCase& prepared) {
  return CountBlockByBlock<Neon>(grids, shape, rows, prepared);
}

}  // namespace arm64_neon
}  // namespace gridcount
