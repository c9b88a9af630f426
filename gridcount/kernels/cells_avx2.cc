// The AVX2 cell scanner: 32 bytes at a time, it finds the digits and blanks, takes every token
// of one to three digits that ends in a blank before the first byte of anything else, and
// packs the tokens' values into the cells through a table of byte shuffles.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/text_reader.h"

namespace gridcount {
namespace {

constexpr int kWindow = 32;
// A window's four 8-byte stores reach at most 12 cells and 8 bytes past its first cell: with
// this much room left in the row they go straight to the cells.
constexpr std::size_t kDirectStoreRoom = kWindow;

// For each 8-bit mask, the places of its set bits in order, as the byte indexes of a shuffle
// that packs those bytes of an 8-byte group to its front.
constexpr std::array<std::uint64_t, 256> PackTable() {
  std::array<std::uint64_t, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    std::uint64_t indexes = 0;
    int at = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (mask & (1u << bit)) indexes |= static_cast<std::uint64_t>(bit) << (8 * at++);
    }
    table[mask] = indexes;
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kPack = PackTable();

// The vector moved up by one and by two bytes across its two halves, zeros shifted in: byte i
// then holds byte i - 1 (i - 2) of the window, and the byte before the window counts as none.
__m256i ShiftUp1(__m256i v) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
}
__m256i ShiftUp2(__m256i v) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 14);
}

std::uint32_t Mask(__m256i v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }

}  // namespace

// A CellScanner (runtime/text_reader.h).
std::size_t ScanCellsAvx2(const unsigned char** pos, const unsigned char* end, std::uint8_t* out,
                          std::size_t count) {
  const unsigned char* p = *pos;
  std::size_t n = 0;
  // Low 8 bits of ten and a hundred times each digit, looked up rather than multiplied: AVX2
  // has no byte multiply. A non-digit's zero looks up zero.
  const __m256i tens = _mm256_setr_epi8(0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 0, 0, 0, 0,
                                        10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 0, 0, 0);
  const __m256i hundreds = _mm256_setr_epi8(
      0, 100, static_cast<char>(200), 44, static_cast<char>(144), static_cast<char>(244), 88,
      static_cast<char>(188), 32, static_cast<char>(132), 0, 0, 0, 0, 0, 0, 0, 100,
      static_cast<char>(200), 44, static_cast<char>(144), static_cast<char>(244), 88,
      static_cast<char>(188), 32, static_cast<char>(132), 0, 0, 0, 0, 0, 0);
  while (n < count && end - p >= kWindow) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // Unsigned compares through the minimum: a byte is at most x where min(byte, x) is itself.
    const __m256i digit_value = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
    const __m256i is_digit =
        _mm256_cmpeq_epi8(_mm256_min_epu8(digit_value, _mm256_set1_epi8(9)), digit_value);
    const __m256i is_blank = _mm256_andnot_si256(
        _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(rt::kEndOfTextByte)),
        _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(0x20)), bytes));
    const std::uint32_t digits = Mask(is_digit);
    const std::uint32_t blanks = Mask(is_blank);
    // Anything but a digit or a blank (a sign, a letter, 0x1A, a byte from 0x80 up), and the
    // fourth digit of a run, end what this window can take: that token goes to the reader.
    const std::uint32_t odd = ~(digits | blanks) | (digits & digits << 1 & digits << 2 & digits << 3);
    const std::uint32_t before_odd = (odd - 1) & ~odd;
    // A token is taken where its last digit is followed by a blank that comes before the first
    // odd byte; at the window's last byte what follows is unknown, so no token ends there.
    std::uint32_t taken = digits & ~(digits >> 1) & blanks >> 1 & before_odd >> 1;
    if (taken == 0) break;
    const std::size_t room = count - n;
    int cells = __builtin_popcount(taken);
    for (; static_cast<std::size_t>(cells) > room; --cells) {
      taken &= ~(1u << (31 - __builtin_clz(taken)));
    }

    // At each token's last digit, its value: that digit, ten times the one before, and a
    // hundred times the one before that where the token has three digits.
    const __m256i digit = _mm256_and_si256(digit_value, is_digit);
    const __m256i value = _mm256_add_epi8(
        _mm256_add_epi8(digit, _mm256_shuffle_epi8(tens, ShiftUp1(digit))),
        _mm256_shuffle_epi8(hundreds, _mm256_and_si256(ShiftUp2(digit), ShiftUp1(is_digit))));
    // Each 8-byte group packed to its front; the shuffle works within 16-byte halves, so the
    // upper group of each half picks from bytes 8..15.
    const std::uint64_t kUpperGroup = 0x0808080808080808u;
    const __m256i packed = _mm256_shuffle_epi8(
        value, _mm256_setr_epi64x(static_cast<long long>(kPack[taken & 0xFF]),
                                  static_cast<long long>(kPack[taken >> 8 & 0xFF] + kUpperGroup),
                                  static_cast<long long>(kPack[taken >> 16 & 0xFF]),
                                  static_cast<long long>(kPack[taken >> 24] + kUpperGroup)));
    const __m128i low = _mm256_castsi256_si128(packed);
    const __m128i high = _mm256_extracti128_si256(packed, 1);
    const int in0 = __builtin_popcount(taken & 0xFF);
    const int in1 = __builtin_popcount(taken >> 8 & 0xFF);
    const int in2 = __builtin_popcount(taken >> 16 & 0xFF);
    // Each group's 8 bytes go where the cells before it end; bytes past the window's cells
    // land in cells that later ones overwrite, so only a row's last cells need a copy.
    std::uint8_t staged[kWindow];
    std::uint8_t* to = room >= kDirectStoreRoom ? out + n : staged;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + in0), _mm_unpackhi_epi64(low, low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + in0 + in1), high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + in0 + in1 + in2),
                     _mm_unpackhi_epi64(high, high));
    if (to == staged) {
      for (int i = 0; i < cells; ++i) out[n + static_cast<std::size_t>(i)] = staged[i];
    }
    n += static_cast<std::size_t>(cells);
    p += kWindow - __builtin_clz(taken);  // just past the last token taken
  }
  *pos = p;
  return n;
}

}  // namespace gridcount
