// A buffered text input stream with the lenient integer read and the line skip. The
// physical end of the file and any byte 0x1A are end of text; neither is ever consumed, so
// every later read sees end of text again. Failures go to the program's pending error.
#ifndef RUNTIME_TEXT_READER_H_
#define RUNTIME_TEXT_READER_H_

#include <cstddef>
#include <cstdint>

#include "runtime/os.h"

namespace rt {

constexpr unsigned char kEndOfTextByte = 0x1A;

// A blank is any byte 0x00..0x20 except the end-of-text byte; a token is a run of the others
// above 0x20.
inline bool IsBlank(unsigned char c) { return c <= 0x20 && c != kEndOfTextByte; }
inline bool IsTokenByte(unsigned char c) { return c > 0x20; }

// The longest token an integer read takes; the rest of a longer run is the next token.
constexpr std::size_t kMaxTokenLength = 32;

// Converts one token: decimal with an optional sign and leading zeros in the signed 32-bit
// range, or "$", "x", "X", "0x", "0X" and 1 or more hexadecimal digits up to FFFFFFFF, taken
// as the signed 32-bit number with the same bits. Returns false for anything else.
bool ParseIntToken(const char* text, std::size_t length, std::int32_t* value);

class TextReader {
 public:
  // The smallest buffer a reader accepts.
  static constexpr std::size_t kMinCapacity = 2 * kMaxTokenLength;

  // REQUIRES: capacity >= kMinCapacity; `buffer` outlives the reader.
  TextReader(char* buffer, std::size_t capacity);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens an existing file. On failure the error becomes pending and the stream stays closed.
  void Open(const char* name);
  bool is_open() const { return file_ != os::kNoFile; }

  enum class Read { kValue, kEndOfText };
  // Skips bytes 0x00..0x20 except 0x1A, then reads one token. At end of text *value is 0
  // and no error is set. A token that is not an integer sets the pending error 106.
  Read ReadInt(std::int32_t* value) {
    // Nearly every token is a few plain digits that end before the buffer does: those are
    // converted here, inline, as they are scanned. Nine digits cannot overflow.
    constexpr std::ptrdiff_t kFastDigits = 9;
    unsigned char* p = pos_;
    while (IsBlank(*p)) ++p;
    unsigned char* q = p;
    std::uint32_t v = 0;
    for (unsigned d; q - p < kFastDigits && (d = *q - static_cast<unsigned>('0')) <= 9; ++q) {
      v = v * 10 + d;
    }
    if (q > p && q < end_ && !IsTokenByte(*q)) {
      pos_ = q;
      *value = static_cast<std::int32_t>(v);
      return Read::kValue;
    }
    return ReadIntSlow(value);
  }
  // Consumes everything up to and including the next CR, and an LF right after it. Stops at
  // end of text without error.
  void SkipLine();
  // Whether the stream is known to stand at end of text, where every later read gives
  // nothing. False also where the buffer is used up and no refill has looked further yet.
  bool AtEndOfText() const { return *pos_ == kEndOfTextByte && (pos_ < end_ || at_end_); }
  void Close();

 private:
  // Reads the next block into the buffer; false at end of file or on a failed read.
  bool Refill();
  Read ReadIntSlow(std::int32_t* value);
  Read ReadSplitToken(std::int32_t* value);

  // The byte after the data is always 0x1A, so that the scanning loops need no bound check:
  // they stop there as they do at a real 0x1A, and pos_ == end_ tells the two apart.
  unsigned char* const buffer_;
  const std::size_t capacity_;
  unsigned char* pos_;
  unsigned char* end_;
  os::File file_ = os::kNoFile;
  bool at_end_ = false;
};

}  // namespace rt

#endif  // RUNTIME_TEXT_READER_H_
