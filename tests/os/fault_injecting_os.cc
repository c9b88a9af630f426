#include "tests/os/fault_injecting_os.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/error_codes.h"
#include "runtime/os.h"
#include "runtime/os_native.h"
#include "tests/support/runtime_test_hooks.h"

namespace os {
namespace fault {

const char* const kKindNames[kKindCount] = {"open", "create", "read", "write", "close", "truncate"};

namespace {

// The nth call of a kind, failed with a code.
struct Fault {
  Kind kind = kOpen;
  long nth = 0;
  int code = 0;
  How how = How::kRefused;
};

long counts[kKindCount];
// The faults set, in the order they were given: the first fault_count of them.
Fault faults[kMostFaults];
int fault_count = 0;
bool throw_on_exit = false;
std::string* captured = nullptr;

// The files opened or created and not closed since, kNoFile where none; a run has a few.
constexpr int kMostOpen = 16;
File open_files[kMostOpen] = {kNoFile, kNoFile, kNoFile, kNoFile, kNoFile, kNoFile,
                              kNoFile, kNoFile, kNoFile, kNoFile, kNoFile, kNoFile,
                              kNoFile, kNoFile, kNoFile, kNoFile};

void Opened(File file) {
  for (File& slot : open_files) {
    if (slot == kNoFile) {
      slot = file;
      return;
    }
  }
}

void Closed(File file) {
  for (File& slot : open_files) {
    if (slot == file) slot = kNoFile;
  }
}

// Counts a call of `kind`; returns the code to fail it with, or kOk to let it through, and
// how it fails.
int Injected(Kind kind, How* how = nullptr) {
  const long n = ++counts[kind];
  for (int i = 0; i < fault_count; ++i) {
    const Fault& fault = faults[i];
    if (fault.kind != kind || fault.nth != n) continue;
    if (how != nullptr) *how = fault.how;
    return fault.code;
  }
  return rt::kOk;
}

[[noreturn]] void Mistake(const char* what, Kind kind, long nth) {
  std::fprintf(stderr, "fault layer: %s (%s call %ld)\n", what, kKindNames[kind], nth);
  native::Exit(kMistake);
}

// Reads one "KIND:N:CODE" or "write:N:CODE:short" at `text` and adds its fault; returns
// where it ended, or nullptr if it is none.
const char* AddFaultFrom(const char* text) {
  for (int k = 0; k < kKindCount; ++k) {
    std::size_t n = std::strlen(kKindNames[k]);
    long nth = 0;
    int code = 0;
    int used = 0;
    if (std::strncmp(text, kKindNames[k], n) != 0 || text[n] != ':' ||
        std::sscanf(text + n + 1, "%ld:%d%n", &nth, &code, &used) != 2 || nth <= 0 || code == 0) {
      continue;
    }
    const char* end = text + n + 1 + used;
    How how = How::kRefused;
    constexpr char kShort[] = ":short";
    if (k == kWrite && std::strncmp(end, kShort, sizeof(kShort) - 1) == 0) {
      how = How::kShort;
      end += sizeof(kShort) - 1;
    }
    AddFault(static_cast<Kind>(k), nth, code, how);
    return end;
  }
  return nullptr;
}

// Faults joined by commas; anything else is a mistake in the test that set it, so it stops
// the run.
void ReadFaultFromEnvironment() {
  const char* setting = std::getenv("GRIDTOOLS_FAULT");
  if (setting == nullptr || *setting == '\0') return;
  for (const char* at = setting;;) {
    at = AddFaultFrom(at);
    if (at == nullptr) break;
    if (*at == '\0') return;
    if (*at++ != ',') break;
  }
  std::fprintf(stderr, "bad GRIDTOOLS_FAULT '%s'\n", setting);
  native::Exit(kMistake);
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

void SetFault(Kind kind, long nth, int code, How how) {
  std::memset(counts, 0, sizeof(counts));
  fault_count = 0;
  AddFault(kind, nth, code, how);
}

void AddFault(Kind kind, long nth, int code, How how) {
  if (nth == 0) return;
  for (int i = 0; i < fault_count; ++i) {
    if (faults[i].kind == kind && faults[i].nth == nth) {
      Mistake("a second fault for one call", kind, nth);
    }
  }
  if (fault_count == kMostFaults) Mistake("no room for one more fault", kind, nth);
  faults[fault_count++] = {kind, nth, code, how};
}

long Count(Kind kind) { return counts[kind]; }

void ThrowOnExit(bool on) { throw_on_exit = on; }

void CaptureStandardOutput(std::string* into) { captured = into; }

void CloseLeftOpen() {
  for (File& slot : open_files) {
    if (slot != kNoFile) (void)native::Close(slot);
    slot = kNoFile;
  }
}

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
  const int code = native::OpenForReading(name, file);
  if (code == rt::kOk) fault::Opened(*file);
  return code;
}

int os::CreateForWriting(const char* name, File* file) {
  if (int code = fault::Injected(fault::kCreate)) return code;
  const int code = native::CreateForWriting(name, file);
  if (code == rt::kOk) fault::Opened(*file);
  return code;
}

int os::Read(File file, void* buffer, std::size_t size, std::size_t* got) {
  if (int code = fault::Injected(fault::kRead)) {
    *got = 0;
    return code;
  }
  return native::Read(file, buffer, size, got);
}

int os::Write(File file, const void* buffer, std::size_t size) {
  fault::How how = fault::How::kRefused;
  const int code = fault::Injected(fault::kWrite, &how);
  // What reaches the file: all of it, none, or all but the last byte of a short write.
  const std::size_t reaching = code == rt::kOk                         ? size
                               : how == fault::How::kShort && size > 1 ? size - 1
                                                                       : 0;
  if (fault::captured != nullptr && file == os::StandardOutput()) {
    fault::captured->append(static_cast<const char*>(buffer), reaching);
    return code;
  }
  if (code != rt::kOk) {
    if (reaching > 0) (void)native::Write(file, buffer, reaching);
    return code;
  }
  return native::Write(file, buffer, size);
}

int os::Truncate(File file, std::uint64_t length) {
  if (int code = fault::Injected(fault::kTruncate)) return code;
  return native::Truncate(file, length);
}

// A failed close still releases the file, as a real one does.
int os::Close(File file) {
  int code = fault::Injected(fault::kClose);
  fault::Closed(file);
  int closed = native::Close(file);
  return code != rt::kOk ? code : closed;
}

void os::Exit(int status) {
  if (fault::throw_on_exit) throw testutil::ExitCalled{status};
  fault::WriteCounts();
  native::Exit(status);
}
