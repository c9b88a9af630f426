// The operating-system layer for POSIX systems: the calls of os_posix_calls.h as they are.
#include "runtime/os.h"
#include "runtime/os_posix_calls.h"

namespace os {

void Start() { posix::Start(); }
int OpenForReading(const char* name, File* file) { return posix::OpenForReading(name, file); }
int CreateForWriting(const char* name, File* file) { return posix::CreateForWriting(name, file); }
int Read(File file, void* buffer, std::size_t size, std::size_t* got) {
  return posix::Read(file, buffer, size, got);
}
int Write(File file, const void* buffer, std::size_t size) {
  return posix::Write(file, buffer, size);
}
int Close(File file) { return posix::Close(file); }
File StandardOutput() { return posix::StandardOutput(); }
bool IsTerminal(File file) { return posix::IsTerminal(file); }
void PreferLargePages(void* storage, std::size_t size) { posix::PreferLargePages(storage, size); }
const char* ProgramName() { return posix::ProgramName(); }
std::uint32_t CodeOffset(const void* address) { return posix::CodeOffset(address); }
void Exit(int status) { posix::Exit(status); }

}  // namespace os
