#include "runtime/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace rt {
namespace {

std::string Format(std::int64_t v) {
  char text[kMaxIntText];
  char* end = text + sizeof(text);
  return std::string(FormatIntBackward(v, end), end);
}

TEST(NumberText, IntegersAtDigitBoundariesAndLimits) {
  struct Row {
    std::int64_t value;
    const char* text;
  };
  const Row kRows[] = {
      {0, "0"},
      {7, "7"},
      {9, "9"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {101, "101"},
      {1500, "1500"},
      {-1, "-1"},
      {-10, "-10"},
      {2147483647, "2147483647"},
      {-2147483648LL, "-2147483648"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const Row& row : kRows) EXPECT_EQ(Format(row.value), row.text) << "value " << row.value;
}

TEST(NumberText, EveryByteValueHasItsShortestText) {
  for (int v = 0; v < 256; ++v) {
    const ByteText& plain = kByteText[static_cast<std::size_t>(v)];
    const ByteText& spaced = kSpaceByteText[static_cast<std::size_t>(v)];
    EXPECT_EQ(std::string(plain.text, plain.length), std::to_string(v));
    EXPECT_EQ(std::string(spaced.text, spaced.length), " " + std::to_string(v));
  }
}

}  // namespace
}  // namespace rt
