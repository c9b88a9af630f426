#include "tests/fault_injecting_os.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/error_codes.h"
#include "runtime/os.h"
#include "runtime/os_native.h"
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
  native::Exit(125);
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
  if (native::CreateForWriting(path, &file) != rt::kOk) return;
  (void)native::Write(file, text, static_cast<std::size_t>(n));
  (void)native::Close(file);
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

}  // namespace os

// Every call of os.h, over the layer this build has. Defined by their qualified names, so
// that a call that strays from os.h fails to compile.
void os::Start() {
  native::Start();
  fault::ReadFaultFromEnvironment();
}

int os::OpenForReading(const char* name, File* file) {
  if (int code = fault::Injected(fault::kOpen)) return code;
  return native::OpenForReading(name, file);
}

int os::CreateForWriting(const char* name, File* file) {
  if (int code = fault::Injected(fault::kCreate)) return code;
  return native::CreateForWriting(name, file);
}

int os::Read(File file, void* buffer, std::size_t size, std::size_t* got) {
  if (int code = fault::Injected(fault::kRead)) {
    *got = 0;
    return code;
  }
  return native::Read(file, buffer, size, got);
}

int os::Write(File file, const void* buffer, std::size_t size) {
  if (int code = fault::Injected(fault::kWrite)) return code;
  return native::Write(file, buffer, size);
}

// A failed close still releases the file, as a real one does.
int os::Close(File file) {
  int code = fault::Injected(fault::kClose);
  int closed = native::Close(file);
  return code != rt::kOk ? code : closed;
}

void os::Exit(int status) {
  if (fault::throw_on_exit) throw testutil::ExitCalled{status};
  fault::WriteCounts();
  native::Exit(status);
}
