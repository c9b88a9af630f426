#include "runtime/failure.h"

#include <cstring>

#include "runtime/console.h"
#include "runtime/number_text.h"
#include "runtime/os.h"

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
    case os::kErrFileNotFound:
      text = "File not found";
      break;
    case os::kErrPathNotFound:
      text = "Invalid filename";
      break;
    case os::kErrTooManyOpenFiles:
      text = "Too many open files";
      break;
    case os::kErrAccessDenied:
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

void Fail(const char* class_name, const char* message, const void* place) {
  // The report comes after everything the console already holds.
  Console().Flush();
  char report[512];
  std::size_t n = FormatFailureReport(class_name, os::ProgramName(), os::CodeOffset(place),
                                      message, report, sizeof(report));
  // Nothing is left to tell if standard output itself is broken.
  (void)os::Write(os::StandardOutput(), report, n);
  os::Exit(1);
}

__attribute__((noinline, cold)) void FailRangeError() {
  Fail("ERangeError", "Range check error", __builtin_return_address(0));
}

__attribute__((noinline, cold)) void FailIntOverflow() {
  Fail("EIntOverflow", "Integer overflow", __builtin_return_address(0));
}

__attribute__((noinline, cold)) void FailInOutError(int code) {
  char message[64];
  message[InOutMessage(code, message)] = '\0';
  Fail("EInOutError", message, __builtin_return_address(0));
}

}  // namespace rt
