// The one numbering of errors: what the OS layer returns, what a stream keeps as the pending
// error, and what the failure report turns into its message. The operating system's codes
// are Windows' own, which every platform's layer maps onto; the runtime adds a few of its own.
#ifndef RUNTIME_ERROR_CODES_H_
#define RUNTIME_ERROR_CODES_H_

namespace rt {

// Success.
constexpr int kOk = 0;

// The operating system's.
constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrTooManyOpenFiles = 4;
constexpr int kErrAccessDenied = 5;
constexpr int kErrInvalidHandle = 6;
constexpr int kErrNotEnoughMemory = 8;
constexpr int kErrWriteProtect = 19;
constexpr int kErrSharingViolation = 32;
constexpr int kErrInvalidParameter = 87;
constexpr int kErrBrokenPipe = 109;
constexpr int kErrDiskFull = 112;
constexpr int kErrFilenameTooLong = 206;
constexpr int kErrFileTooLarge = 223;
constexpr int kErrIoDevice = 1117;
// A platform error with no counterpart above becomes kErrOtherBase | its own number; the
// bit keeps these codes apart from every code above.
constexpr int kErrOtherBase = 0x20000000;

// The runtime's own.
constexpr int kErrReadBeyondEnd = 100;
constexpr int kErrDiskFullRuntime = 101;
constexpr int kErrFileNotOpen = 103;
constexpr int kErrInvalidNumber = 106;

}  // namespace rt

#endif  // RUNTIME_ERROR_CODES_H_
