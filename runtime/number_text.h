// Integers as decimal text, without locale: a two-digit table for general values and a
// table of the 256 ready texts for byte values.
#ifndef RUNTIME_NUMBER_TEXT_H_
#define RUNTIME_NUMBER_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace rt {

// Enough room for any 64-bit value with its sign.
constexpr std::size_t kMaxIntText = 20;

// Writes the shortest decimal form of `value` ("-" in front when negative) ending at `end`
// and returns its first character.
char* FormatIntBackward(std::int64_t value, char* end);

// A byte value's text, padded with NULs to four bytes so that it can be copied as one word;
// eight bytes an entry, so that an entry is one aligned load.
struct alignas(8) ByteText {
  char text[4];
  std::uint32_t length;
};

constexpr ByteText MakeByteText(int value, bool after_space) {
  ByteText t{{0, 0, 0, 0}, 0};
  int n = 0;
  if (after_space) t.text[n++] = ' ';
  if (value >= 100) t.text[n++] = static_cast<char>('0' + value / 100);
  if (value >= 10) t.text[n++] = static_cast<char>('0' + value / 10 % 10);
  t.text[n++] = static_cast<char>('0' + value % 10);
  t.length = static_cast<std::uint32_t>(n);
  return t;
}

constexpr std::array<ByteText, 256> MakeByteTextTable(bool after_space) {
  std::array<ByteText, 256> table{};
  for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = MakeByteText(v, after_space);
  return table;
}

// "0" .. "255", and " 0" .. " 255" for every value after the first of a row.
inline constexpr std::array<ByteText, 256> kByteText = MakeByteTextTable(false);
inline constexpr std::array<ByteText, 256> kSpaceByteText = MakeByteTextTable(true);

}  // namespace rt

#endif  // RUNTIME_NUMBER_TEXT_H_
