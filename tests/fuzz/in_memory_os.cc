#include "tests/fuzz/in_memory_os.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "runtime/error_codes.h"
#include "runtime/os.h"
#include "tests/support/runtime_test_hooks.h"

namespace os {
namespace memory {
namespace {

constexpr File kConsole = 1;
constexpr int kMaxOpen = 8;

struct OpenFile {
  std::string* bytes = nullptr;  // nullptr when the slot is free
  std::size_t position = 0;
};

std::map<std::string, std::string> files;
OpenFile open_files[kMaxOpen];
std::string console;
std::size_t console_budget = 0;

OpenFile* Slot(File file) {
  std::intptr_t i = file - kConsole - 1;
  if (i < 0 || i >= kMaxOpen || open_files[i].bytes == nullptr) return nullptr;
  return &open_files[i];
}

int OpenSlot(std::string* bytes, File* file) {
  for (int i = 0; i < kMaxOpen; ++i) {
    if (open_files[i].bytes == nullptr) {
      open_files[i] = {bytes, 0};
      *file = kConsole + 1 + i;
      return rt::kOk;
    }
  }
  return rt::kErrTooManyOpenFiles;
}

}  // namespace

void Reset(const std::string& name, const std::string& bytes, std::size_t budget) {
  files.clear();
  files[name] = bytes;
  for (OpenFile& f : open_files) f = OpenFile();
  console.clear();
  console_budget = budget;
}

const std::string* FileBytes(const std::string& name) {
  auto it = files.find(name);
  return it == files.end() ? nullptr : &it->second;
}

const std::string& ConsoleBytes() { return console; }

}  // namespace memory

void Start() {}

int OpenForReading(const char* name, File* file) {
  auto it = memory::files.find(name);
  if (it == memory::files.end()) return rt::kErrFileNotFound;
  return memory::OpenSlot(&it->second, file);
}

int CreateForWriting(const char* name, File* file) {
  std::string& bytes = memory::files[name];
  bytes.clear();
  return memory::OpenSlot(&bytes, file);
}

int Read(File file, void* buffer, std::size_t size, std::size_t* got) {
  *got = 0;
  memory::OpenFile* f = memory::Slot(file);
  if (f == nullptr) return rt::kErrInvalidHandle;
  std::size_t n = std::min(size, f->bytes->size() - f->position);
  std::memcpy(buffer, f->bytes->data() + f->position, n);
  f->position += n;
  *got = n;
  return rt::kOk;
}

int Write(File file, const void* buffer, std::size_t size) {
  const char* text = static_cast<const char*>(buffer);
  if (file == memory::kConsole) {
    if (memory::console.size() + size > memory::console_budget) {
      memory::console_budget = SIZE_MAX;  // later writes, the failure report's, go through
      return rt::kErrDiskFull;
    }
    memory::console.append(text, size);
    return rt::kOk;
  }
  memory::OpenFile* f = memory::Slot(file);
  if (f == nullptr) return rt::kErrInvalidHandle;
  f->bytes->append(text, size);
  return rt::kOk;
}

int Truncate(File file, std::uint64_t length) {
  memory::OpenFile* f = memory::Slot(file);
  if (f == nullptr) return rt::kErrInvalidHandle;
  if (length < f->bytes->size()) f->bytes->resize(static_cast<std::size_t>(length));
  return rt::kOk;
}

int Close(File file) {
  memory::OpenFile* f = memory::Slot(file);
  if (f == nullptr) return rt::kErrInvalidHandle;
  *f = memory::OpenFile();
  return rt::kOk;
}

File StandardOutput() { return memory::kConsole; }
bool IsTerminal(File) { return false; }
void PreferLargePages(void*, std::size_t) {}
void ReserveSpace(File, std::uint64_t) {}
const char* ProgramName() { return "gridcount"; }
// Any number that is the same for one place on every run will do here.
std::uint32_t CodeOffset(const void* address) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}
void Exit(int status) { throw testutil::ExitCalled{status}; }

}  // namespace os
