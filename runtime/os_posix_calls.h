// The POSIX implementation of every call in os.h, under os::posix. The production layer
// (os_posix.cc) passes each call straight through; test layers wrap them to count calls and
// fail chosen ones.
#ifndef RUNTIME_OS_POSIX_CALLS_H_
#define RUNTIME_OS_POSIX_CALLS_H_

#include "runtime/os.h"

namespace os {
namespace posix {

// The error code in os.h's numbering for an errno value.
int FromErrno(int e);

void Start();
int OpenForReading(const char* name, File* file);
int CreateForWriting(const char* name, File* file);
int Read(File file, void* buffer, std::size_t size, std::size_t* got);
int Write(File file, const void* buffer, std::size_t size);
int Close(File file);
File StandardOutput();
bool IsTerminal(File file);
void PreferLargePages(void* storage, std::size_t size);
const char* ProgramName();
std::uint32_t CodeOffset(const void* address);
[[noreturn]] void Exit(int status);

}  // namespace posix
}  // namespace os

#endif  // RUNTIME_OS_POSIX_CALLS_H_
