// The thin operating-system layer: the few calls the programs need, with every failure
// returned as an error code in the runtime's numbering (error_codes.h), rt::kOk on success.
// The calls are those of the platform layer the build picks (os_posix.cc or os_win32.cc),
// bound in os.cc; a test build links a layer of its own in os.cc's place.
#ifndef RUNTIME_OS_H_
#define RUNTIME_OS_H_

#include <cstddef>
#include <cstdint>

#include "runtime/error_codes.h"

namespace os {

// An open file. Plain integer so that either platform's handle fits without a cast dance.
using File = std::intptr_t;
constexpr File kNoFile = -1;

// Prepares the process: standard output in binary mode, a broken pipe reported as an error
// code rather than a signal. Call once before anything else here.
void Start();

// Opens `name` read-only, at its start; it must exist.
int OpenForReading(const char* name, File* file);
// Opens `name` for writing from an empty start, making the file when there is none.
int CreateForWriting(const char* name, File* file);
// Reads up to `size` bytes; *got is 0 only at the end of the file.
int Read(File file, void* buffer, std::size_t size, std::size_t* got);
// Writes all `size` bytes, looping over partial writes and interruptions.
int Write(File file, const void* buffer, std::size_t size);
// Cuts a file open for writing back to its first `length` bytes, so that a write that
// failed part way leaves none of its bytes behind. Where a later write would go is left to
// the layer: a file is not written after a cut.
// REQUIRES: length is no more than the file holds.
int Truncate(File file, std::uint64_t length);
int Close(File file);

File StandardOutput();
bool IsTerminal(File file);

// Alignment for large static storage that lets the system back it with large pages; the
// build sets it for each platform.
#ifndef GRIDTOOLS_LARGE_PAGE
#define GRIDTOOLS_LARGE_PAGE 4096
#endif
constexpr std::size_t kLargePage = GRIDTOOLS_LARGE_PAGE;

// Asks for large pages behind `storage`, which is aligned to kLargePage. First touches of
// small pages cost a fault each, and on some machines that is most of a run's system time.
// Only a hint: storage works the same without it.
void PreferLargePages(void* storage, std::size_t size);

// Tells the system that `file`, newly created, is about to be written with `size` bytes, so
// that it can set their room aside at once rather than write by write. The file's length
// stays what the writes make it, also when fewer follow. Only a hint, as above.
void ReserveSpace(File file, std::uint64_t size);

// The running program's file name without its directory, e.g. "gridgen".
const char* ProgramName();

// Offset of a code address from the start of the program's image, so that the place a
// failure names is the same on every run of one build.
std::uint32_t CodeOffset(const void* address);

[[noreturn]] void Exit(int status);

}  // namespace os

#endif  // RUNTIME_OS_H_
