// For tests only: the x86 intrinsics that the AVX-512 kernel, the AVX2 foreign-cell marker and
// the VBMI2 cell scanner use, from SIMDe's portable implementations, found in place of the
// compiler's own header by the test builds of those files (tests/kernels/simde/*_over_simde.cc), so
// that their own lines run on any x86-64 CPU. The few that SIMDe 0.7.4 lacks are written
// below, lane by lane, as the instruction set defines them. Their vector work is counted as
// the 64-lane test kernel and the emulated scanner count theirs (tests/kernels/simde/simde_kernels.h).
#ifndef TESTS_KERNELS_SIMDE_IMMINTRIN_H_
#define TESTS_KERNELS_SIMDE_IMMINTRIN_H_

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx2.h>
#include <simde/x86/avx512.h>

#include <cstdint>
#include <cstring>

typedef simde__mmask64 __mmask64;

namespace simde_twins {

// Each compare of a whole vector that the blocked counter makes (the ternary logic of its
// OrDiffer, the mask compare of its Differ; the bit counter's finish makes the latter too),
// each window that the cell scanner packs, and each AND of whole vectors of bits that the bit
// counter makes (tests/kernels/simde/simde_kernels.cc).
extern std::int64_t block_compares;
extern std::int64_t packed_windows;
extern std::int64_t bit_ands;

inline std::uint64_t Bit(std::uint64_t mask, int t) { return (mask >> t) & 1; }

struct Bytes {
  std::uint8_t at[64];
};

inline Bytes BytesOf(simde__m512i v) {
  Bytes b;
  std::memcpy(b.at, &v, sizeof b.at);
  return b;
}

inline simde__m512i VectorOf(const Bytes& b) {
  simde__m512i v;
  std::memcpy(&v, b.at, sizeof b.at);
  return v;
}

}  // namespace simde_twins

// Debian's SIMDe answered 1 for a nonzero vector of one set word (the bit counter's zero test).
#undef _mm256_testz_si256
inline int _mm256_testz_si256(simde__m256i a, simde__m256i b) {
  std::uint64_t x[4], y[4];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  return ((x[0] & y[0]) | (x[1] & y[1]) | (x[2] & y[2]) | (x[3] & y[3])) == 0;
}

// The bit counter's ANDs, in its file alone (avx512_bits_over_simde.cc defines
// GRIDTOOLS_SIMDE_BIT_ANDS): the AVX2 foreign-cell marker ANDs bytes with the same intrinsic.
#ifdef GRIDTOOLS_SIMDE_BIT_ANDS
#undef _mm512_and_si512
#define _mm512_and_si512(a, b) (++simde_twins::bit_ands, simde_mm512_and_si512(a, b))
#undef _mm256_and_si256
#define _mm256_and_si256(a, b) (++simde_twins::bit_ands, simde_mm256_and_si256(a, b))
#endif

#undef _mm512_ternarylogic_epi64
#define _mm512_ternarylogic_epi64(a, b, c, imm8) \
  (++simde_twins::block_compares, simde_mm512_ternarylogic_epi64(a, b, c, imm8))

inline simde__mmask64 _mm512_cmpneq_epi8_mask(simde__m512i a, simde__m512i b) {
  ++simde_twins::block_compares;
  return ~simde_mm512_cmpeq_epi8_mask(a, b);
}

inline simde__mmask64 _mm512_testn_epi8_mask(simde__m512i a, simde__m512i b) {
  return simde_mm512_cmpeq_epi8_mask(simde_mm512_and_si512(a, b), simde_mm512_setzero_si512());
}

inline void _mm512_mask_storeu_epi8(void* p, simde__mmask64 m, simde__m512i v) {
  const simde_twins::Bytes b = simde_twins::BytesOf(v);
  for (int t = 0; t < 64; ++t) {
    if (simde_twins::Bit(m, t) != 0) static_cast<std::uint8_t*>(p)[t] = b.at[t];
  }
}

inline simde__m512i _mm512_maskz_compress_epi8(simde__mmask64 m, simde__m512i v) {
  ++simde_twins::packed_windows;
  const simde_twins::Bytes b = simde_twins::BytesOf(v);
  simde_twins::Bytes packed{};
  int n = 0;
  for (int t = 0; t < 64; ++t) {
    if (simde_twins::Bit(m, t) != 0) packed.at[n++] = b.at[t];
  }
  return simde_twins::VectorOf(packed);
}

#endif  // TESTS_KERNELS_SIMDE_IMMINTRIN_H_
