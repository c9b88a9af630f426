// The AVX-512BW blocked counter: 64 lanes, the difference ORed into an accumulator by one
// ternary-logic instruction.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "gridcount/grid.h"
#include "gridcount/kernels/block_plan.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/ops.h"
#include "gridcount/kernels/probe_policy.h"
#include "gridcount/kernels/x86_avx512/avx512.h"

namespace gridcount {
namespace x86_avx512 {

namespace {

// This set's own copies of the generic templates (gridcount/kernels/ops.h).
#include "gridcount/kernels/generic/blocked.h"

struct Avx512 {
  static constexpr std::int32_t kLanes = x86_avx512::kLanes;
  static constexpr int kLaneBits = 1;
  static constexpr int kBlockRows = x86_avx512::kBlockRows;
  static constexpr int kBlockVecs = x86_avx512::kBlockVecs;
  // acc | (a ^ b) as a truth table over (acc, a, b): 1 where acc is, else where a != b.
  static constexpr int kOrXor = 0xF6;
  using Vec = __m512i;
  static Vec Load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
  static Vec Broadcast(std::uint8_t v) { return _mm512_set1_epi8(static_cast<char>(v)); }
  static Vec FromMask(std::uint64_t mask) { return _mm512_movm_epi8(mask); }
  static Vec OrDiffer(Vec acc, Vec a, Vec b) {
    return _mm512_ternarylogic_epi64(acc, a, b, kOrXor);
  }
  static std::uint64_t ZeroLanes(Vec v) { return _mm512_testn_epi8_mask(v, v); }
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    return _mm512_cmpneq_epi8_mask(Load(p), Load(q));
  }
};

}  // namespace

std::int32_t CountBlockedRows(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                              PreparedCase& prepared) {
  return CountBlockByBlock<Avx512>(grids, shape, rows, prepared);
}

}  // namespace x86_avx512
}  // namespace gridcount
