// The platform layer's own read and write failures, as the system reports them: a program
// started without standard output writes to kNoFile and must fail there with a report, not
// crash or lose the text silently.
#include "runtime/os.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "runtime/error_codes.h"

namespace os {
namespace {

TEST(Os, ReadAndWriteWithoutAFileFailWithAnInvalidHandle) {
  char byte = 'x';
  EXPECT_EQ(Write(kNoFile, &byte, 1), rt::kErrInvalidHandle);
  std::size_t got = 1;
  EXPECT_EQ(Read(kNoFile, &byte, 1, &got), rt::kErrInvalidHandle);
  EXPECT_EQ(got, 0u);
}

}  // namespace
}  // namespace os
