// The AVX2 cell scanner: 64 bytes at a time, it finds the digits and blanks, takes every token
// of one to three digits that ends in a blank before the first byte of anything else, and
// packs the tokens' values into the cells through a table of byte shuffles, or through one
// fixed shuffle where the tokens end a fixed stride apart.
//
// Plain text goes through windows side by side, each carrying the one before's digits, so no
// window waits on where the last one's tokens ended. Any window that holds something else, or
// more tokens than the row has room for, goes instead to a loop that starts each window just
// after the last token taken and stops exactly where it must.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "gridcount/kernels/x86_avx2/avx2.h"
#include "runtime/text_reader.h"

namespace gridcount {
namespace x86_avx2 {

namespace {

// This set's own copy of the reader's blank (gridcount/kernels/ops.h).
#include "gridcount/kernels/generic/blank.h"

// Two vectors a step: the step's masks fill a 64-bit word, and each step waits on the one
// before only for where its last token ended.
constexpr int kWindow = 64;
// A window's eight 8-byte stores reach at most 28 cells and 8 bytes past its first cell: with
// this much room left in the row they go straight to the cells.
constexpr std::size_t kDirectStoreRoom = kWindow;

// For each 8-bit mask, the places of its set bits in order, as the byte indexes of a shuffle
// that packs those bytes of an 8-byte group to its front.
// A plain array in a struct, not std::array: this file's AVX2 flags must not reach an inline
// function that other files share.
struct Packs {
  std::uint64_t at[256];
};
constexpr Packs PackTable() {
  Packs table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    std::uint64_t indexes = 0;
    int at = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (mask & (1u << bit)) indexes |= static_cast<std::uint64_t>(bit) << (8 * at++);
    }
    table.at[mask] = indexes;
  }
  return table;
}
constexpr Packs kPack = PackTable();

// `v` moved up by `n` bytes across its two halves, the last bytes of `before` shifted in: byte
// i then holds byte i - n of the text.
template <int n>
__m256i ShiftUp(__m256i v, __m256i before) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(before, v, 0x21), 16 - n);
}

std::uint64_t Mask(__m256i v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }

// 32 bytes of text: which are digits and which blanks, and each digit's value (zero elsewhere).
struct Classes {
  __m256i is_digit, digit;
  std::uint64_t digits, blanks;
};

Classes Classify(const unsigned char* p) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  // Unsigned compares through the minimum: a byte is at most x where min(byte, x) is itself.
  const __m256i digit_value = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  const __m256i is_digit =
      _mm256_cmpeq_epi8(_mm256_min_epu8(digit_value, _mm256_set1_epi8(9)), digit_value);
  const __m256i is_blank =
      _mm256_andnot_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(rt::kEndOfTextByte)),
                          _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(0x20)), bytes));
  return {is_digit, _mm256_and_si256(digit_value, is_digit), Mask(is_digit), Mask(is_blank)};
}

// At each digit, the value of the digits up to it: that digit, ten times the one before, and
// a hundred times the one before that where it is a digit too, in 8 bits. `before` is the
// 32 bytes in front. Looked up rather than multiplied: AVX2 has no byte multiply.
__m256i Values(const Classes& at, const Classes& before) {
  const __m256i tens = _mm256_setr_epi8(0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 0, 0, 0, 0,
                                        10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 0, 0, 0);
  const __m256i hundreds = _mm256_setr_epi8(
      0, 100, static_cast<char>(200), 44, static_cast<char>(144), static_cast<char>(244), 88,
      static_cast<char>(188), 32, static_cast<char>(132), 0, 0, 0, 0, 0, 0, 0, 100,
      static_cast<char>(200), 44, static_cast<char>(144), static_cast<char>(244), 88,
      static_cast<char>(188), 32, static_cast<char>(132), 0, 0, 0, 0, 0, 0);
  const __m256i one_back = ShiftUp<1>(at.digit, before.digit);
  const __m256i two_back = _mm256_and_si256(ShiftUp<2>(at.digit, before.digit),
                                            ShiftUp<1>(at.is_digit, before.is_digit));
  return _mm256_add_epi8(_mm256_add_epi8(at.digit, _mm256_shuffle_epi8(tens, one_back)),
                         _mm256_shuffle_epi8(hundreds, two_back));
}

// The bytes of `values` at the set bits of `taken`, packed in order from `to` on; writes 8
// bytes for each of the four 8-byte groups. Returns past the last one packed.
std::uint8_t* Pack(__m256i values, std::uint32_t taken, std::uint8_t* to) {
  // The shuffle works within 16-byte halves, so the upper group of each picks from bytes 8..15.
  constexpr std::uint64_t kUpperGroup = 0x0808080808080808u;
  const __m256i packed = _mm256_shuffle_epi8(
      values, _mm256_setr_epi64x(static_cast<long long>(kPack.at[taken & 0xFF]),
                                 static_cast<long long>(kPack.at[taken >> 8 & 0xFF] + kUpperGroup),
                                 static_cast<long long>(kPack.at[taken >> 16 & 0xFF]),
                                 static_cast<long long>(kPack.at[taken >> 24] + kUpperGroup)));
  const __m128i low = _mm256_castsi256_si128(packed);
  const __m128i high = _mm256_extracti128_si256(packed, 1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), low);
  to += __builtin_popcount(taken & 0xFF);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_unpackhi_epi64(low, low));
  to += __builtin_popcount(taken >> 8 & 0xFF);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), high);
  to += __builtin_popcount(taken >> 16 & 0xFF);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_unpackhi_epi64(high, high));
  return to + __builtin_popcount(taken >> 24);
}

// Tokens that end a fixed stride apart through the whole window, as in rows of values that
// all have one digit or all three, each followed by one blank: their values are every
// stride-th byte from the first token's end, packed with one fixed shuffle in place of a
// table lookup for each 8 bytes. Returns past the last value stored, or null when `taken` is
// not such a mask; stores 16 bytes for stride 4 and 32 for stride 2.
std::uint8_t* PackStrided(__m256i low, __m256i high, std::uint64_t taken, std::uint8_t* to) {
  constexpr std::uint64_t kEvery4 = 0x1111111111111111u;
  constexpr std::uint64_t kEvery2 = 0x5555555555555555u;
  const int phase = __builtin_ctzll(taken);
  constexpr char kNone = -128;  // a shuffle index that gives 0
  if (phase < 4 && taken == kEvery4 << phase) {
    // Bytes phase, phase + 4, ... of each 16-byte half to its first 4 bytes; then the halves'
    // first 4 bytes side by side.
    const __m256i pick = _mm256_add_epi8(
        _mm256_setr_epi8(0, 4, 8, 12, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                         kNone, kNone, kNone, 0, 4, 8, 12, kNone, kNone, kNone, kNone, kNone, kNone,
                         kNone, kNone, kNone, kNone, kNone, kNone),
        _mm256_set1_epi8(static_cast<char>(phase)));
    const __m256i halves = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
    const __m256i a = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(low, pick), halves);
    const __m256i b = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(high, pick), halves);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_unpacklo_epi64(_mm256_castsi256_si128(a), _mm256_castsi256_si128(b)));
    return to + 16;
  }
  if (phase < 2 && taken == kEvery2 << phase) {
    // Bytes phase, phase + 2, ... of each 16-byte half to its first 8 bytes; then the halves'
    // first 8 bytes side by side.
    const __m256i pick =
        _mm256_add_epi8(_mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, kNone, kNone, kNone, kNone,
                                         kNone, kNone, kNone, kNone, 0, 2, 4, 6, 8, 10, 12, 14,
                                         kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone),
                        _mm256_set1_epi8(static_cast<char>(phase)));
    const __m256i a = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(low, pick), 0x08);
    const __m256i b = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(high, pick), 0x08);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_permute2x128_si256(a, b, 0x20));
    return to + 32;
  }
  return nullptr;
}

// The values of the tokens that end at the set bits of `taken`, `cells` of them, stored in
// order from out[0]; `before` is the 32 bytes in front of `low`. With `room` for a window's
// eight 8-byte stores they go straight to the cells: bytes packed past the window's cells land
// in cells that later ones overwrite. Only a row's last cells go through a copy.
__attribute__((always_inline)) inline void StoreTaken(const Classes& before, const Classes& low,
                                                      const Classes& high, std::uint64_t taken,
                                                      std::size_t cells, std::size_t room,
                                                      std::uint8_t* out) {
  std::uint8_t staged[kWindow];
  std::uint8_t* const to = room >= kDirectStoreRoom ? out : staged;
  const __m256i low_values = Values(low, before);
  const __m256i high_values = Values(high, low);
  if (PackStrided(low_values, high_values, taken, to) == nullptr) {
    Pack(high_values, static_cast<std::uint32_t>(taken >> 32),
         Pack(low_values, static_cast<std::uint32_t>(taken), to));
  }
  if (to == staged) {
    for (std::size_t i = 0; i < cells; ++i) out[i] = staged[i];
  }
}

// The bytes of a window that no token of it can run through: anything but a digit or a blank
// (a sign, a letter, 0x1A, a byte from 0x80 up), and the fourth digit of a run, counted into
// `digits_before`, the digits of the window in front (0 where its bytes count as no digit).
// Such a byte ends what a window can take: its token goes to the reader.
std::uint64_t OddBytes(std::uint64_t digits, std::uint64_t blanks, std::uint64_t digits_before) {
  const std::uint64_t one_back = digits << 1 | digits_before >> 63;
  const std::uint64_t two_back = digits << 2 | digits_before >> 62;
  const std::uint64_t three_back = digits << 3 | digits_before >> 61;
  return ~(digits | blanks) | (digits & one_back & two_back & three_back);
}

// Takes tokens window by window from `*pos` on, while every byte of a window is a digit or a
// blank, no run of digits is longer than three, the byte after the window is in the text and
// the row has room for the window's tokens. A token that runs past a window's end is taken in
// the next. Leaves *pos just after the last token taken; returns how many it took.
std::size_t ScanPlainWindows(const unsigned char** pos, const unsigned char* end, std::uint8_t* out,
                             std::size_t count) {
  const unsigned char* p = *pos;
  const unsigned char* taken_end = p;
  std::size_t n = 0;
  // The bytes before the first window count as no digit.
  Classes before = {_mm256_setzero_si256(), _mm256_setzero_si256(), 0, 0};
  std::uint64_t digits_before = 0;
  while (end - p > kWindow) {
    const Classes low = Classify(p);
    const Classes high = Classify(p + kWindow / 2);
    const std::uint64_t digits = low.digits | high.digits << 32;
    const std::uint64_t blanks = low.blanks | high.blanks << 32;
    if (OddBytes(digits, blanks, digits_before) != 0) break;
    // A digit followed by a blank ends a token; the byte after the window tells for its last.
    const std::uint64_t blank_after = IsBlank(p[kWindow]) ? std::uint64_t{1} << 63 : 0;
    const std::uint64_t taken = digits & (blanks >> 1 | blank_after);
    const std::size_t cells = static_cast<std::size_t>(__builtin_popcountll(taken));
    if (cells > count - n) break;
    if (taken != 0) {
      StoreTaken(before, low, high, taken, cells, count - n, out + n);
      n += cells;
      taken_end = p + kWindow - __builtin_clzll(taken);
    }
    before = high;
    digits_before = digits;
    p += kWindow;
  }
  *pos = taken_end;
  return n;
}

}  // namespace

std::size_t ScanCells(const unsigned char** pos, const unsigned char* end, std::uint8_t* out,
                      std::size_t count) {
  const unsigned char* p = *pos;
  std::size_t n = ScanPlainWindows(&p, end, out, count);
  // The byte before each window here counts as no digit.
  const Classes none = {_mm256_setzero_si256(), _mm256_setzero_si256(), 0, 0};
  while (n < count && end - p >= kWindow) {
    const Classes low = Classify(p);
    const Classes high = Classify(p + kWindow / 2);
    const std::uint64_t digits = low.digits | high.digits << 32;
    const std::uint64_t blanks = low.blanks | high.blanks << 32;
    const std::uint64_t odd = OddBytes(digits, blanks, 0);
    const std::uint64_t before_odd = (odd - 1) & ~odd;
    // A token is taken where its last digit is followed by a blank that comes before the first
    // odd byte; at the window's last byte what follows is unknown, so no token ends there.
    std::uint64_t taken = digits & ~(digits >> 1) & blanks >> 1 & before_odd >> 1;
    if (taken == 0) break;
    const std::size_t room = count - n;
    std::size_t cells = static_cast<std::size_t>(__builtin_popcountll(taken));
    for (; cells > room; --cells) taken &= ~(std::uint64_t{1} << (63 - __builtin_clzll(taken)));
    StoreTaken(none, low, high, taken, cells, room, out + n);
    n += cells;
    p += kWindow - __builtin_clzll(taken);  // just past the last token taken
  }
  *pos = p;
  return n;
}

}  // namespace x86_avx2
}  // namespace gridcount
