#include "runtime/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ReadRequest, FirstHelpOrVersionDecidesAndOtherArgumentsAreIgnored) {
  struct Row {
    std::vector<const char*> args;
    rt::Request want;
  };
  const Row kRows[] = {
      {{}, rt::Request::kRun},
      {{"--help"}, rt::Request::kHelp},
      {{"-h"}, rt::Request::kHelp},
      {{"--version"}, rt::Request::kVersion},
      {{"stray", "--version"}, rt::Request::kVersion},
      {{"--version", "--help"}, rt::Request::kVersion},
      {{"-h", "--version"}, rt::Request::kHelp},
      {{"--", "--help"}, rt::Request::kRun},
      {{"-help"}, rt::Request::kRun},
      {{"--helpme"}, rt::Request::kRun},
      {{"-v"}, rt::Request::kRun},
      {{"trel.inp"}, rt::Request::kRun},
      {{""}, rt::Request::kRun},
  };
  for (const Row& row : kRows) {
    std::vector<const char*> argv = {"program"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    std::string where;
    for (const char* arg : row.args) where += std::string(" '") + arg + "'";
    EXPECT_EQ(rt::ReadRequest(static_cast<int>(argv.size()), argv.data()), row.want)
        << "arguments:" << where;
  }
}

TEST(ReadRequest, VersionIsTheProjectsOwn) { EXPECT_STREQ(rt::Version(), GRIDTOOLS_VERSION); }

}  // namespace
