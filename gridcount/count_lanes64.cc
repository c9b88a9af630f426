#include "gridcount/count_lanes64.h"

#include "gridcount/count_block.h"

namespace gridcount {
namespace {

// Each operation lane by lane, the way the vector instructions define it.
struct Lanes64 {
  static constexpr std::int32_t kLanes = 64;
  static constexpr int kLaneBits = 1;
  struct Vec {
    std::uint8_t lane[kLanes];
  };
  static Vec Zero() { return Vec{}; }
  static Vec Load(const std::uint8_t* p) {
    Vec v;
    for (int t = 0; t < kLanes; ++t) v.lane[t] = p[t];
    return v;
  }
  static Vec Broadcast(const std::uint8_t* p) {
    Vec v;
    for (int t = 0; t < kLanes; ++t) v.lane[t] = *p;
    return v;
  }
  static Vec OrDiffer(Vec acc, Vec a, Vec b) {
    for (int t = 0; t < kLanes; ++t) acc.lane[t] |= a.lane[t] ^ b.lane[t];
    return acc;
  }
  static std::uint64_t ZeroLanes(Vec v) {
    std::uint64_t mask = 0;
    for (int t = 0; t < kLanes; ++t) mask |= std::uint64_t{v.lane[t] == 0} << t;
    return mask;
  }
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    std::uint64_t mask = 0;
    for (int t = 0; t < kLanes; ++t) mask |= std::uint64_t{p[t] != q[t]} << t;
    return mask;
  }
  static Vec NonzeroFrom(std::int32_t n) {
    Vec v;
    for (int t = 0; t < kLanes; ++t) v.lane[t] = t < n ? 0 : 0xFF;
    return v;
  }
};

constexpr int kBlockRows = 5;
constexpr int kBlockVecs = 4;

}  // namespace

std::int32_t CountRowsLanes64Blocks(const Grids& grids, const CaseShape& shape,
                                    std::int32_t first_row, std::int32_t last_row,
                                    CountContext& context) {
  return block_count::CountRows<Lanes64, kBlockRows, kBlockVecs>(grids, shape, first_row, last_row,
                                                                 context);
}

}  // namespace gridcount
