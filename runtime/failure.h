// The end of a failed run: the failure report on standard output, after everything the
// console already holds, and exit status 1. Nothing handles a failure; the first one ends
// the run.
#ifndef RUNTIME_FAILURE_H_
#define RUNTIME_FAILURE_H_

#include <cstddef>
#include <cstdint>

namespace rt {

// Pending-error codes of the runtime's own (the operating system's come from os.h).
constexpr int kErrReadBeyondEnd = 100;
constexpr int kErrDiskFullRuntime = 101;
constexpr int kErrFileNotOpen = 103;
constexpr int kErrInvalidNumber = 106;

// The message a failed I/O test carries for `code`, written to `out` without a full stop;
// returns its length. REQUIRES: `out` holds at least 32 bytes.
std::size_t InOutMessage(int code, char* out);

// Builds the whole report: "Exception <cls> in module <program> at <place>." LF, then the
// message with a full stop added unless it is empty or already ends in one, then CR LF.
// Returns the length, cut to `capacity`.
std::size_t FormatFailureReport(const char* class_name, const char* program, std::uint32_t place,
                                const char* message, char* out, std::size_t capacity);

// Each names the place of the failed check by its caller's return address, so these are
// never inlined and are called from the inline checks at the place of the check. They never
// return, but are not declared [[noreturn]]: each check follows its call with
// EndFailurePath, which keeps the failure paths of different checks apart.
void FailRangeError();
void FailIntOverflow();
void FailInOutError(int code);

// Ends the failure path of the check written at source line `site`. Failure paths that end
// alike (a call that never returns) are merged by the optimizer into one call, and all those
// checks would then name one place. The empty asm statement emits no code, but it carries
// the line and follows the call, so the paths of two checks never end alike. Unoptimized
// code merges nothing, and there the line is no constant that the statement could carry.
[[gnu::always_inline]] inline void EndFailurePath(std::uint32_t site) {
#ifdef __OPTIMIZE__
  asm volatile("" : : "i"(site));
#else
  (void)site;
#endif
  __builtin_unreachable();
}

// Writes out what the console holds, the report for `class_name` and `message`, and ends
// the process with status 1.
[[noreturn]] void Fail(const char* class_name, const char* message, const void* place);

}  // namespace rt

#endif  // RUNTIME_FAILURE_H_
