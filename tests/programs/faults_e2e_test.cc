// The built programs under faults that a user's machine can produce and the end-to-end cases
// cannot set up: files they may not use, too few descriptors, closed standard streams, a
// standard output whose reader has gone, and test files of hostile sizes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "tests/support/generated_file.h"
#include "tests/support/test_util.h"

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
      {"gridgen with a read-only trel.inp", kGridgen,
       [] {
         testutil::WriteFile("trel.inp", "old");
         chmod("trel.inp", 0444);
       },
       "gridgen", "File access denied.", "old", nullptr},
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

// At the file size limit the system takes what fits of a write and refuses the rest, with
// SIGXFSZ ignored as a shell's `trap '' XFSZ` leaves it. trel.sol then holds exactly the lines
// of the cases before, whether the limit falls inside a line or right after one.
TEST(FaultsEndToEnd, SolutionFileAtTheFileSizeLimit) {
  constexpr rlim_t kLimit = 1024;
  struct Row {
    const char* name;
    std::string one_case;  // repeated; its count line is `line`
    std::string line;
    std::string echo;  // of its header
  };
  const Row kRows[] = {
      {"the limit inside a line", Lines({"1 1 1 1", "1", "1"}), "1\r\n",
       "    1    1    1    1\r\n"},
      {"the limit right after a line", Lines({"1 1 10 1", "1", "1 1 1 1 1 1 1 1 1 1"}), "10\r\n",
       "    1    1   10    1\r\n"},
  };
  for (const Row& row : kRows) {
    const std::size_t fit = kLimit / row.line.size();
    std::string input;
    for (std::size_t k = 0; k < fit + 2; ++k) input += row.one_case;
    testutil::ScopedTempDir dir;
    testutil::WriteFile("trel.inp", input);
    testutil::RunResult run = testutil::RunWith(kGridcount, [] {
      rlimit limit{kLimit, kLimit};
      if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    });
    std::string echoes;
    std::string lines;
    for (std::size_t k = 0; k < fit; ++k) {
      echoes += row.echo;
      lines += row.line;
    }
    EXPECT_EQ(run.exit_status, 1) << row.name;
    EXPECT_EQ(testutil::MaskPlace(run.output),
              echoes + MaskedReport("gridcount", "EInOutError", "I/O error 223."))
        << row.name;
    EXPECT_EQ(testutil::ReadFile("trel.sol"), lines) << row.name;
    EXPECT_EQ(testutil::ReadFile("trel.inp"), input) << row.name;
  }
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

}  // namespace
