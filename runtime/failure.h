// The end of a failed run: the failure report on standard output, after everything the
// console already holds, and exit status 1. Nothing handles a failure; the first one ends
// the run.
#ifndef RUNTIME_FAILURE_H_
#define RUNTIME_FAILURE_H_

#include <cstdint>

#include "runtime/pending_error.h"

namespace rt {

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

// The I/O test: ends the run when an error is pending. `site` is its caller's source line
// (see EndFailurePath); leave it out.
[[gnu::always_inline]] inline void IoTest(std::uint32_t site = __builtin_LINE()) {
  if (__builtin_expect(pending_error != kOk, 0)) {
    FailInOutError(pending_error);
    EndFailurePath(site);
  }
}

// Writes out what the console holds, the report for `class_name` and `message`, and ends
// the process with status 1.
[[noreturn]] void Fail(const char* class_name, const char* message, const void* place);

}  // namespace rt

#endif  // RUNTIME_FAILURE_H_
