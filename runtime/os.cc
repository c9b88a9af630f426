// os.h's calls on files and the start and end of a run, in the programs: each is the call of
// the layer this build has. The test layers define these calls themselves, and this file is
// then never linked in; the calls about the process stay in os_process.cc for all builds.
#include "runtime/os.h"

#include "runtime/os_native.h"

void os::Start() { native::Start(); }

int os::OpenForReading(const char* name, File* file) { return native::OpenForReading(name, file); }

int os::CreateForWriting(const char* name, File* file) {
  return native::CreateForWriting(name, file);
}

int os::Read(File file, void* buffer, std::size_t size, std::size_t* got) {
  return native::Read(file, buffer, size, got);
}

int os::Write(File file, const void* buffer, std::size_t size) {
  return native::Write(file, buffer, size);
}

int os::Truncate(File file, std::uint64_t length) { return native::Truncate(file, length); }

int os::Close(File file) { return native::Close(file); }

void os::Exit(int status) { native::Exit(status); }
