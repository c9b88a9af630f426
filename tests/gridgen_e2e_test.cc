// gridgen run as a program: the file it leaves, what it prints and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "tests/generated_file.h"
#include "tests/system.h"
#include "tests/test_util.h"

namespace {

const char kGridgen[] = GRIDGEN_PATH;
constexpr std::size_t kFileSize = testutil::kGeneratedFileSize;

std::string Report(const char* message) {
  return testutil::MaskedReport("gridgen", "EInOutError", message);
}

// FNV-1a, 64 bits: small enough to carry here, and any change of a byte changes it.
std::uint64_t Fnv1a64(const std::string& bytes) {
  std::uint64_t h = 0xCBF29CE484222325u;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  return h;
}

TEST(GridgenRun, WritesTheWholeFileSilently) {
  testutil::ScopedTempDir dir;
  // A longer old file is replaced whole.
  testutil::WriteFile("trel.inp", std::string(kFileSize + 1000, 'x'));
  testutil::RunResult run = testutil::Run(kGridgen);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, "");
  std::string first = testutil::ReadFile("trel.inp");
  ASSERT_EQ(first.size(), kFileSize);
  std::size_t lines = 0;
  for (char c : first) lines += c == '\n';
  EXPECT_EQ(lines, testutil::kGeneratedFileLines);
  EXPECT_EQ(first.substr(0, 64), testutil::Lines({"1 1 1 1", "33", "33", "2 2 3 4", "1 2", "2 1",
                                                  "1 2 2", "1 2 1", "2 1 2", "1 2 1"}));
  EXPECT_EQ(first.substr(kFileSize - 9), "0 0 0 0\r\n");
  // Every byte, pinned: the figures above miss a changed value of the same length.
  EXPECT_EQ(Fnv1a64(first), 0xC24ACEDF07E583BFu);

  ASSERT_EQ(testutil::Run(kGridgen).exit_status, 0);
  EXPECT_TRUE(testutil::ReadFile("trel.inp") == first) << "two runs differ";
}

TEST(GridgenRun, ReadOnlyTestFile) {
  testutil::ScopedTempDir dir;
  testutil::WriteFile("trel.inp", "old");
  ASSERT_EQ(chmod("trel.inp", 0444), 0);
  // Started as root, the run drops to an ordinary user, for whom the rights hold. That user
  // may not reach the build folder, so the program runs from a copy in this one.
  const std::string program = testutil::ReachableCopy(dir, kGridgen);
  testutil::RunResult run = testutil::Run(program, /*unprivileged=*/true);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(testutil::MaskPlace(run.output), Report("File access denied."));
  EXPECT_EQ(testutil::ReadFile("trel.inp"), "old");
}

TEST(GridgenRun, DiskFull) {
  if (!testutil::HasDevFull()) GTEST_SKIP() << testutil::kNoDevFull;
  testutil::ScopedTempDir dir;
  ASSERT_EQ(symlink("/dev/full", "trel.inp"), 0);
  testutil::RunResult run = testutil::Run(kGridgen);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(testutil::MaskPlace(run.output), Report("I/O error 112."));
}

}  // namespace
