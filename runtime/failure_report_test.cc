#include "runtime/failure_report.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/error_codes.h"

namespace rt {
namespace {

TEST(FailureReport, ExactBytes) {
  char out[256];
  std::size_t n = FormatFailureReport("EInOutError", "gridgen", 0x1A2Bu, "File access denied", out,
                                      sizeof(out));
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
  std::size_t n =
      FormatFailureReport("EIntOverflow", "gridgen", 0, "Integer overflow", out, sizeof(out));
  EXPECT_EQ(std::string(out, n), "Exception ");
}

TEST(FailureReport, InOutMessages) {
  struct Row {
    int code;
    const char* message;
  };
  const Row kRows[] = {
      {kErrFileNotFound, "File not found"},           {kErrPathNotFound, "Invalid filename"},
      {kErrTooManyOpenFiles, "Too many open files"},  {kErrAccessDenied, "File access denied"},
      {kErrReadBeyondEnd, "Read beyond end of file"}, {kErrDiskFullRuntime, "Disk full"},
      {kErrInvalidNumber, "Invalid numeric input"},   {kErrDiskFull, "I/O error 112"},
      {kErrSharingViolation, "I/O error 32"},         {kErrFileNotOpen, "I/O error 103"},
      {kErrOtherBase | 5, "I/O error 536870917"},
  };
  for (const Row& row : kRows) {
    char out[64];
    EXPECT_EQ(std::string(out, InOutMessage(row.code, out)), row.message) << "code " << row.code;
  }
}

}  // namespace
}  // namespace rt
