#include "tests/fault_injecting_os.h"

// The real POSIX layer, compiled into this file a second time with its namespace renamed to
// `real`: the calls below wrap it under that name, and os.h stays the one list of calls.
#define os real
#include "runtime/os_posix.cc"
#undef os

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/error_codes.h"
#include "tests/runtime_test_hooks.h"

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
  return kind == fault_kind && n == fault_nth ? fault_code : rt::kOk;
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
  real::Exit(125);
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
  real::File file;
  if (real::CreateForWriting(path, &file) != rt::kOk) return;
  (void)real::Write(file, text, static_cast<std::size_t>(n));
  (void)real::Close(file);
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

// Every call of os.h, over the real one. os.h was read above under the name `real`, so its
// types come from there. A signature that differed from os.h's would leave that call to the
// production layer in the runtime library, whose other calls would then clash with these
// when linked.
using real::File;

void Start() {
  real::Start();
  fault::ReadFaultFromEnvironment();
}

int OpenForReading(const char* name, File* file) {
  if (int code = fault::Injected(fault::kOpen)) return code;
  return real::OpenForReading(name, file);
}

int CreateForWriting(const char* name, File* file) {
  if (int code = fault::Injected(fault::kCreate)) return code;
  return real::CreateForWriting(name, file);
}

int Read(File file, void* buffer, std::size_t size, std::size_t* got) {
  if (int code = fault::Injected(fault::kRead)) {
    *got = 0;
    return code;
  }
  return real::Read(file, buffer, size, got);
}

int Write(File file, const void* buffer, std::size_t size) {
  if (int code = fault::Injected(fault::kWrite)) return code;
  return real::Write(file, buffer, size);
}

// A failed close still releases the file, as a real one does.
int Close(File file) {
  int code = fault::Injected(fault::kClose);
  int closed = real::Close(file);
  return code != rt::kOk ? code : closed;
}

File StandardOutput() { return real::StandardOutput(); }
bool IsTerminal(File file) { return real::IsTerminal(file); }
void PreferLargePages(void* storage, std::size_t size) { real::PreferLargePages(storage, size); }
const char* ProgramName() { return real::ProgramName(); }
std::uint32_t CodeOffset(const void* address) { return real::CodeOffset(address); }

[[noreturn]] void Exit(int status) {
  if (fault::throw_on_exit) throw testutil::ExitCalled{status};
  fault::WriteCounts();
  real::Exit(status);
}

}  // namespace os
