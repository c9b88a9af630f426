// Helpers shared by the tests: a temporary working folder, whole-file reads and writes, and
// running a program in a folder with its standard output captured.
#ifndef TESTS_SUPPORT_TEST_UTIL_H_
#define TESTS_SUPPORT_TEST_UTIL_H_

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace testutil {

// Makes a fresh folder, makes it the working directory, and removes it with all it holds
// when the test ends.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Records a fact the test stages read, such as the kernels a test checked: as a property of
// the test in GoogleTest's XML report, and, where GRIDTOOLS_TEST_FACTS names a folder, as the
// file `name` there holding `value`, so that a stage learns it from the run it made.
void RecordFact(const std::string& name, const std::string& value);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

struct RunResult {
  int exit_status;     // -1 if the program did not exit normally
  std::string output;  // all it wrote to standard output
};

// Those below start processes and live in tests/os/test_process_posix.cc; of them, Windows
// has Run (tests/os/test_process_win32.cc). On a cross build each program is started through
// the emulator that runs it here (qemu-user).

// How to start `program` (through the emulator where there is one).
class ProgramCommand {
 public:
  explicit ProgramCommand(const std::string& program);
  ProgramCommand(const ProgramCommand&) = delete;
  ProgramCommand& operator=(const ProgramCommand&) = delete;
  // Replaces the calling process with the program; returns only if that fails. It allocates
  // nothing, so it is safe in a child between fork and exec.
  void Exec() const;

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

// Runs `program` with no arguments in the working directory, standard output to a pipe,
// standard error and input closed off.
// With `unprivileged`, a program started as root runs as the user nobody instead, so that
// access rights apply to it. `environment` holds "NAME=value" settings added for the run.
RunResult Run(const std::string& program, bool unprivileged = false,
              const std::vector<std::string>& environment = {});

// Runs `program` as Run does, calling `in_child` in the new process just before the program
// starts, to change what the program finds (descriptors, limits, user).
RunResult RunWith(const std::string& program, const std::function<void()>& in_child);

// A copy of `program` in dir/bin, with dir opened to everyone, so that a run as an ordinary
// user can reach it wherever the build folder is. Returns the copy's path.
std::string ReachableCopy(const ScopedTempDir& dir, const std::string& program);

// The output with the place of a failure report (" at 0040ABCD.") replaced by " at PLACE.",
// so that reports compare byte for byte across builds. Places not of 8 upper-case
// hexadecimal digits are left as they are, and so fail the comparison.
std::string MaskPlace(const std::string& output);

// The cases' text: a header line and rows, CR LF after each.
std::string Lines(std::initializer_list<const char*> lines);

// A failure report of `program` with its place masked as MaskPlace does; `message` ends in
// its full stop.
std::string MaskedReport(const std::string& program, const char* exception, const char* message);

// gridcount's progress lines "10", "20", ... up to `last`.
std::string Progress(int last);

// gridcount's echo of the terminator record.
inline const std::string kTerminatorEcho = "    0    0    0    0\r\n";

}  // namespace testutil

#endif  // TESTS_SUPPORT_TEST_UTIL_H_
