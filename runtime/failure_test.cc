#include "runtime/failure.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/guards.h"
#include "runtime/os.h"
#include "runtime/os_fault.h"
#include "runtime/pending_error.h"

namespace rt {
namespace {

TEST(FailureReport, ExactBytes) {
  char out[256];
  std::size_t n = FormatFailureReport("EInOutError", "gridgen", 0x1A2Bu, "File access denied",
                                      out, sizeof(out));
  EXPECT_EQ(std::string(out, n),
            "Exception EInOutError in module gridgen at 00001A2B.\nFile access denied.\r\n");
}

TEST(FailureReport, FullStopAddedOnlyWhenMissing) {
  struct Row {
    const char* message;
    const char* line;
  };
  const Row kRows[] = {{"Range check error", "Range check error.\r\n"},
                       {"Already stopped.", "Already stopped.\r\n"},
                       {"", "\r\n"}};
  for (const Row& row : kRows) {
    char out[256];
    std::size_t n =
        FormatFailureReport("ERangeError", "gridcount", 0xDEADBEEFu, row.message, out, sizeof(out));
    EXPECT_EQ(std::string(out, n),
              std::string("Exception ERangeError in module gridcount at DEADBEEF.\n") + row.line)
        << "message '" << row.message << "'";
  }
}

TEST(FailureReport, CutToCapacity) {
  char out[10];
  std::size_t n = FormatFailureReport("EIntOverflow", "gridgen", 0, "Integer overflow", out,
                                      sizeof(out));
  EXPECT_EQ(std::string(out, n), "Exception ");
}

TEST(FailureReport, InOutMessages) {
  struct Row {
    int code;
    const char* message;
  };
  const Row kRows[] = {
      {os::kErrFileNotFound, "File not found"},
      {os::kErrPathNotFound, "Invalid filename"},
      {os::kErrTooManyOpenFiles, "Too many open files"},
      {os::kErrAccessDenied, "File access denied"},
      {kErrReadBeyondEnd, "Read beyond end of file"},
      {kErrDiskFullRuntime, "Disk full"},
      {kErrInvalidNumber, "Invalid numeric input"},
      {os::kErrDiskFull, "I/O error 112"},
      {os::kErrSharingViolation, "I/O error 32"},
      {kErrFileNotOpen, "I/O error 103"},
      {os::kErrOtherBase | 5, "I/O error 536870917"},
  };
  for (const Row& row : kRows) {
    char out[64];
    EXPECT_EQ(std::string(out, InOutMessage(row.code, out)), row.message) << "code " << row.code;
  }
}

// The unit tests run over the test OS layer, whose Exit throws: a check that fails inside a
// test ends that test where GoogleTest sees it, not the process.
TEST(FailureInATest, EndsTheTestNotTheProcess) {
  int status = -1;
  try {
    RangeGuard(0, 1, 5);
  } catch (const os::fault::ExitCalled& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 1);
  SetPendingError(kErrInvalidNumber);
  EXPECT_THROW(IoTest(), os::fault::ExitCalled);
  EXPECT_EQ(TakePendingError(), kErrInvalidNumber);
}

}  // namespace
}  // namespace rt
