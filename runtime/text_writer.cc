#include "runtime/text_writer.h"

#include "runtime/error_codes.h"
#include "runtime/pending_error.h"

namespace rt {

TextWriter::TextWriter(char* buffer, std::size_t capacity, WriteOut write_out)
    : begin_(buffer), end_(buffer + capacity), pos_(buffer), write_out_(write_out) {}

void TextWriter::Create(const char* name) {
  os::File file;
  int error = os::CreateForWriting(name, &file);
  if (error != kOk) {
    SetPendingError(error);
    return;
  }
  Attach(file);
  cut_back_ = write_out_ == WriteOut::kWholeLines;
}

void TextWriter::Attach(os::File file) {
  file_ = file;
  pos_ = begin_;
  line_flush_ = os::IsTerminal(file);
  error_ = kOk;
  cut_back_ = false;
  written_ = 0;
  whole_ = 0;
}

void TextWriter::CountWritten(const char* to) {
  const char* line_end = to;
  while (line_end > begin_ && line_end[-1] != '\n') --line_end;
  if (line_end > begin_) whole_ = written_ + static_cast<std::uint64_t>(line_end - begin_);
  written_ += static_cast<std::uint64_t>(to - begin_);
}

bool TextWriter::WriteOutTo(char* to) {
  int error = error_;
  if (error == kOk) {
    error = is_open() ? os::Write(file_, begin_, static_cast<std::size_t>(to - begin_))
                      : kErrFileNotOpen;
    if (error == kOk && cut_back_) CountWritten(to);
    // Part of the failed write may have reached the file: the file is cut back to the last
    // line end that went out before. Should the cut fail too, the write's failure is still
    // the one reported, as it is what stopped the run.
    if (error != kOk && cut_back_ && is_open()) (void)os::Truncate(file_, whole_);
  }
  if (error == kOk) {
    std::size_t rest = static_cast<std::size_t>(pos_ - to);
    std::memmove(begin_, to, rest);
    pos_ = begin_ + rest;
    return true;
  }
  pos_ = begin_;
  if (is_open()) error_ = error;
  SetPendingError(error);
  return false;
}

bool TextWriter::Flush() { return pos_ == begin_ || WriteOutTo(pos_); }

void TextWriter::WriteOutFull() {
  char* cut = pos_;
  if (write_out_ == WriteOut::kWholeLines) {
    while (cut > begin_ && cut[-1] != '\n') --cut;
    // A line in progress that fills more than half the buffer goes out as it is: holding
    // it back would leave too little room to go on.
    if (pos_ - cut > (end_ - begin_) / 2) cut = pos_;
  }
  if (cut == begin_) cut = pos_;
  WriteOutTo(cut);
}

void TextWriter::MakeRoom(std::size_t n) {
  if (!HasRoom(n)) WriteOutFull();
}

void TextWriter::Write(const char* text, std::size_t length) {
  while (length > 0) {
    if (pos_ == end_) WriteOutFull();
    std::size_t room = static_cast<std::size_t>(end_ - pos_);
    std::size_t n = length < room ? length : room;
    std::memcpy(pos_, text, n);
    pos_ += n;
    text += n;
    length -= n;
  }
}

void TextWriter::WriteInt(std::int64_t value, int width) {
  char text[kMaxIntText];
  char* end = text + sizeof(text);
  char* start = FormatIntBackward(value, end);
  for (std::ptrdiff_t pad = width - (end - start); pad > 0; --pad) WriteChar(' ');
  Write(start, static_cast<std::size_t>(end - start));
}

namespace {

constexpr std::size_t kCellRoom = sizeof(ByteText::text);

// Copies a cell's text as one 4-byte word; the position moves by its real length, so a
// cell costs no branch.
inline char* PutCell(char* p, const ByteText& t) {
  std::memcpy(p, t.text, kCellRoom);
  return p + t.length;
}

inline std::uint64_t Word(const ByteText& t) {
  std::uint32_t w;
  std::memcpy(&w, t.text, sizeof(w));
  return w;
}

// Two spaced cells as one 8-byte word: the second text placed right after the first one's
// length. A cell text's bytes past its length are zero, so the two combine with an OR. The
// byte that lands first in memory is the word's lowest on a little-endian machine and its
// highest on a big-endian one, so the shift goes the other way there.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ || __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__,
              "cell pairs need a plain byte order");
inline char* PutCellPair(char* p, const ByteText& a, const ByteText& b) {
  const std::uint32_t a_length = a.length;
  const std::uint32_t b_length = b.length;
  std::uint64_t pair;
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
    pair = Word(a) | Word(b) << (8 * a_length);
  } else {
    pair = Word(a) << 32 | (Word(b) << 32) >> (8 * a_length);
  }
  std::memcpy(p, &pair, sizeof(pair));
  return p + a_length + b_length;
}

// Sixteen spaced copies of one cell's text, for runs of equal cells: most of a generated
// file's rows are a fill value with a few marks, and a run goes out as one 64-byte copy.
constexpr std::size_t kRunCells = 16;
struct RunText {
  char text[kRunCells * kCellRoom];
  std::uint32_t length;
};
struct RunTexts {
  RunText of[256];
};
constexpr RunTexts MakeRunTexts() {
  RunTexts runs{};
  for (std::size_t v = 0; v < 256; ++v) {
    const ByteText& cell = kSpaceByteText[v];
    RunText& run = runs.of[v];
    for (std::size_t k = 0; k < kRunCells; ++k) {
      for (std::uint32_t b = 0; b < cell.length; ++b) run.text[run.length++] = cell.text[b];
    }
  }
  return runs;
}
constexpr RunTexts kRunTexts = MakeRunTexts();

// Whether the kRunCells cells at `c` all hold c[0].
inline bool IsRun(const std::uint8_t* c) {
  std::uint64_t a, b;
  std::memcpy(&a, c, sizeof(a));
  std::memcpy(&b, c + sizeof(a), sizeof(b));
  const std::uint64_t same = c[0] * 0x0101010101010101u;
  return ((a ^ same) | (b ^ same)) == 0;
}

// Whether the kRunCells cells at `c` all have three digits (100 and over). Per byte, the
// top bit is set where the byte is 128 or over, or where its low seven bits are 100 or over,
// which adding 28 carries into the top bit; no sum carries into the next byte.
inline bool AllThreeDigits(const std::uint8_t* c) {
  constexpr std::uint64_t kTop = 0x8080808080808080u;
  constexpr std::uint64_t kLow = 0x7f7f7f7f7f7f7f7fu;
  constexpr std::uint64_t kTo128 = 0x1c1c1c1c1c1c1c1cu;  // 128 - 100 in every byte
  std::uint64_t a, b;
  std::memcpy(&a, c, sizeof(a));
  std::memcpy(&b, c + sizeof(a), sizeof(b));
  const std::uint64_t a_top = (a | ((a & kLow) + kTo128)) & kTop;
  const std::uint64_t b_top = (b | ((b & kLow) + kTo128)) & kTop;
  return (a_top & b_top) == kTop;
}

// kRunCells spaced cells: one copy when they are a run; four bytes each, at fixed places,
// when all have three digits; else in pairs.
inline char* PutSixteenCells(char* p, const std::uint8_t* c) {
  if (IsRun(c)) {
    const RunText& run = kRunTexts.of[c[0]];
    std::memcpy(p, run.text, sizeof(run.text));
    return p + run.length;
  }
  if (AllThreeDigits(c)) {
    for (std::size_t k = 0; k < kRunCells; ++k) {
      std::memcpy(p + kCellRoom * k, kSpaceByteText[c[k]].text, kCellRoom);
    }
    return p + kCellRoom * kRunCells;
  }
  for (std::size_t k = 0; k < kRunCells; k += 2) {
    p = PutCellPair(p, kSpaceByteText[c[k]], kSpaceByteText[c[k + 1]]);
  }
  return p;
}

}  // namespace

void TextWriter::WriteCells(const std::uint8_t* cells, std::size_t count) {
  if (count == 0) return;
  MakeRoom(kCellRoom);
  pos_ = PutCell(pos_, kByteText[cells[0]]);
  // The room check is made once for a chunk of cells.
  constexpr std::size_t kChunk = 256;
  std::size_t i = 1;
  while (i < count) {
    std::size_t n = count - i < kChunk ? count - i : kChunk;
    if (!HasRoom(n * kCellRoom)) {
      WriteOutFull();
      std::size_t fit = static_cast<std::size_t>(end_ - pos_) / kCellRoom;
      if (n > fit) n = fit;
    }
    char* p = pos_;
    const std::uint8_t* c = cells + i;
    std::size_t k = 0;
    for (; k + kRunCells <= n; k += kRunCells) p = PutSixteenCells(p, c + k);
    for (; k + 2 <= n; k += 2) p = PutCellPair(p, kSpaceByteText[c[k]], kSpaceByteText[c[k + 1]]);
    if (k < n) p = PutCell(p, kSpaceByteText[c[k]]);
    pos_ = p;
    i += n;
  }
}

void TextWriter::EndLine() {
  MakeRoom(2);
  pos_[0] = '\r';
  pos_[1] = '\n';
  pos_ += 2;
  if (line_flush_) Flush();
}

void TextWriter::Close() {
  if (!is_open()) {
    SetPendingError(kErrFileNotOpen);
    return;
  }
  if (!Flush()) return;  // the file stays open, as its last bytes never reached it
  int error = os::Close(file_);
  file_ = os::kNoFile;
  if (error != kOk) SetPendingError(error);
}

}  // namespace rt
