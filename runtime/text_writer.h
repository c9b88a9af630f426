// A buffered text output stream over a file or standard output. Bytes reach the operating
// system only when the buffer fills, on Flush and on Close (and at each line end on a
// terminal). Failures go to the program's pending error; the stream never reports them itself.
#ifndef RUNTIME_TEXT_WRITER_H_
#define RUNTIME_TEXT_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/number_text.h"
#include "runtime/os.h"

namespace rt {

class TextWriter {
 public:
  // The smallest buffer a writer accepts: room for any single write of a number or a cell.
  static constexpr std::size_t kMinCapacity = 64;

  // REQUIRES: capacity >= kMinCapacity; `buffer` outlives the writer.
  TextWriter(char* buffer, std::size_t capacity);
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates the named file, or empties an existing one, and opens it. On failure the error
  // becomes pending and the stream stays closed.
  void Create(const char* name);
  // Binds the stream to an already open file. A terminal gets every line written at its end.
  void Attach(os::File file);

  bool is_open() const { return file_ != os::kNoFile; }

  void Write(const char* text, std::size_t length);
  void WriteString(const char* text) { Write(text, std::strlen(text)); }
  void WriteChar(char c) { Write(&c, 1); }
  // The shortest decimal form, right-aligned with spaces in a field of `width` characters;
  // a longer form is written in full.
  void WriteInt(std::int64_t value, int width = 0);
  // One row of cells as decimal values separated by single spaces.
  void WriteCells(const std::uint8_t* cells, std::size_t count);
  // CR LF; on a terminal the buffer then goes out at once.
  void EndLine();

  // Writes out the buffer. On failure the error becomes pending and the buffered bytes are
  // dropped, as they are lost for good. Returns whether it succeeded.
  bool Flush();
  // Writes out the buffer and closes the file. If writing out fails, the file stays open.
  // Closing a stream that is not open sets the pending error kErrFileNotOpen.
  void Close();

 private:
  bool HasRoom(std::size_t n) const { return static_cast<std::size_t>(end_ - pos_) >= n; }
  void MakeRoom(std::size_t n);

  char* const begin_;
  char* const end_;
  char* pos_;
  os::File file_ = os::kNoFile;
  bool line_flush_ = false;
};

}  // namespace rt

#endif  // RUNTIME_TEXT_WRITER_H_
