// The program's one pending I/O error, shared by all its streams. The first failure sets it
// and nothing overwrites it; the I/O test after each statement ends the run when it is set.
#ifndef RUNTIME_PENDING_ERROR_H_
#define RUNTIME_PENDING_ERROR_H_

#include "runtime/failure.h"

namespace rt {

extern int pending_error;

inline void SetPendingError(int code) {
  if (pending_error == 0) pending_error = code;
}

inline int PendingError() { return pending_error; }

// Returns the pending error and clears it. Only tests use this: a program never recovers.
inline int TakePendingError() {
  int code = pending_error;
  pending_error = 0;
  return code;
}

// The I/O test. `site` is its caller's source line (see EndFailurePath); leave it out.
[[gnu::always_inline]] inline void IoTest(std::uint32_t site = __builtin_LINE()) {
  if (__builtin_expect(pending_error != 0, 0)) {
    FailInOutError(pending_error);
    EndFailurePath(site);
  }
}

}  // namespace rt

#endif  // RUNTIME_PENDING_ERROR_H_
