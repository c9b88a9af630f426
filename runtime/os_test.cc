// The platform layer's own calls, as the system answers them: a program started without
// standard output writes to kNoFile and must fail there with a report, not crash or lose
// the text silently; a file is cut back to a length.
#include "runtime/os.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/error_codes.h"
#include "tests/support/test_util.h"

namespace os {
namespace {

TEST(Os, ReadAndWriteWithoutAFileFailWithAnInvalidHandle) {
  char byte = 'x';
  EXPECT_EQ(Write(kNoFile, &byte, 1), rt::kErrInvalidHandle);
  std::size_t got = 1;
  EXPECT_EQ(Read(kNoFile, &byte, 1, &got), rt::kErrInvalidHandle);
  EXPECT_EQ(got, 0u);
}

// What the writer relies on when it cuts a file back: the bytes up to the length stay, the
// rest goes, and a cut to the file's own length changes nothing.
TEST(Os, TruncateKeepsTheBytesBeforeTheLength) {
  testutil::ScopedTempDir dir;
  const std::string text = "1\r\n22\r\n333";
  for (std::uint64_t length :
       {std::uint64_t{0}, std::uint64_t{3}, std::uint64_t{7}, std::uint64_t{text.size()}}) {
    File file;
    ASSERT_EQ(CreateForWriting("out", &file), rt::kOk);
    ASSERT_EQ(Write(file, text.data(), text.size()), rt::kOk);
    EXPECT_EQ(Truncate(file, length), rt::kOk) << length;
    EXPECT_EQ(Close(file), rt::kOk);
    EXPECT_EQ(testutil::ReadFile("out"), text.substr(0, static_cast<std::size_t>(length)))
        << length;
  }
  EXPECT_EQ(Truncate(kNoFile, 0), rt::kErrInvalidHandle);
}

// Room reserved ahead is only room: a file written with fewer bytes, or with none, is as
// long as what was written, and a reservation on no file changes nothing.
TEST(Os, ReservedRoomLeavesTheLengthToTheWrites) {
  testutil::ScopedTempDir dir;
  for (const std::string text : {"", "1 2 3\r\n"}) {
    File file;
    ASSERT_EQ(CreateForWriting("out", &file), rt::kOk);
    ReserveSpace(file, 1 << 20);
    ASSERT_EQ(Write(file, text.data(), text.size()), rt::kOk);
    EXPECT_EQ(Close(file), rt::kOk);
    EXPECT_EQ(testutil::ReadFile("out"), text);
  }
  ReserveSpace(kNoFile, 1);
}

}  // namespace
}  // namespace os
