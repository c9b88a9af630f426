// The built programs under faults that a user's machine can produce: files they may not use,
// too few descriptors, closed standard streams, a standard output whose reader has gone, a
// full disk, and test files of hostile sizes; and the place each failure report names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>

#include "tests/generated_file.h"
#include "tests/system.h"
#include "tests/test_util.h"

namespace {

const char kGridgen[] = GRIDGEN_PATH;
const char kGridcount[] = GRIDCOUNT_PATH;

using testutil::Lines;

const std::string kTwoCases = Lines({"1 1 1 1", "33", "33", "2 2 3 4", "1 2", "2 1", "1 2 2",
                                     "1 2 1", "2 1 2", "1 2 1", "0 0 0 0"});
using testutil::kTerminatorEcho;
using testutil::MaskedReport;
using testutil::Progress;

TEST(FaultsEndToEnd, FilesTheProgramsMayNotUse) {
  struct Row {
    const char* name;
    const char* program;
    std::function<void()> setup;  // in the working folder, before the run
    const char* report_program;
    const char* message;
    const char* inp_after;  // nullptr: no trel.inp afterwards
    const char* sol_after;  // nullptr: no trel.sol afterwards
  };
  const Row kRows[] = {
      {"gridgen in a folder it may not write", kGridgen, [] { chmod(".", 0555); }, "gridgen",
       "File access denied.", nullptr, nullptr},
      {"gridcount with a trel.inp it may not read", kGridcount,
       [] {
         testutil::WriteFile("trel.inp", "1 1 1 1\r\n1\r\n1\r\n");
         chmod("trel.inp", 0);
         testutil::WriteFile("trel.sol", "old\r\n");
       },
       "gridcount", "File access denied.", "1 1 1 1\r\n1\r\n1\r\n", "old\r\n"},
      {"gridcount with a read-only trel.sol", kGridcount,
       [] {
         testutil::WriteFile("trel.inp", "1 1 1 1\r\n1\r\n1\r\n");
         testutil::WriteFile("trel.sol", "old\r\n");
         chmod("trel.sol", 0444);
       },
       "gridcount", "File access denied.", "1 1 1 1\r\n1\r\n1\r\n", "old\r\n"},
      {"gridcount in a folder it may not write", kGridcount,
       [] {
         testutil::WriteFile("trel.inp", "1 1 1 1\r\n1\r\n1\r\n");
         chmod(".", 0555);
       },
       "gridcount", "File access denied.", "1 1 1 1\r\n1\r\n1\r\n", nullptr},
  };
  for (const Row& row : kRows) {
    testutil::ScopedTempDir dir;
    const std::string program = testutil::ReachableCopy(dir, row.program);
    row.setup();
    testutil::RunResult run = testutil::Run(program, /*unprivileged=*/true);
    chmod(".", 0755);
    EXPECT_EQ(run.exit_status, 1) << row.name;
    EXPECT_EQ(testutil::MaskPlace(run.output),
              MaskedReport(row.report_program, "EInOutError", row.message))
        << row.name;
    EXPECT_EQ(testutil::FileExists("trel.inp"), row.inp_after != nullptr) << row.name;
    if (row.inp_after) {
      chmod("trel.inp", 0644);
      EXPECT_EQ(testutil::ReadFile("trel.inp"), row.inp_after) << row.name;
    }
    EXPECT_EQ(testutil::FileExists("trel.sol"), row.sol_after != nullptr) << row.name;
    if (row.sol_after) {
      EXPECT_EQ(testutil::ReadFile("trel.sol"), row.sol_after) << row.name;
    }
  }
}

// Linux refuses to write the file of a program while that program runs (ETXTBSY); gridgen
// reports it as another process holding trel.inp, "I/O error 32", and leaves it alone.
TEST(FaultsEndToEnd, TestFileThatIsARunningProgram) {
  testutil::ScopedTempDir dir;
  const std::string program = testutil::ReadFile("/bin/sleep");
  testutil::WriteFile("trel.inp", program);
  ASSERT_EQ(chmod("trel.inp", 0755), 0);
  // The pipe's writing end closes when exec succeeds: reading it waits until the program
  // runs, and reads a byte if it could not start.
  int started[2];
  ASSERT_EQ(pipe(started), 0);
  ASSERT_EQ(fcntl(started[1], F_SETFD, FD_CLOEXEC), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl("./trel.inp", "trel.inp", "60", static_cast<char*>(nullptr));
    (void)!write(started[1], "x", 1);
    _exit(127);
  }
  close(started[1]);
  char byte;
  const bool running = read(started[0], &byte, 1) == 0;
  close(started[0]);
  const int probe = running ? open("trel.inp", O_WRONLY) : -1;
  if (probe >= 0) close(probe);
  testutil::RunResult run{-1, {}};
  if (running && probe < 0 && errno == ETXTBSY) run = testutil::Run(kGridgen);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(running) << "could not start a copy of /bin/sleep";
  if (run.exit_status == -1) GTEST_SKIP() << "this system lets a running program's file be written";
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(testutil::MaskPlace(run.output),
            MaskedReport("gridgen", "EInOutError", "I/O error 32."));
  EXPECT_EQ(testutil::ReadFile("trel.inp"), program);
}

TEST(FaultsEndToEnd, TooManyOpenFiles) {
  testutil::ScopedTempDir dir;
  testutil::WriteFile("trel.inp", kTwoCases);
  // Descriptors 0..2 are taken; the loader needs the one more to start the program, which
  // the test file then takes, so the solution file finds none. (A lower limit stops the
  // loader itself, so gridgen, whose first file is its output, cannot be tested this way;
  // the fault sweep gives it the same code.)
  testutil::RunResult run = testutil::RunWith(kGridcount, [] {
    rlimit limit{4, 4};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
  });
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(testutil::MaskPlace(run.output),
            MaskedReport("gridcount", "EInOutError", "Too many open files."));
  EXPECT_FALSE(testutil::FileExists("trel.sol"));
  EXPECT_EQ(testutil::ReadFile("trel.inp"), kTwoCases);
}

// With descriptors 0 to 2 closed, the first files a program opens would otherwise get them,
// and the console's text would go into one of them. (Standard output alone closed is an
// end-to-end case of every platform.)
TEST(FaultsEndToEnd, ClosedStandardStreamsSendNoTextIntoTheFiles) {
  {
    auto close_outputs = [] {
      close(STDIN_FILENO);
      close(STDOUT_FILENO);
      close(STDERR_FILENO);
    };
    {
      testutil::ScopedTempDir dir;
      testutil::WriteFile("trel.inp", kTwoCases);
      testutil::RunResult run = testutil::RunWith(kGridcount, close_outputs);
      // Its echoes cannot be shown, which is no success; gridgen has nothing to show.
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_EQ(testutil::ReadFile("trel.sol"), "1\r\n2\r\n");
      EXPECT_EQ(testutil::ReadFile("trel.inp"), kTwoCases);
    }
    {
      // A failure report, too, must not land in a file.
      testutil::ScopedTempDir dir;
      const std::string input = Lines({"1 1 1 1", "1", "1", "1 1 1 1", "bad", "1"});
      testutil::WriteFile("trel.inp", input);
      testutil::RunResult run = testutil::RunWith(kGridcount, close_outputs);
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_EQ(testutil::ReadFile("trel.sol"), "1\r\n") << "the completed case's line alone";
      EXPECT_EQ(testutil::ReadFile("trel.inp"), input);
    }
    {
      testutil::ScopedTempDir dir;
      testutil::RunResult run = testutil::RunWith(kGridgen, close_outputs);
      EXPECT_EQ(run.exit_status, 0);
      const std::string file = testutil::ReadFile("trel.inp");
      EXPECT_EQ(file.size(), testutil::kGeneratedFileSize);
      EXPECT_EQ(file.substr(0, 17), "1 1 1 1\r\n33\r\n33\r\n");
    }
  }
}

TEST(FaultsEndToEnd, SolutionOnAFullDisk) {
  if (!testutil::HasDevFull()) GTEST_SKIP() << testutil::kNoDevFull;
  testutil::ScopedTempDir dir;
  testutil::WriteFile("trel.inp", Lines({"1 1 1 1", "1", "1", "1 1 1 1", "2", "2"}));
  ASSERT_EQ(symlink("/dev/full", "trel.sol"), 0);
  testutil::RunResult run = testutil::Run(kGridcount);
  EXPECT_EQ(run.exit_status, 1);
  // Each count goes to the disk when its case is done, so the first one shows the failure.
  EXPECT_EQ(testutil::MaskPlace(run.output),
            MaskedReport("gridcount", "EInOutError", "I/O error 112."));
}

TEST(FaultsEndToEnd, PipeWhoseReaderHasGone) {
  testutil::ScopedTempDir dir;
  testutil::WriteFile("trel.inp", kTwoCases);
  testutil::RunResult run = testutil::RunWith(kGridcount, [] {
    int fds[2];
    if (pipe(fds) != 0) _exit(126);
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
  });
  EXPECT_EQ(run.exit_status, 1) << "the console text was lost, which is no success";
  EXPECT_EQ(testutil::ReadFile("trel.sol"), "1\r\n2\r\n");
  EXPECT_EQ(testutil::ReadFile("trel.inp"), kTwoCases);
}

TEST(FaultsEndToEnd, HostileSizes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  struct Row {
    const char* name;
    std::string input;
    std::string solution;
    std::string console;  // with the report's place masked
    int status;
  };
  std::string values;
  for (int i = 0; i < 200; ++i) values += "1 ";
  const Row kRows[] = {
      {"50 MB of blanks", std::string(50 * kMiB, ' ') + "\r\n\t\r\n", "0\r\n", kTerminatorEcho, 0},
      {"a 10 MB token of zeros is read 32 characters at a time",
       std::string(10 * kMiB, '0') + "\r\n", "0\r\n", kTerminatorEcho, 0},
      {"a 10 MB token of ones", std::string(10 * kMiB, '1'), "",
       MaskedReport("gridcount", "EInOutError", "Invalid numeric input."), 1},
      {"dimensions far beyond the storage",
       "2147483647 2147483647 2147483647 2147483647\r\n" + values, "",
       MaskedReport("gridcount", "ERangeError", "Range check error."), 1},
      {"negative dimensions", Lines({"-2147483648 -1 -2147483648 -2147483648", "-5 -5 1 -5"}),
       "0\r\n0\r\n", "   -5   -5    1   -5\r\n" + kTerminatorEcho, 0},
      {"a huge H2 with W2 = 0", Lines({"1 1 0 10000000", "1"}), "0\r\n",
       Progress(10000000) + kTerminatorEcho, 0},
      {"a huge H1 with W1 = 0", Lines({"0 2147483647 1 1", "1"}), "",
       MaskedReport("gridcount", "EInOutError", "Read beyond end of file."), 1},
  };
  for (const Row& row : kRows) {
    testutil::ScopedTempDir dir;
    testutil::WriteFile("trel.inp", row.input);
    testutil::RunResult run = testutil::Run(kGridcount);
    EXPECT_EQ(run.exit_status, row.status) << row.name;
    EXPECT_TRUE(testutil::MaskPlace(run.output) == row.console)
        << row.name << ": console of " << run.output.size() << " bytes ends "
        << run.output.substr(run.output.size() > 100 ? run.output.size() - 100 : 0);
    EXPECT_EQ(testutil::ReadFile("trel.sol"), row.solution) << row.name;
  }
}

// A Pattern row of 152 values, one more than the storage holds.
std::string Row152() {
  std::string row = "1";
  for (int i = 1; i < 152; ++i) row += " 1";
  return row + "\r\n";
}

// The place of the report " at XXXXXXXX." in `output`, or "" if there is none.
std::string PlaceOf(const std::string& output) {
  std::size_t at = output.find(" at ");
  return at == std::string::npos ? "" : output.substr(at + 4, 8);
}

TEST(FaultsEndToEnd, EachFailedCheckNamesItsOwnPlaceOnEveryRun) {
  struct Row {
    const char* check;  // rows of one check must name one place; different checks, different
    const char* program;
    std::function<void()> setup;
    bool needs_dev_full = false;
  };
  const Row kRows[] = {
      {"gridcount: opening trel.inp", kGridcount, [] {}},
      {"gridcount: opening trel.inp", kGridcount, [] { mkdir("trel.inp", 0755); }},
      {"gridcount: creating trel.sol", kGridcount,
       [] {
         testutil::WriteFile("trel.inp", kTwoCases);
         mkdir("trel.sol", 0755);
       }},
      {"gridcount: the first header", kGridcount, [] { testutil::WriteFile("trel.inp", "x"); }},
      {"gridcount: a later header", kGridcount,
       [] {
         testutil::WriteFile("trel.inp", Lines({"1 1 1 1", "1", "1", "x"}));
       }},
      {"gridcount: a cell value", kGridcount,
       [] {
         testutil::WriteFile("trel.inp", Lines({"1 1 1 1", "x"}));
       }},
      {"gridcount: the Pattern's column guard", kGridcount,
       [] { testutil::WriteFile("trel.inp", Lines({"152 1 1 1"}) + Row152()); }},
      {"gridcount: closing trel.sol", kGridcount,
       [] {
         testutil::WriteFile("trel.inp", kTwoCases);
         symlink("/dev/full", "trel.sol");
       },
       true},
      {"gridgen: creating trel.inp", kGridgen, [] { mkdir("trel.inp", 0755); }},
      {"gridgen: writing trel.inp", kGridgen, [] { symlink("/dev/full", "trel.inp"); }, true},
  };
  std::map<std::string, std::string> place_of_check;
  std::map<std::string, std::string> check_at_place;
  const bool have_dev_full = testutil::HasDevFull();
  for (const Row& row : kRows) {
    if (row.needs_dev_full && !have_dev_full) continue;
    std::string places[2];
    for (std::string& place : places) {
      testutil::ScopedTempDir dir;
      row.setup();
      testutil::RunResult run = testutil::Run(row.program);
      EXPECT_EQ(run.exit_status, 1) << row.check;
      place = PlaceOf(run.output);
    }
    EXPECT_EQ(places[0], places[1]) << row.check << ": two runs name different places";
    auto known = place_of_check.emplace(row.check, places[0]);
    EXPECT_EQ(known.first->second, places[0]) << row.check << ": one check, two places";
    // A place is an offset in the program that names it: the two programs may share one.
    auto owner = check_at_place.emplace(std::string(row.program) + " at " + places[0], row.check);
    EXPECT_EQ(owner.first->second, row.check) << "place " << places[0] << " named by both";
  }
  // The other checks ran; this says that not all of them did.
  if (!have_dev_full) GTEST_SKIP() << "the disk-full checks: " << testutil::kNoDevFull;
}

}  // namespace
