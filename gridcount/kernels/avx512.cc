// The AVX-512BW blocked counter: 64 lanes, the difference ORed into an accumulator by one
// ternary-logic instruction.
#include <immintrin.h>

#include "gridcount/kernels/avx512_blocks.h"
#include "gridcount/kernels/blocked.h"
#include "gridcount/kernels/needs_x86.h"

namespace gridcount {

static_assert((kCompiledFor & ~kAvx512FileNeeds) == 0,
              "compiled for an instruction set that its table rows do not need");
namespace {

struct Avx512 {
  static constexpr std::int32_t kLanes = 64;
  static constexpr int kLaneBits = 1;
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
  using Mask = __mmask64;
  static Mask MaskOf(std::uint64_t lanes) { return lanes; }
  // The masked load reads none of the other lanes' cells.
  static Vec LoadInto(Vec v, const std::uint8_t* p, Mask lanes) {
    return _mm512_mask_loadu_epi8(v, lanes, p);
  }
};

}  // namespace

std::int32_t CountAvx512Blocks(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                               CaseScratch& scratch) {
  return blocked::CountInBlocks<Avx512, Avx512Blocks::kRows, Avx512Blocks::kVecs,
                                Avx512Blocks::kPieces>(grids, shape, rows, scratch);
}

}  // namespace gridcount
