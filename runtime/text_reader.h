// Reads integers and skips lines from a file through a fixed buffer. Reading halts for good
// at the file's end or at the first 0x1A byte: the reader never steps past either, so later
// calls keep finding the end. Errors land in the program's pending error, never in a result.
#ifndef RUNTIME_TEXT_READER_H_
#define RUNTIME_TEXT_READER_H_

#include <cstddef>
#include <cstdint>

#include "runtime/os.h"

namespace rt {

constexpr unsigned char kEndOfTextByte = 0x1A;

// Control characters and the space separate tokens, except 0x1A, which ends the text.
constexpr bool IsBlank(unsigned char c) { return c <= 0x20 && c != kEndOfTextByte; }
inline bool IsTokenByte(unsigned char c) { return c > 0x20; }

// Longer runs of token bytes are cut here; what is left over is read as a token of its own.
constexpr std::size_t kMaxTokenLength = 32;

// Turns one token into an int32. Decimal may carry a sign and leading zeros but must fit;
// hexadecimal comes after a $, x or 0x prefix (any case), unsigned, and its 32 bits are
// reinterpreted. False means the token is no number we accept.
bool ParseIntToken(const char* text, std::size_t length, std::int32_t* value);

// Reads cells in bulk from a reader's buffered text, faster than token by token where the CPU
// allows: from *pos on, each token after its blanks, while the tokens are plain numbers of a
// few digits, it stores the low 8 bits of each in out[0], out[1], ... and returns how many.
// It takes a token only where the reader's own read would take it as a plain short number
// (TextReader::ReadCells), and may take fewer, even none; it leaves *pos just after the last
// token taken. It reads no byte past `end`, and it may write out[0..count) beyond the cells
// it stores, which the caller's later cells overwrite. A null scanner is the reader's own
// token-by-token read.
// REQUIRES: *pos <= end; bytes [*pos, end) are buffered text; count >= 1.
using CellScanner = std::size_t (*)(const unsigned char** pos, const unsigned char* end,
                                    std::uint8_t* out, std::size_t count);

class TextReader {
 public:
  // The smallest buffer a reader accepts.
  static constexpr std::size_t kMinCapacity = 2 * kMaxTokenLength;

  // REQUIRES: capacity >= kMinCapacity; `buffer` outlives the reader. ReadCells reads through
  // `scanner` where it is not null.
  TextReader(char* buffer, std::size_t capacity, CellScanner scanner = nullptr);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens `name` for reading; on failure the error is recorded and the reader stays closed.
  void Open(const char* name);
  bool is_open() const { return file_ != os::kNoFile; }

  enum class Read { kValue, kEndOfText };
  // The value of the next token, wherever it stands (line ends are only separators). At the
  // end of the text it answers kEndOfText with *value 0, which is not an error; a malformed
  // token records kErrInvalidNumber.
  Read ReadInt(std::int32_t* value) {
    // Nearly every token is a few plain digits that end before the buffer does: those are
    // converted here, inline, as they are scanned.
    std::uint32_t v;
    if (const unsigned char* after = ScanShortNumber(pos_, end_, &v)) {
      pos_ = after;
      *value = static_cast<std::int32_t>(v);
      return Read::kValue;
    }
    return ReadIntSlow(value);
  }
  // Reads the tokens of up to `count` cells while they are plain short numbers, those that
  // ReadInt converts inline, and stores the low 8 bits of each in out[0], out[1], ... Stops
  // before any other token and where the buffered text runs out, leaving that token to
  // ReadInt; returns how many cells it stored. Such tokens set no error. With a cell scanner
  // it may also write out[0..count) past the cells it stores.
  std::size_t ReadCells(std::uint8_t* out, std::size_t count);
  // Moves past the next CR, and past an LF that directly follows it; a lone LF ends no line
  // here. Running into the end of the text is not an error.
  void SkipLine();
  // Whether the stream is known to stand at end of text, where every later read gives
  // nothing. False also where the buffer is used up and no refill has looked further yet.
  bool AtEndOfText() const { return *pos_ == kEndOfTextByte && (pos_ < end_ || at_end_); }
  void Close();

 private:
  // Nine digits cannot overflow.
  static constexpr std::ptrdiff_t kFastDigits = 9;

  // Whether the token after the blanks at `p` is a plain short number (1 to kFastDigits
  // digits) that ends before `end`: then its value goes to *v and the byte after it is
  // returned; otherwise nullptr, and the slow path reads the token. An index bounded by a
  // constant lets the compiler unroll the digits into straight steps; this measured faster
  // than stepping a pointer.
  static const unsigned char* ScanShortNumber(const unsigned char* p, const unsigned char* end,
                                              std::uint32_t* v) {
    while (IsBlank(*p)) ++p;
    std::ptrdiff_t k = 0;
    std::uint32_t n = 0;
    for (unsigned d; k < kFastDigits && (d = p[k] - static_cast<unsigned>('0')) <= 9; ++k) {
      n = n * 10 + d;
    }
    if (k == 0 || p + k >= end || IsTokenByte(p[k])) return nullptr;
    *v = n;
    return p + k;
  }

  // Reads the next block into the buffer; false at end of file or on a failed read.
  bool Refill();
  Read ReadIntSlow(std::int32_t* value);
  Read ReadSplitToken(std::int32_t* value);

  // The byte after the data is always 0x1A, so that the scanning loops need no bound check:
  // they stop there as they do at a real 0x1A, and pos_ == end_ tells the two apart.
  unsigned char* const buffer_;
  const std::size_t capacity_;
  const CellScanner scanner_;
  const unsigned char* pos_;
  unsigned char* end_;
  os::File file_ = os::kNoFile;
  bool at_end_ = false;
};

}  // namespace rt

#endif  // RUNTIME_TEXT_READER_H_
