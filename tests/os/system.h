// What the tests need to know of the system, or need from it where not every one offers it:
// the code for a missing folder, a way to close every inherited descriptor (POSIX only), and
// a device that is always full. system_posix.cc and system_win32.cc give them.
#ifndef TESTS_OS_SYSTEM_H_
#define TESTS_OS_SYSTEM_H_

namespace testutil {

// What opening a file in a folder that does not exist fails with.
extern const int kErrMissingFolder;

// Closes every descriptor from `first` on. Safe between fork and exec.
void CloseDescriptorsFrom(int first);

// Whether /dev/full is here and refuses writes as a full disk does (ENOSPC).
bool HasDevFull();

// Why a test that needs /dev/full is skipped, for GTEST_SKIP().
inline constexpr char kNoDevFull[] = "this system has no /dev/full to stand for a full disk";

}  // namespace testutil

#endif  // TESTS_OS_SYSTEM_H_
