// The AVX-512 cell scanner: the 64-byte scanner (gridcount/kernels/generic/cell_scan64.h) over one
// 512-bit register, its bytes compared into mask registers, the digits before each one moved
// up by byte permutes (VBMI) and the tokens' values packed by a byte compress (VBMI2).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "gridcount/kernels/x86_avx512_vbmi2/avx512_vbmi2.h"
#include "runtime/text_reader.h"

namespace gridcount {
namespace x86_avx512_vbmi2 {

namespace {

// This set's own copies of the generic templates (gridcount/kernels/ops.h).
#include "gridcount/kernels/generic/blank.h"
#include "gridcount/kernels/generic/cell_scan64.h"

struct V {
  using Vec = __m512i;
  static Vec Load(const unsigned char* p) { return _mm512_loadu_si512(p); }
  static Vec Broadcast(std::uint8_t b) { return _mm512_set1_epi8(static_cast<char>(b)); }
  static Vec Add(Vec a, Vec b) { return _mm512_add_epi8(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm512_sub_epi8(a, b); }
  static std::uint64_t AtMost(Vec a, Vec b) { return _mm512_cmple_epu8_mask(a, b); }
  static std::uint64_t Equal(Vec a, Vec b) { return _mm512_cmpeq_epi8_mask(a, b); }
  static Vec ZeroUnless(std::uint64_t m, Vec v) { return _mm512_maskz_mov_epi8(m, v); }
  // The zeroing form under a full mask is the same instruction; the plain one leaves GCC 12
  // warning that its undefined source may be used uninitialized.
  static Vec Permute(Vec index, Vec v) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, index, v);
  }
  static Vec Permute2(Vec index, Vec v, Vec before) {
    return _mm512_permutex2var_epi8(v, index, before);
  }
  static Vec Compress(std::uint64_t m, Vec v) { return _mm512_maskz_compress_epi8(m, v); }
  static void Store(std::uint8_t* out, std::uint64_t m, Vec v) {
    _mm512_mask_storeu_epi8(out, m, v);
  }
};

}  // namespace

std::size_t ScanCells(const unsigned char** pos, const unsigned char* end, std::uint8_t* out,
                      std::size_t count) {
  return ScanCells<V>(pos, end, out, count);
}

}  // namespace x86_avx512_vbmi2
}  // namespace gridcount
