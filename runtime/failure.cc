#include "runtime/failure.h"

#include "runtime/console.h"
#include "runtime/failure_report.h"
#include "runtime/os.h"

namespace rt {

void Fail(const char* class_name, const char* message, const void* place) {
  // The report comes after everything the console already holds.
  Console().Flush();
  char report[512];
  std::size_t n = FormatFailureReport(class_name, os::ProgramName(), os::CodeOffset(place), message,
                                      report, sizeof(report));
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
