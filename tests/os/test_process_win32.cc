// Running the built programs as child processes on Windows: Run, which is all that the
// tests built there use.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_util.h"

namespace testutil {
namespace {

// Windows compares the names of environment variables without regard to case.
bool SameName(const std::string& a, const std::string& b) {
  const std::size_t n = a.find('=');
  return n == b.find('=') && _strnicmp(a.c_str(), b.c_str(), n) == 0;
}

// This process's environment with `settings` ("NAME=value") put in, each in the place of a
// variable of the same name, as the block CreateProcess takes: sorted by name, each entry
// ending in NUL, and one more NUL at the end.
std::vector<char> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> entries;
  char* block = GetEnvironmentStringsA();
  for (const char* p = block; *p != '\0'; p += std::strlen(p) + 1) entries.emplace_back(p);
  FreeEnvironmentStringsA(block);
  for (const std::string& setting : settings) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const std::string& e) { return SameName(e, setting); }),
                  entries.end());
    entries.push_back(setting);
  }
  std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return _stricmp(a.c_str(), b.c_str()) < 0;
  });
  std::vector<char> out;
  for (const std::string& e : entries) out.insert(out.end(), e.c_str(), e.c_str() + e.size() + 1);
  out.push_back('\0');
  return out;
}

}  // namespace

RunResult Run(const std::string& program, bool unprivileged,
              const std::vector<std::string>& environment) {
  if (unprivileged) throw std::invalid_argument("running as another user is POSIX-only");
  SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
  HANDLE output_read;
  HANDLE output_write;
  if (!CreatePipe(&output_read, &output_write, &inherited, 0)) throw std::runtime_error("pipe");
  SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE null = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null;
  startup.hStdOutput = output_write;
  startup.hStdError = null;
  std::string command_line = "\"" + program + "\"";
  std::vector<char> block = EnvironmentWith(environment);
  PROCESS_INFORMATION process;
  // Under Wine a start has now and then failed for a moment (once in a CI run of the fault
  // sweep, which starts the programs some hundreds of times); one that cannot start fails
  // every try.
  BOOL started = FALSE;
  DWORD start_error = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) Sleep(100);
    started = CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, block.data(),
                             nullptr, &startup, &process);
    if (!started) start_error = GetLastError();
  }
  // The child holds its own copies; the pipe ends when the child's copy closes.
  CloseHandle(output_write);
  CloseHandle(null);
  if (!started) {
    CloseHandle(output_read);
    throw std::runtime_error("cannot start " + program + " (error " + std::to_string(start_error) +
                             ")");
  }
  RunResult result{-1, {}};
  char buffer[65536];
  DWORD n;
  while (::ReadFile(output_read, buffer, sizeof(buffer), &n, nullptr)) {
    result.output.append(buffer, n);
  }
  CloseHandle(output_read);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status;
  if (GetExitCodeProcess(process.hProcess, &status)) result.exit_status = static_cast<int>(status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

}  // namespace testutil
