// The bit counter on 64-bit words, compiled without instruction-set flags.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "gridcount/kernels/bit_rows.h"
#include "gridcount/kernels/bits_policy.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/ops.h"
#include "gridcount/kernels/portable_words/words.h"
#include "gridcount/kernels/scalar.h"

namespace gridcount {
namespace portable_words {
namespace {

struct Words {
  static constexpr int kBytes = 8;
  static constexpr int kWords = 1;
  // 5 anchor rows by 3 words where the Pattern holds one value: one load serves 5 ANDs.
  static constexpr int kOneValueRows = 5;
  static constexpr int kOneValueVecs = 3;
  static constexpr int kVecs = 4;
  static constexpr int kFinishBytes = 8;
  static constexpr int kFinishLaneBits = 8;
  static constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;
  static constexpr std::uint64_t kHighBits = 0x8080808080808080;
  // Gathers bit 8 t of a word into bit 56 + t (every product term lands on its own bit).
  static constexpr std::uint64_t kGather = 0x0102040810204080;
  using Vec = std::uint64_t;

  // The 8 bytes at p as a little-endian word, on either byte order.
  static std::uint64_t LittleEndian(const std::uint8_t* p) {
    std::uint64_t w;
    __builtin_memcpy(&w, p, sizeof w);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
  }
  static Vec Zero() { return 0; }
  static Vec Load(const std::uint8_t* p) { return LittleEndian(p); }
  static Vec LoadWords(const std::uint64_t* w) { return *w; }
  static void StoreWords(std::uint64_t* w, Vec v) { *w = v; }
  static Vec And(Vec a, Vec b) { return a & b; }
  static Vec Or(Vec a, Vec b) { return a | b; }
  static bool IsZero(Vec v) { return v == 0; }
  static std::int64_t Popcount(Vec v) { return __builtin_popcountll(v); }
  // Bit 7 of each byte set where the byte is 0 (no carry crosses a byte).
  static std::uint64_t ZeroBytes(std::uint64_t x) {
    return ~(((x & kLowBits) + kLowBits) | x) & kHighBits;
  }
  static std::uint64_t EqualMask64(const std::uint8_t* p, std::uint8_t v) {
    const std::uint64_t broadcast = std::uint64_t{0x0101010101010101} * v;
    std::uint64_t mask = 0;
    for (int k = 0; k < 8; ++k) {
      const std::uint64_t zero = ZeroBytes(LittleEndian(p + 8 * k) ^ broadcast) >> 7;
      mask |= ((zero * kGather) >> 56) << (8 * k);
    }
    return mask;
  }
  static void StoreShifted(std::uint8_t* out, const std::uint64_t* w, int s) {
    std::uint64_t bits = s == 0 ? w[0] : w[0] >> s | w[1] << (64 - s);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    bits = __builtin_bswap64(bits);
#endif
    __builtin_memcpy(out, &bits, sizeof bits);
  }
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    return LittleEndian(p) ^ LittleEndian(q);
  }
};

// This set's own copy of the bit counter (gridcount/kernels/ops.h).
#include "gridcount/kernels/generic/bit_counter.h"

}  // namespace

std::int32_t CountBitsOrScalar(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                               PreparedCase& prepared) {
  return CountByBitsOrBytes<Words, Words>(grids, shape, rows, prepared, CountScalar, 1,
                                          MarkForeignScalar);
}

}  // namespace portable_words
}  // namespace gridcount
