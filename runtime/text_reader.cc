#include "runtime/text_reader.h"

#include <cstring>

#include "runtime/error_codes.h"
#include "runtime/pending_error.h"

namespace rt {
namespace {

constexpr unsigned char kCR = '\r';
constexpr unsigned char kLF = '\n';

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(const char* p, const char* end, std::int32_t* value) {
  if (p == end) return false;
  std::uint32_t v = 0;
  for (; p < end; ++p) {
    int d = HexDigit(*p);
    if (d < 0 || v > 0x0FFFFFFFu) return false;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  *value = static_cast<std::int32_t>(v);
  return true;
}

bool ParseDecimal(const char* p, const char* end, std::int32_t* value) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end) return false;
  // The magnitude may reach 2^31 for a negative value.
  const std::uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint32_t v = 0;
  for (; p < end; ++p) {
    unsigned d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (d > 9) return false;
    if (v > limit / 10 || (v == limit / 10 && d > limit % 10)) return false;
    v = v * 10 + d;
  }
  *value = static_cast<std::int32_t>(negative ? 0u - v : v);
  return true;
}

}  // namespace

bool ParseIntToken(const char* text, std::size_t length, std::int32_t* value) {
  const char* end = text + length;
  if (length >= 1 && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) {
    return ParseHex(text + 1, end, value);
  }
  if (length >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseHex(text + 2, end, value);
  }
  return ParseDecimal(text, end, value);
}

TextReader::TextReader(char* buffer, std::size_t capacity, CellScanner scanner)
    : buffer_(reinterpret_cast<unsigned char*>(buffer)),
      capacity_(capacity - 1),  // one byte for the 0x1A after the data
      scanner_(scanner),
      pos_(buffer_),
      end_(buffer_) {
  *end_ = kEndOfTextByte;
}

void TextReader::Open(const char* name) {
  os::File file;
  int error = os::OpenForReading(name, &file);
  if (error != kOk) {
    SetPendingError(error);
    return;
  }
  file_ = file;
  pos_ = end_ = buffer_;
  *end_ = kEndOfTextByte;
  at_end_ = false;
}

bool TextReader::Refill() {
  if (at_end_) return false;
  std::size_t got = 0;
  int error = is_open() ? os::Read(file_, buffer_, capacity_, &got) : kErrFileNotOpen;
  if (error != kOk) SetPendingError(error);
  pos_ = buffer_;
  end_ = buffer_ + got;
  *end_ = kEndOfTextByte;
  if (got == 0) at_end_ = true;
  return got != 0;
}

TextReader::Read TextReader::ReadIntSlow(std::int32_t* value) {
  *value = 0;
  const unsigned char* p = pos_;
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (p < end_) break;
    pos_ = p;
    if (!Refill()) return Read::kEndOfText;
    p = pos_;
  }
  pos_ = p;
  if (*p == kEndOfTextByte) return Read::kEndOfText;

  // Other tokens that lie whole in the buffer are converted where they stand.
  const unsigned char* limit =
      end_ - p > static_cast<std::ptrdiff_t>(kMaxTokenLength) ? p + kMaxTokenLength : end_;
  const unsigned char* q = p;
  while (q < limit && IsTokenByte(*q)) ++q;
  if (q == end_ && q - p < static_cast<std::ptrdiff_t>(kMaxTokenLength)) {
    return ReadSplitToken(value);
  }
  pos_ = q;
  if (!ParseIntToken(reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p), value)) {
    *value = 0;
    SetPendingError(kErrInvalidNumber);
  }
  return Read::kValue;
}

// The token runs into the end of the buffer: gather it across refills.
TextReader::Read TextReader::ReadSplitToken(std::int32_t* value) {
  char token[kMaxTokenLength];
  std::size_t length = 0;
  while (length < kMaxTokenLength) {
    if (pos_ == end_ && !Refill()) break;
    if (!IsTokenByte(*pos_)) break;
    token[length++] = static_cast<char>(*pos_++);
  }
  if (!ParseIntToken(token, length, value)) {
    *value = 0;
    SetPendingError(kErrInvalidNumber);
  }
  return Read::kValue;
}

std::size_t TextReader::ReadCells(std::uint8_t* out, std::size_t count) {
  // The position lives in a local for the whole row: were it kept in pos_, every byte stored
  // through `out` could alias pos_ and end_ and force them to be loaded again per token.
  const unsigned char* p = pos_;
  const unsigned char* const end = end_;
  std::size_t n = 0;
  std::uint32_t v;
  if (scanner_ == nullptr) {
    for (; n < count; ++n) {
      const unsigned char* after = ScanShortNumber(p, end, &v);
      if (after == nullptr) break;
      out[n] = static_cast<std::uint8_t>(v);
      p = after;
    }
  } else {
    // The scanner leaves whatever it does not take to the token-by-token read, one token at a
    // time, and is asked again after each: a rare odd token costs only itself.
    while (n < count) {
      n += scanner_(&p, end, out + n, count - n);
      if (n == count) break;
      const unsigned char* after = ScanShortNumber(p, end, &v);
      if (after == nullptr) break;
      out[n++] = static_cast<std::uint8_t>(v);
      p = after;
    }
  }
  pos_ = p;
  return n;
}

void TextReader::SkipLine() {
  for (;;) {
    const unsigned char* p = pos_;
    while (*p != kCR && *p != kEndOfTextByte) ++p;
    pos_ = p;
    if (p < end_) {
      if (*p == kEndOfTextByte) return;
      ++pos_;  // the CR
      if (pos_ == end_ && !Refill()) return;
      if (*pos_ == kLF) ++pos_;
      return;
    }
    if (!Refill()) return;
  }
}

void TextReader::Close() {
  if (!is_open()) {
    SetPendingError(kErrFileNotOpen);
    return;
  }
  int error = os::Close(file_);
  file_ = os::kNoFile;
  if (error != kOk) SetPendingError(error);
}

}  // namespace rt
