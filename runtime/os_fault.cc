#include "runtime/os_fault.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/os.h"
#include "runtime/os_posix_calls.h"

namespace os {
namespace fault {

const char* const kKindNames[kKindCount] = {"open", "create", "read", "write", "close"};

namespace {

long counts[kKindCount];
Kind fault_kind = kOpen;
long fault_nth = 0;
int fault_code = 0;
bool throw_on_exit = false;

// Counts a call of `kind`; returns the code to fail it with, or kOk to let it through.
int Injected(Kind kind) {
  long n = ++counts[kind];
  return kind == fault_kind && n == fault_nth ? fault_code : kOk;
}

// "KIND:N:CODE"; anything else is a mistake in the test that set it, so it stops the run.
void ReadFaultFromEnvironment() {
  const char* setting = std::getenv("GRIDTOOLS_FAULT");
  if (setting == nullptr || *setting == '\0') return;
  for (int k = 0; k < kKindCount; ++k) {
    std::size_t n = std::strlen(kKindNames[k]);
    long nth = 0;
    int code = 0;
    char end = 0;
    if (std::strncmp(setting, kKindNames[k], n) == 0 && setting[n] == ':' &&
        std::sscanf(setting + n + 1, "%ld:%d%c", &nth, &code, &end) == 2 && nth > 0 && code != 0) {
      SetFault(static_cast<Kind>(k), nth, code);
      return;
    }
  }
  std::fprintf(stderr, "bad GRIDTOOLS_FAULT '%s'\n", setting);
  posix::Exit(125);
}

void WriteCounts() {
  const char* path = std::getenv("GRIDTOOLS_FAULT_COUNTS");
  if (path == nullptr || *path == '\0') return;
  char text[256];
  int n = 0;
  for (int k = 0; k < kKindCount; ++k) {
    n += std::snprintf(text + n, sizeof(text) - static_cast<std::size_t>(n), "%s%s=%ld",
                       k ? " " : "", kKindNames[k], counts[k]);
  }
  File file;
  if (posix::CreateForWriting(path, &file) != kOk) return;
  (void)posix::Write(file, text, static_cast<std::size_t>(n));
  (void)posix::Close(file);
}

}  // namespace

void SetFault(Kind kind, long nth, int code) {
  std::memset(counts, 0, sizeof(counts));
  fault_kind = kind;
  fault_nth = nth;
  fault_code = code;
}

long Count(Kind kind) { return counts[kind]; }

void ThrowOnExit(bool on) { throw_on_exit = on; }

}  // namespace fault

void Start() {
  posix::Start();
  fault::ReadFaultFromEnvironment();
}

int OpenForReading(const char* name, File* file) {
  if (int code = fault::Injected(fault::kOpen)) return code;
  return posix::OpenForReading(name, file);
}

int CreateForWriting(const char* name, File* file) {
  if (int code = fault::Injected(fault::kCreate)) return code;
  return posix::CreateForWriting(name, file);
}

int Read(File file, void* buffer, std::size_t size, std::size_t* got) {
  if (int code = fault::Injected(fault::kRead)) {
    *got = 0;
    return code;
  }
  return posix::Read(file, buffer, size, got);
}

int Write(File file, const void* buffer, std::size_t size) {
  if (int code = fault::Injected(fault::kWrite)) return code;
  return posix::Write(file, buffer, size);
}

// A failed close still releases the file, as a real one does.
int Close(File file) {
  int code = fault::Injected(fault::kClose);
  int real = posix::Close(file);
  return code != kOk ? code : real;
}

File StandardOutput() { return posix::StandardOutput(); }
bool IsTerminal(File file) { return posix::IsTerminal(file); }
void PreferLargePages(void* storage, std::size_t size) { posix::PreferLargePages(storage, size); }
const char* ProgramName() { return posix::ProgramName(); }
std::uint32_t CodeOffset(const void* address) { return posix::CodeOffset(address); }

void Exit(int status) {
  if (fault::throw_on_exit) throw fault::ExitCalled{status};
  fault::WriteCounts();
  posix::Exit(status);
}

}  // namespace os
