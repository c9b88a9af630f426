// Writes text to a file or standard output through a fixed buffer, handing bytes to the
// system only when the buffer is full, on Flush and Close, and after each line when a person
// may be watching a terminal. Errors land in the program's pending error.
#ifndef RUNTIME_TEXT_WRITER_H_
#define RUNTIME_TEXT_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/error_codes.h"
#include "runtime/number_text.h"
#include "runtime/os.h"

namespace rt {

class TextWriter {
 public:
  // The smallest buffer a writer accepts: room for any single write of a number or a cell.
  static constexpr std::size_t kMinCapacity = 64;

  // What a full buffer writes out. With kWholeLines it is every complete line, and a line in
  // progress moves to the front of the buffer; a file the writer created is moreover cut
  // back to its last whole line when a write-out fails part way. So a run that stops leaves
  // no half line behind (a count cut to its first digits reads as a wrong count).
  // kWholeBuffer writes all of it, for a file that a stopped run leaves incomplete anyway.
  enum class WriteOut { kWholeLines, kWholeBuffer };

  // REQUIRES: capacity >= kMinCapacity; `buffer` outlives the writer.
  TextWriter(char* buffer, std::size_t capacity, WriteOut write_out = WriteOut::kWholeLines);
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Opens `name` for writing from an empty start (making it if needed). On failure the
  // error is recorded and the stream stays closed.
  void Create(const char* name);
  // Binds the stream to an already open file. A terminal gets every line written at its end.
  // Such a file is never cut back: others may write to it too, standard output above all.
  void Attach(os::File file);

  bool is_open() const { return file_ != os::kNoFile; }
  // Tells the system how many bytes the file is about to get (os::ReserveSpace).
  void ReserveSpace(std::uint64_t size) {
    if (is_open()) os::ReserveSpace(file_, size);
  }

  void Write(const char* text, std::size_t length);
  void WriteString(const char* text) { Write(text, std::strlen(text)); }
  void WriteChar(char c) { Write(&c, 1); }
  // Decimal, padded with spaces on the left up to `width`; a wider number is never cut.
  void WriteInt(std::int64_t value, int width = 0);
  // One row of cells as decimal values separated by single spaces.
  void WriteCells(const std::uint8_t* cells, std::size_t count);
  // CR LF; on a terminal the buffer then goes out at once.
  void EndLine();

  // Writes out the buffer. On failure the error becomes pending and the buffered bytes are
  // dropped, as they are lost for good. After a failed write-out the stream writes nothing
  // more, so that what reached the file is always a prefix of what was written to the stream,
  // never text with a hole in it. Returns whether it succeeded.
  bool Flush();
  // Flushes, then closes. After a failed flush the file is left open: its tail is lost and
  // the run is about to stop. Closing a stream that was never opened is kErrFileNotOpen.
  void Close();

 private:
  bool HasRoom(std::size_t n) const { return static_cast<std::size_t>(end_ - pos_) >= n; }
  void MakeRoom(std::size_t n);
  // Writes out what a full buffer may: see WriteOut.
  void WriteOutFull();
  // Writes out [begin_, to) and keeps the rest; false on failure, with everything dropped.
  bool WriteOutTo(char* to);
  // Notes that [begin_, to) reached the file.
  void CountWritten(const char* to);

  char* const begin_;
  char* const end_;
  char* pos_;
  const WriteOut write_out_;
  os::File file_ = os::kNoFile;
  bool line_flush_ = false;
  int error_ = kOk;            // of the write-out that failed; nothing is written after it
  bool cut_back_ = false;      // whether a failed write-out cuts the file back to whole_
  std::uint64_t written_ = 0;  // bytes that reached the file, counted when cut_back_
  std::uint64_t whole_ = 0;    // of those, the bytes up to the last line end
};

}  // namespace rt

#endif  // RUNTIME_TEXT_WRITER_H_
