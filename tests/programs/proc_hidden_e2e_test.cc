// The programs' failure reports on a system without /proc: the name comes from the C library
// instead, and the place is the same as with /proc. On Linux a test run as root hides /proc
// from the programs behind an empty file system in a mount namespace of their own.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#include <sys/mount.h>
#endif

#include <cstring>
#include <functional>
#include <string>

#include "tests/support/test_util.h"

namespace {

const char kGridgen[] = GRIDGEN_PATH;
const char kGridcount[] = GRIDCOUNT_PATH;

// Puts an empty /proc in place for the calling process and all it starts. Returns 0, or the
// errno of the step the system refused.
int HideProc() {
#if defined(__linux__)
  if (unshare(CLONE_NEWNS) != 0) return errno;
  // Without this the new mount could reach back into the namespace of the test runner.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
  if (mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k") != 0) {
    return errno;
  }
  return 0;
#else
  return ENOSYS;
#endif
}

// Why /proc cannot be hidden from the programs here, or "" when it can. A child hides it and
// then looks for /proc/self/exe, which an emulator would still answer for.
std::string WhyProcCannotBeHidden() {
  pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    int error = HideProc();
    if (error != 0) _exit(error & 0x7F);
    char path[256];
    _exit(readlink("/proc/self/exe", path, sizeof(path)) < 0 ? 0 : 0xFF);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return "the child that hid /proc did not end normally";
  const int code = WEXITSTATUS(status);
  if (code == 0) return "";
  if (code == 0xFF) return "/proc/self/exe still answers with /proc hidden (an emulator?)";
  std::string why =
      std::string("a mount namespace with an empty /proc was refused: ") + std::strerror(code);
  if (geteuid() != 0) why += " (this needs root)";
  return why;
}

// The report from its place on: the place, the message and the line ends.
std::string FromPlace(const std::string& output) {
  std::size_t at = output.find(" at ");
  return at == std::string::npos ? "(no place in: " + output + ")" : output.substr(at);
}

TEST(ProcHiddenRun, ReportsNameTheProgramAndKeepTheirPlace) {
  const std::string why = WhyProcCannotBeHidden();
  if (!why.empty()) GTEST_SKIP() << why;
  struct Row {
    const char* name;
    std::string program;
    std::function<void()> setup;  // in the working folder, before both runs
    const char* name_with_proc;
    const char* name_without_proc;
    const char* message;
  };
  const Row kRows[] = {
      {"gridcount with no trel.inp", kGridcount, [] {}, "gridcount", "gridcount",
       "File not found."},
      {"gridcount with a folder for trel.inp", kGridcount, [] { mkdir("trel.inp", 0755); },
       "gridcount", "gridcount", "File access denied."},
      {"gridgen with a folder for trel.inp", kGridgen, [] { mkdir("trel.inp", 0755); }, "gridgen",
       "gridgen", "File access denied."},
      // /proc names the file behind a link; without it the program goes by the link's name,
      // which shows that the name came from where it should.
      {"gridcount started through a link", "./renamed",
       [] {
         symlink(kGridcount, "renamed");
         mkdir("trel.inp", 0755);
       },
       "gridcount", "renamed", "File access denied."},
  };
  for (const Row& row : kRows) {
    testutil::ScopedTempDir dir;
    row.setup();
    const testutil::RunResult with_proc = testutil::Run(row.program);
    const testutil::RunResult without_proc = testutil::RunWith(row.program, [] {
      if (HideProc() != 0) _exit(125);
    });
    EXPECT_EQ(with_proc.exit_status, 1) << row.name;
    EXPECT_EQ(without_proc.exit_status, 1) << row.name;
    EXPECT_EQ(testutil::MaskPlace(with_proc.output),
              testutil::MaskedReport(row.name_with_proc, "EInOutError", row.message))
        << row.name;
    EXPECT_EQ(testutil::MaskPlace(without_proc.output),
              testutil::MaskedReport(row.name_without_proc, "EInOutError", row.message))
        << row.name;
    EXPECT_EQ(FromPlace(without_proc.output), FromPlace(with_proc.output))
        << row.name << ": another place without /proc";
  }
}

}  // namespace
