#include "runtime/text_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/error_codes.h"
#include "runtime/os.h"
#include "runtime/pending_error.h"
#include "tests/os/fault_injecting_os.h"
#include "tests/os/system.h"
#include "tests/support/runtime_test_hooks.h"
#include "tests/support/test_util.h"

namespace rt {
namespace {

class TextWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { testutil::TakePendingError(); }
  void TearDown() override {
    os::fault::SetFault(os::fault::kWrite, 0, 0);
    testutil::TakePendingError();
  }
  testutil::ScopedTempDir dir_;
  // The smallest buffer, so that the tests cross buffer boundaries.
  char buffer_[TextWriter::kMinCapacity];
};

TEST_F(TextWriterTest, IntegersInFieldsNeverCut) {
  struct Row {
    std::int64_t value;
    int width;
    const char* text;
  };
  const Row kRows[] = {{0, 5, "    0"},
                       {0, 0, "0"},
                       {150, 5, "  150"},
                       {12345, 5, "12345"},
                       {123456, 5, "123456"},
                       {-12, 5, "  -12"},
                       {-2147483648LL, 5, "-2147483648"},
                       {42, 1, "42"}};
  for (const Row& row : kRows) {
    {
      TextWriter w(buffer_, sizeof(buffer_));
      w.Create("out");
      w.WriteInt(row.value, row.width);
      w.Close();
    }
    EXPECT_EQ(testutil::ReadFile("out"), row.text) << row.value << " width " << row.width;
  }
  EXPECT_EQ(PendingError(), 0);
}

TEST_F(TextWriterTest, CellRowsAndLineEndsAcrossBufferBoundaries) {
  std::vector<std::uint8_t> cells;
  std::string expected;
  for (int i = 0; i < 1501; ++i) {
    auto v = static_cast<std::uint8_t>(i * 37 % 256);
    cells.push_back(v);
    expected += (i ? " " : "") + std::to_string(v);
  }
  expected += "\r\n";
  TextWriter w(buffer_, sizeof(buffer_));
  w.Create("out");
  w.WriteCells(cells.data(), 1);
  w.EndLine();
  w.WriteCells(cells.data(), cells.size());
  w.EndLine();
  w.WriteString("0 0 0 0");
  w.EndLine();
  w.Close();
  EXPECT_EQ(PendingError(), 0);
  EXPECT_EQ(testutil::ReadFile("out"), "0\r\n" + expected + "0 0 0 0\r\n");
}

// Runs of equal cells of every length around the 16-cell copy, of one-, two- and three-digit
// values, broken by another cell at every place (three-digit runs also by a two-digit one),
// across the buffer's boundaries.
TEST_F(TextWriterTest, RunsOfEqualCellsAcrossBufferBoundaries) {
  const std::uint8_t kRunAndBreak[][2] = {{0, 1},    {7, 6},    {42, 43},
                                          {99, 100}, {100, 99}, {255, 254}};
  std::vector<std::uint8_t> cells;
  for (const auto& run_and_break : kRunAndBreak) {
    for (std::size_t run = 1; run <= 40; ++run) {
      cells.insert(cells.end(), run, run_and_break[0]);
      cells.push_back(run_and_break[1]);
    }
  }
  std::string expected;
  TextWriter w(buffer_, sizeof(buffer_));
  w.Create("out");
  for (std::size_t from = 0; from < 40; ++from) {
    w.WriteCells(cells.data() + from, cells.size() - from);
    w.EndLine();
    for (std::size_t i = from; i < cells.size(); ++i) {
      expected += (i > from ? " " : "") + std::to_string(cells[i]);
    }
    expected += "\r\n";
  }
  w.Close();
  EXPECT_EQ(PendingError(), 0);
  EXPECT_EQ(testutil::ReadFile("out"), expected);
}

TEST_F(TextWriterTest, CreateEmptiesALongerFile) {
  testutil::WriteFile("out", std::string(1000, 'x'));
  TextWriter w(buffer_, sizeof(buffer_));
  w.Create("out");
  w.WriteString("new");
  w.Close();
  EXPECT_EQ(testutil::ReadFile("out"), "new");
}

TEST_F(TextWriterTest, CreateFailuresBecomeThePendingError) {
  std::filesystem::create_directory("folder");
  struct Row {
    const char* name;
    int code;
  };
  const Row kRows[] = {{"folder", kErrAccessDenied},
                       {"missing/out", testutil::kErrMissingFolder},
                       {"out/inside", kErrPathNotFound}};
  testutil::WriteFile("out", "");
  for (const Row& row : kRows) {
    TextWriter w(buffer_, sizeof(buffer_));
    w.Create(row.name);
    EXPECT_FALSE(w.is_open()) << row.name;
    EXPECT_EQ(testutil::TakePendingError(), row.code) << row.name;
  }
}

TEST_F(TextWriterTest, DiskFullIsPendingAndTheFirstErrorWins) {
  if (!testutil::HasDevFull()) GTEST_SKIP() << testutil::kNoDevFull;
  TextWriter w(buffer_, sizeof(buffer_));
  w.Create("/dev/full");
  ASSERT_TRUE(w.is_open());
  w.WriteString("fits in the buffer");
  EXPECT_EQ(PendingError(), 0) << "nothing reaches the disk before the buffer fills";
  w.WriteString(std::string(2 * sizeof(buffer_), '1').c_str());
  EXPECT_EQ(PendingError(), kErrDiskFull);
  SetPendingError(kErrInvalidNumber);
  EXPECT_EQ(PendingError(), kErrDiskFull);
  testutil::TakePendingError();
  // A close whose write-out fails reports it and leaves the file open.
  w.WriteString("x");
  w.Close();
  EXPECT_EQ(testutil::TakePendingError(), kErrDiskFull);
  EXPECT_TRUE(w.is_open());
}

// A write-out that fails after part of it reached the file: a file the writer created in
// whole lines is cut back to the last line end written out before, and nothing else is cut.
// The write's failure is the one pending, even when the cut fails too.
TEST_F(TextWriterTest, AFailedWriteOutLeavesOnlyWholeLines) {
  using How = os::fault::How;
  using WriteOut = TextWriter::WriteOut;
  struct Row {
    const char* name;
    WriteOut write_out;
    bool attached;        // given an open file rather than creating it
    const char* written;  // flushed before the fault
    const char* failing;  // flushed into the fault
    How how;
    bool cut_fails;
    const char* left;  // what the file holds afterwards
  };
  const Row kRows[] = {
      {"short after whole lines", WriteOut::kWholeLines, false, "1\r\n22\r\n", "333\r\n4444",
       How::kShort, false, "1\r\n22\r\n"},
      {"short after a line written out in part", WriteOut::kWholeLines, false, "1\r\n22",
       "\r\n333\r\n", How::kShort, false, "1\r\n"},
      {"refused after a line written out in part", WriteOut::kWholeLines, false, "1\r\n22",
       "\r\n333\r\n", How::kRefused, false, "1\r\n"},
      {"short with no line end before", WriteOut::kWholeLines, false, "", "1\r\n22\r\n",
       How::kShort, false, ""},
      {"the cut fails too", WriteOut::kWholeLines, false, "1\r\n22\r\n", "333\r\n4444", How::kShort,
       true, "1\r\n22\r\n333\r\n444"},
      {"a file written in whole buffers", WriteOut::kWholeBuffer, false, "1\r\n22\r\n",
       "333\r\n4444", How::kShort, false, "1\r\n22\r\n333\r\n444"},
      {"an attached file", WriteOut::kWholeLines, true, "1\r\n22\r\n", "333\r\n4444", How::kShort,
       false, "1\r\n22\r\n333\r\n444"},
  };
  for (const Row& row : kRows) {
    TextWriter w(buffer_, sizeof(buffer_), row.write_out);
    if (row.attached) {
      os::File file;
      ASSERT_EQ(os::CreateForWriting("out", &file), kOk) << row.name;
      w.Attach(file);
    } else {
      w.Create("out");
    }
    w.WriteString(row.written);
    EXPECT_TRUE(w.Flush()) << row.name;
    os::fault::SetFault(os::fault::kWrite, 1, kErrDiskFull, row.how);
    if (row.cut_fails) os::fault::AddFault(os::fault::kTruncate, 1, kErrIoDevice);
    w.WriteString(row.failing);
    EXPECT_FALSE(w.Flush()) << row.name;
    os::fault::SetFault(os::fault::kWrite, 0, 0);
    EXPECT_EQ(testutil::TakePendingError(), kErrDiskFull) << row.name;
    w.Close();  // the buffer is empty after the failure: this only releases the file
    EXPECT_EQ(testutil::TakePendingError(), kOk) << row.name;
    EXPECT_EQ(testutil::ReadFile("out"), row.left) << row.name;
  }
}

TEST_F(TextWriterTest, WritingAClosedStreamIsAnError) {
  TextWriter w(buffer_, sizeof(buffer_));
  w.WriteString("lost");
  w.Flush();
  EXPECT_EQ(testutil::TakePendingError(), kErrFileNotOpen);
  w.Close();
  EXPECT_EQ(testutil::TakePendingError(), kErrFileNotOpen);
}

}  // namespace
}  // namespace rt
