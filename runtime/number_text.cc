#include "runtime/number_text.h"

namespace rt {
namespace {

constexpr char kDigits2[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

char* FormatIntBackward(std::int64_t value, char* end) {
  // Work on the magnitude as unsigned so that the most negative value has one too.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char* p = end;
  // Integer division is slow, so do it for a group of two digits.
  while (magnitude >= 100) {
    std::size_t pair = static_cast<std::size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    *--p = kDigits2[pair + 1];
    *--p = kDigits2[pair];
  }
  if (magnitude >= 10) {
    std::size_t pair = static_cast<std::size_t>(magnitude) * 2;
    *--p = kDigits2[pair + 1];
    *--p = kDigits2[pair];
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--p = '-';
  return p;
}

}  // namespace rt
