// Asking either program for help or its version answers on standard output and touches no
// file; any other argument leaves the job as it is.
#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/generated_file.h"
#include "tests/test_util.h"

namespace {

const char kGridgen[] = GRIDGEN_PATH;
const char kGridcount[] = GRIDCOUNT_PATH;

std::set<std::string> FolderEntries(const std::string& path) {
  std::set<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

TEST(CommandLine, HelpAndVersionTouchNoFile) {
  struct Row {
    const char* name;
    const char* path;
    std::vector<std::string> args;
    std::string output_begins;
    bool whole;  // whether output_begins is the whole output
  };
  const std::string version = GRIDTOOLS_VERSION;
  const Row kRows[] = {
      {"gridgen", kGridgen, {"--help"}, "Usage: gridgen [--help | --version]\r\n", false},
      {"gridgen", kGridgen, {"-h"}, "Usage: gridgen [--help | --version]\r\n", false},
      {"gridgen", kGridgen, {"--version"}, "gridgen " + version + "\r\n", true},
      {"gridcount", kGridcount, {"--help"}, "Usage: gridcount [--help | --version]\r\n", false},
      {"gridcount",
       kGridcount,
       {"stray", "-h"},
       "Usage: gridcount [--help | --version]\r\n",
       false},
      {"gridcount", kGridcount, {"--version"}, "gridcount " + version + "\r\n", true},
  };
  for (const Row& row : kRows) {
    const std::string where = std::string(row.name) + " " + row.args.back();
    for (bool with_files : {false, true}) {
      testutil::ScopedTempDir dir;
      const std::string kOld = "old\r\n";
      if (with_files) {
        testutil::WriteFile("trel.inp", kOld);
        testutil::WriteFile("trel.sol", kOld);
      }
      const std::set<std::string> before = FolderEntries(dir.path());
      ASSERT_EQ(before.size(), with_files ? 2u : 0u) << "the folder cannot be listed";
      testutil::RunResult run = testutil::RunWithArguments(row.path, row.args);
      EXPECT_EQ(run.exit_status, 0) << where;
      if (row.whole) {
        EXPECT_EQ(run.output, row.output_begins) << where;
      } else {
        EXPECT_EQ(run.output.compare(0, row.output_begins.size(), row.output_begins), 0)
            << where << ": " << run.output;
        EXPECT_EQ(run.output.substr(run.output.size() - 2), "\r\n") << where;
      }
      EXPECT_EQ(FolderEntries(dir.path()), before) << where << ": a file was made or removed";
      if (with_files) {
        EXPECT_EQ(testutil::ReadFile("trel.inp"), kOld) << where;
        EXPECT_EQ(testutil::ReadFile("trel.sol"), kOld) << where;
      }
    }
  }
}

TEST(CommandLine, OtherArgumentsLeaveTheJobAsItIs) {
  testutil::ScopedTempDir dir;
  testutil::RunResult gen = testutil::RunWithArguments(kGridgen, {"stray", "--", "--help"});
  EXPECT_EQ(gen.exit_status, 0);
  EXPECT_EQ(gen.output, "");
  const std::string file = testutil::ReadFile("trel.inp");
  EXPECT_EQ(file.size(), testutil::kGeneratedFileSize);
  testutil::RunResult count = testutil::RunWithArguments(kGridcount, {"-v", "trel.inp"});
  EXPECT_EQ(count.exit_status, 0);
  std::string solution;
  for (std::int32_t n : testutil::kGeneratedCounts) solution += std::to_string(n) + "\r\n";
  EXPECT_EQ(testutil::ReadFile("trel.sol"), solution);
}

}  // namespace
