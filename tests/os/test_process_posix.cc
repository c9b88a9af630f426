// Running the built programs as child processes (POSIX only).
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/os/system.h"
#include "tests/support/test_util.h"

namespace testutil {

ProgramCommand::ProgramCommand(const std::string& program) {
  // The emulator's words (program and options, separated by spaces), then the program.
  std::istringstream emulator(GRIDTOOLS_EMULATOR);
  for (std::string word; emulator >> word;) words_.push_back(word);
  words_.push_back(program);
  for (std::string& word : words_) argv_.push_back(word.data());
  argv_.push_back(nullptr);
}

void ProgramCommand::Exec() const { execv(argv_[0], argv_.data()); }

namespace {

RunResult RunCommand(const ProgramCommand& command, const std::function<void()>& in_child) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDERR_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    // The program starts with descriptors 0..2 only, whatever the test runner left open.
    CloseDescriptorsFrom(STDERR_FILENO + 1);
    (void)null_fd;
    in_child();
    command.Exec();
    _exit(127);
  }
  close(fds[1]);
  RunResult result{-1, {}};
  char buffer[65536];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof(buffer))) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

}  // namespace

RunResult RunWith(const std::string& program, const std::function<void()>& in_child) {
  return RunCommand(ProgramCommand(program), in_child);
}

RunResult Run(const std::string& program, bool unprivileged,
              const std::vector<std::string>& environment) {
  return RunWith(program, [&] {
    for (const std::string& setting : environment) putenv(strdup(setting.c_str()));
    if (unprivileged && geteuid() == 0) {
      constexpr gid_t kNobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    }
  });
}

std::string ReachableCopy(const ScopedTempDir& dir, const std::string& program) {
  if (chmod(dir.path().c_str(), 0777) != 0) throw std::runtime_error("chmod " + dir.path());
  mkdir((dir.path() + "/bin").c_str(), 0755);
  const std::string copy = dir.path() + "/bin/" + program.substr(program.rfind('/') + 1);
  WriteFile(copy, ReadFile(program));
  if (chmod(copy.c_str(), 0755) != 0) throw std::runtime_error("chmod " + copy);
  return copy;
}

}  // namespace testutil
