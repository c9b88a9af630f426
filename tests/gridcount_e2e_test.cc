// gridcount run as a program on small test files: the solution file, the console bytes and
// the exit status of each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/generated_file.h"
#include "tests/system_posix.h"
#include "tests/test_util.h"

namespace {

const char kGridgen[] = GRIDGEN_PATH;
const char kGridcount[] = GRIDCOUNT_PATH;

using testutil::Lines;

using testutil::kTerminatorEcho;
using testutil::Progress;

std::string Report(const char* exception, const char* message) {
  return testutil::MaskedReport("gridcount", exception, message);
}

// `count` copies of `value`, separated by spaces.
std::string Row(int count, const char* value) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string(value);
  return text;
}

std::string Rows(int rows, int cols, const char* value) {
  std::string text;
  for (int i = 0; i < rows; ++i) text += Row(cols, value) + "\r\n";
  return text;
}

struct Case {
  const char* name;
  std::string input;
  std::string solution;
  std::string console;  // with the failure report's place masked
  int status;
};

void RunCases(const Case* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    testutil::ScopedTempDir dir;
    testutil::WriteFile("trel.inp", c.input);
    testutil::RunResult run = testutil::Run(kGridcount);
    EXPECT_EQ(run.exit_status, c.status) << c.name;
    EXPECT_EQ(testutil::MaskPlace(run.output), c.console) << c.name;
    EXPECT_EQ(testutil::ReadFile("trel.sol"), c.solution) << c.name;
    EXPECT_EQ(testutil::ReadFile("trel.inp"), c.input) << c.name << ": the test file changed";
  }
}

TEST(GridcountRun, Counting) {
  const Case kCases[] = {
      {"the two fixed cases",
       Lines({"1 1 1 1", "33", "33", "2 2 3 4", "1 2", "2 1", "1 2 2", "1 2 1", "2 1 2", "1 2 1",
              "0 0 0 0"}),
       "1\r\n2\r\n", "    2    2    3    4\r\n" + kTerminatorEcho, 0},
      {"a Pattern overhanging the Image's edge is no occurrence",
       Lines({"2 1 3 1", "5 0", "5 5 5"}), "0\r\n", kTerminatorEcho, 0},
      {"values left by an earlier case take no part",
       Lines({"1 1 4 1", "7", "7 7 7 7", "2 1 2 1", "7 7", "7 7"}), "4\r\n1\r\n",
       "    2    1    2    1\r\n" + kTerminatorEcho, 0},
      {"an empty Pattern counts every anchor", Lines({"0 3 4 2", "", "", "", "1 2 3 4", "5 6 7 8"}),
       "8\r\n", kTerminatorEcho, 0},
      {"a Pattern without cells in an Image of negative width has no anchors",
       Lines({"0 2 -5 3", "", "", "", "", ""}), "0\r\n", kTerminatorEcho, 0},
      {"the largest ten-digit cell token keeps its low 8 bits",
       Lines({"1 1 1 1", "2147483647", "255"}), "1\r\n", kTerminatorEcho, 0},
      {"a Pattern taller than the Image", Lines({"1 2 3 1", "1", "1", "1 1 1"}), "0\r\n",
       kTerminatorEcho, 0},
      {"cell values keep their low 8 bits", Lines({"4 1 4 1", "0 255 44 255", "256 -1 300 $1FF"}),
       "1\r\n", kTerminatorEcho, 0},
      {"a Pattern fitting the last columns of a full-width Image",
       Lines({"2 1 1501 1", "1 1"}) + Rows(1, 1501, "1"), "1500\r\n", kTerminatorEcho, 0},
      {"a Pattern fitting the last rows of a full-height Image",
       Lines({"1 2 1 1501", "1", "1"}) + Rows(1501, 1, "1"), "1500\r\n",
       Progress(1500) + kTerminatorEcho, 0},
      {"200 rows of a zero-width Pattern need no storage",
       Lines({"0 200 1 1"}) + Rows(200, 1, "x") + Lines({"1"}), "1\r\n", kTerminatorEcho, 0},
      {"progress lines at rows 10, 20, ...",
       Lines({"1 1 1 25", "1"}) + Rows(25, 1, "1") + Lines({"1 1 1 9", "2"}) + Rows(9, 1, "2") +
           Lines({"1 1 0 30", "1"}) + Rows(30, 1, "") + Lines({"1 1 -3 -4", "1"}),
       "25\r\n9\r\n0\r\n0\r\n",
       Progress(25) + "    1    1    1    9\r\n    1    1    0   30\r\n" + Progress(30) +
           "    1    1   -3   -4\r\n" + kTerminatorEcho,
       0},
      {"rows split across lines, and extra values never read",
       Lines({"2 1 3 1 junk", "1", "2 junk", "1 2 1 junk"}), "1\r\n", kTerminatorEcho, 0},
      {"the terminator record first", Lines({"0 0 0 0"}), "0\r\n", kTerminatorEcho, 0},
      {"an empty file", "", "0\r\n", kTerminatorEcho, 0},
      {"blanks only", " \r\n\r\n \t", "0\r\n", kTerminatorEcho, 0},
      {"a first header with H1 = 0 does not stop the run",
       Lines({"0 0 0 0", "1 1 1 1", "4", "4", "0 0 0 0"}), "0\r\n1\r\n",
       "    1    1    1    1\r\n" + kTerminatorEcho, 0},
      {"no terminator record, no last line end", "1 1 1 1\r\n4\r\n4", "1\r\n", kTerminatorEcho, 0},
      {"missing header fields read as 0", "1 1 1 1\r\n4\r\n4\r\n0 1", "1\r\n0\r\n",
       "    0    1    0    0\r\n" + kTerminatorEcho, 0},
      {"H1 = 0 ends the loop whatever the other fields",
       Lines({"1 1 1 1", "4", "4", "5 0 7 8", "not read"}), "1\r\n", "    5    0    7    8\r\n", 0},
      {"H1 = -1 keeps the loop going", Lines({"1 1 1 1", "4", "4", "1 -1 1 1", "9", "0 0 0 0"}),
       "1\r\n1\r\n", "    1   -1    1    1\r\n" + kTerminatorEcho, 0},
      {"a header spread over lines", Lines({"1", "1 1", "1 junk", "6", "6"}), "1\r\n",
       kTerminatorEcho, 0},
      {"lone CR line ends", "1 1 2 1\r5\r5 5\r0 0 0 0\r", "2\r\n", kTerminatorEcho, 0},
      {"+7 and 007 read as 7", Lines({"+1 001 1 1", "+7", "007"}), "1\r\n", kTerminatorEcho, 0},
      {"0x1A ends the text after a complete case",
       "1 1 1 1\r\n4\r\n4\r\n\x1A"
       "1 1 1 1\r\n",
       "1\r\n", kTerminatorEcho, 0},
  };
  RunCases(kCases, sizeof(kCases) / sizeof(kCases[0]));
}

TEST(GridcountRun, BadInput) {
  const Case kCases[] = {
      {"a byte-order mark before the first header",
       "\xEF\xBB\xBF"
       "1 1 1 1\r\n1\r\n1\r\n",
       "", Report("EInOutError", "Invalid numeric input."), 1},
      {"a bad token in a later header", Lines({"1 1 1 1", "1", "1", "1 one 1 1"}), "",
       Report("EInOutError", "Invalid numeric input."), 1},
      {"a bad token in a cell", Lines({"1 1 2 1", "1", "1 1.0"}), "",
       Report("EInOutError", "Invalid numeric input."), 1},
      {"a ten-digit cell token one past the range", Lines({"1 1 1 1", "2147483648", "0"}), "",
       Report("EInOutError", "Invalid numeric input."), 1},
      {"a ten-digit cell token past 32 bits", Lines({"1 1 1 1", "4294967296", "0"}), "",
       Report("EInOutError", "Invalid numeric input."), 1},
      {"a Pattern wider than the storage", Lines({"152 1 1 1"}) + Rows(1, 152, "1"), "",
       Report("ERangeError", "Range check error."), 1},
      {"an Image taller than the storage", Lines({"1 1 1 1502", "1"}) + Rows(1502, 1, "1"), "",
       Report("ERangeError", "Range check error."), 1},
      {"a header echo wider than its field, then the Image's column guard",
       Lines({"1 1 1 1", "1", "1", "1 1 123456 1", "1"}) + Rows(1, 1502, "1"), "",
       "    1    1123456    1\r\n" + Report("ERangeError", "Range check error."), 1},
      {"a grid cut short", Lines({"2 2 3 3", "1 2", "2 1", "1 2 1", "2 1 2"}), "",
       Report("EInOutError", "Read beyond end of file."), 1},
      {"a grid cut short by 0x1A", "1 1 3 1\r\n1\r\n1 1\x1A 1\r\n", "",
       Report("EInOutError", "Read beyond end of file."), 1},
      {"lone LF line ends leave the first case short", "1 1 1 1\n1\n1\n0 0 0 0\n", "",
       Report("EInOutError", "Read beyond end of file."), 1},
      {"the range guard comes before end of text", Lines({"1 1 1 1502", "1"}) + Rows(1501, 1, "1"),
       "", Report("ERangeError", "Range check error."), 1},
      {"a bad token outside the storage fails its range guard first",
       Lines({"152 1 1 1"}) + Row(151, "1") + " bad\r\n", "",
       Report("ERangeError", "Range check error."), 1},
      {"a bad token in a row below the storage fails its range guard first",
       Lines({"1 1 1 1502", "1"}) + Rows(1501, 1, "1") + "bad\r\n", "",
       Report("ERangeError", "Range check error."), 1},
      {"a bad token in the last stored column stops the run before the next column's guard",
       Lines({"152 1 1 1"}) + Row(150, "1") + " bad 1\r\n", "",
       Report("EInOutError", "Invalid numeric input."), 1},
      {"a row cut short after plain cells", Lines({"1 1 3 1", "1"}) + "1 1", "",
       Report("EInOutError", "Read beyond end of file."), 1},
  };
  RunCases(kCases, sizeof(kCases) / sizeof(kCases[0]));
}

TEST(GridcountRun, FilesThatCannotBeUsed) {
  {
    testutil::ScopedTempDir dir;
    testutil::RunResult run = testutil::Run(kGridcount);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(testutil::MaskPlace(run.output), Report("EInOutError", "File not found."));
    EXPECT_FALSE(testutil::FileExists("trel.sol")) << "a missing test file creates no solution";
    testutil::WriteFile("trel.sol", "old\r\n");
    EXPECT_EQ(testutil::Run(kGridcount).exit_status, 1);
    EXPECT_EQ(testutil::ReadFile("trel.sol"), "old\r\n");
  }
  {
    testutil::ScopedTempDir dir;
    ASSERT_EQ(mkdir("trel.inp", 0755), 0);
    testutil::RunResult run = testutil::Run(kGridcount);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(testutil::MaskPlace(run.output), Report("EInOutError", "File access denied."));
    EXPECT_FALSE(testutil::FileExists("trel.sol"))
        << "a folder for a test file creates no solution";
    testutil::WriteFile("trel.sol", "old\r\n");
    EXPECT_EQ(testutil::Run(kGridcount).exit_status, 1);
    EXPECT_EQ(testutil::ReadFile("trel.sol"), "old\r\n");
  }
  {
    testutil::ScopedTempDir dir;
    testutil::WriteFile("trel.inp", Lines({"1 1 1 1", "1", "1"}));
    ASSERT_EQ(mkdir("trel.sol", 0755), 0);
    testutil::RunResult run = testutil::Run(kGridcount);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(testutil::MaskPlace(run.output), Report("EInOutError", "File access denied."));
  }
}

TEST(GridcountRun, SolutionOnAFullDisk) {
  if (!testutil::HasDevFull()) GTEST_SKIP() << testutil::kNoDevFull;
  testutil::ScopedTempDir dir;
  testutil::WriteFile("trel.inp", Lines({"1 1 1 1", "1", "1", "1 1 1 1", "2", "2"}));
  ASSERT_EQ(symlink("/dev/full", "trel.sol"), 0);
  testutil::RunResult run = testutil::Run(kGridcount);
  EXPECT_EQ(run.exit_status, 1);
  // The counts reach the disk only at the close, which is where the failure shows.
  EXPECT_EQ(testutil::MaskPlace(run.output),
            "    1    1    1    1\r\n" + kTerminatorEcho + Report("EInOutError", "I/O error 112."));
}

TEST(GridcountRun, ConsoleThatCannotBeWrittenIsAFailure) {
  if (!testutil::HasDevFull()) GTEST_SKIP() << testutil::kNoDevFull;
  testutil::ScopedTempDir dir;
  testutil::WriteFile("trel.inp", Lines({"1 1 1 1", "1", "1"}));
  // The echo stays buffered until the run ends; losing it there is no success either.
  EXPECT_EQ(testutil::RunWithOutputTo(kGridcount, "/dev/full"), 1);
}

TEST(GridcountRun, GeneratedFile) {
  testutil::ScopedTempDir dir;
  ASSERT_EQ(testutil::Run(kGridgen).exit_status, 0);
  testutil::RunResult run = testutil::Run(kGridcount);
  EXPECT_EQ(run.exit_status, 0);
  std::string counts;
  for (std::int32_t count : testutil::kGeneratedCounts) counts += std::to_string(count) + "\r\n";
  EXPECT_EQ(testutil::ReadFile("trel.sol"), counts);
  const char* kEchoes[] = {"    2    2    3    4", "    3    3  400  200", "    2    1  500  500",
                           "    2    2  500  500", "  100  100  500  500", "  100  150 1500 1000",
                           "  150  100 1500 1000", "  151  101 1019 1019", "  150  150  599  599",
                           "  130  150 1299 1499", "    0    0    0    0"};
  const int kImageRows[] = {1, 4, 200, 500, 500, 500, 1000, 1000, 1019, 599, 1499};
  std::string expected;
  for (int i = 0; i < 11; ++i) expected += Progress(kImageRows[i]) + kEchoes[i] + "\r\n";
  EXPECT_EQ(run.output, expected);
}

// Reads from `fd` until `text` has arrived or ten seconds pass.
std::string ReadUntil(int fd, const std::string& text) {
  std::string got;
  while (got.find(text) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Opens the FIFO `path` for writing once the program `pid` has opened it for reading. Gives
// up (returning -1) when the program ends first or a minute passes, so that a program that
// never opens its input fails the test instead of hanging it.
int OpenFifoForWriting(const char* path, pid_t pid) {
  for (int tries = 0; tries < 6000; ++tries) {
    int fd = open(path, O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO) return -1;  // ENXIO: no reader yet
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != 0) return -1;
    usleep(10000);
  }
  return -1;
}

TEST(GridcountRun, LinesReachATerminalOneByOne) {
  testutil::ScopedTempDir dir;
  // The test file is a pipe, so the run waits for each part this test hands it.
  ASSERT_EQ(mkfifo("trel.inp", 0600), 0);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string terminal = ptsname(master);
  int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw;
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  cfmakeraw(&raw);  // the bytes as written, without the terminal's own CR before each LF
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);

  const testutil::ProgramCommand command(kGridcount);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(slave, STDOUT_FILENO);
    close(master);
    close(slave);
    command.Exec();
    _exit(127);
  }
  close(slave);
  const int feed = OpenFifoForWriting("trel.inp", pid);
  if (feed < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  ASSERT_GE(feed, 0) << "gridcount did not open its test file";
  const std::string first = Lines({"1 1 1 20", "3"}) + Rows(20, 1, "3") + Lines({"1 1 1 1"});
  ASSERT_EQ(write(feed, first.data(), first.size()), static_cast<ssize_t>(first.size()));

  // The progress lines and the echo arrive while the run still waits for the next case.
  const std::string shown = "10\r\n20\r\n    1    1    1    1\r\n";
  EXPECT_EQ(ReadUntil(master, shown), shown);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the run ended before its input did";

  const std::string rest = Lines({"5", "5"});
  ASSERT_EQ(write(feed, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(feed);
  EXPECT_EQ(ReadUntil(master, kTerminatorEcho), kTerminatorEcho);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(master);
  EXPECT_EQ(testutil::ReadFile("trel.sol"), "20\r\n1\r\n");
}

}  // namespace
