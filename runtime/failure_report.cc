#include "runtime/failure_report.h"

#include <cstring>

#include "runtime/error_codes.h"
#include "runtime/number_text.h"

namespace rt {
namespace {

// Appends to a bounded buffer; what does not fit is cut.
class Appender {
 public:
  Appender(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}
  void Add(const char* text, std::size_t n) {
    if (n > capacity_ - length_) n = capacity_ - length_;
    std::memcpy(out_ + length_, text, n);
    length_ += n;
  }
  void Add(const char* text) { Add(text, std::strlen(text)); }
  std::size_t length() const { return length_; }

 private:
  char* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

}  // namespace

std::size_t InOutMessage(int code, char* out) {
  const char* text = nullptr;
  switch (code) {
    case kErrFileNotFound:
      text = "File not found";
      break;
    case kErrPathNotFound:
      text = "Invalid filename";
      break;
    case kErrTooManyOpenFiles:
      text = "Too many open files";
      break;
    case kErrAccessDenied:
      text = "File access denied";
      break;
    case kErrReadBeyondEnd:
      text = "Read beyond end of file";
      break;
    case kErrDiskFullRuntime:
      text = "Disk full";
      break;
    case kErrInvalidNumber:
      text = "Invalid numeric input";
      break;
    default:
      break;
  }
  if (text) {
    std::size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return n;
  }
  static const char kPrefix[] = "I/O error ";
  std::memcpy(out, kPrefix, sizeof(kPrefix) - 1);
  char digits[kMaxIntText];
  char* end = digits + sizeof(digits);
  char* start = FormatIntBackward(code, end);
  std::memcpy(out + sizeof(kPrefix) - 1, start, static_cast<std::size_t>(end - start));
  return sizeof(kPrefix) - 1 + static_cast<std::size_t>(end - start);
}

std::size_t FormatFailureReport(const char* class_name, const char* program, std::uint32_t place,
                                const char* message, char* out, std::size_t capacity) {
  static const char kHex[] = "0123456789ABCDEF";
  char address[8];
  for (int i = 7; i >= 0; --i, place >>= 4) address[i] = kHex[place & 0xF];
  Appender a(out, capacity);
  a.Add("Exception ");
  a.Add(class_name);
  a.Add(" in module ");
  a.Add(program);
  a.Add(" at ");
  a.Add(address, sizeof(address));
  a.Add(".\n");
  std::size_t message_length = std::strlen(message);
  a.Add(message, message_length);
  if (message_length > 0 && message[message_length - 1] != '.') a.Add(".");
  a.Add("\r\n");
  return a.length();
}

}  // namespace rt
