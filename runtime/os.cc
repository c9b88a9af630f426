// os.h's calls in the programs: each is the call of the layer this build has. The test
// layers define these calls themselves, and this file is then never linked in.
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

int os::Close(File file) { return native::Close(file); }

os::File os::StandardOutput() { return native::StandardOutput(); }

bool os::IsTerminal(File file) { return native::IsTerminal(file); }

void os::PreferLargePages(void* storage, std::size_t size) {
  native::PreferLargePages(storage, size);
}

const char* os::ProgramName() { return native::ProgramName(); }

std::uint32_t os::CodeOffset(const void* address) { return native::CodeOffset(address); }

void os::Exit(int status) { native::Exit(status); }
