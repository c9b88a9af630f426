// os.h's calls about the process itself, and its hints, which change no result: in the
// programs and in the test builds alike, each is the call of the layer this build has. They
// are apart from os.cc so that a test layer, which replaces the file calls, need not forward
// these too.
#include "runtime/os.h"
#include "runtime/os_native.h"

os::File os::StandardOutput() { return native::StandardOutput(); }

bool os::IsTerminal(File file) { return native::IsTerminal(file); }

void os::PreferLargePages(void* storage, std::size_t size) {
  native::PreferLargePages(storage, size);
}

void os::ReserveSpace(File file, std::uint64_t size) { native::ReserveSpace(file, size); }

const char* os::ProgramName() { return native::ProgramName(); }

std::uint32_t os::CodeOffset(const void* address) { return native::CodeOffset(address); }
