// The program's one pending I/O error, shared by all its streams. The first failure sets it
// and nothing overwrites it; the I/O test after each statement (failure.h) ends the run when
// it is set.
#ifndef RUNTIME_PENDING_ERROR_H_
#define RUNTIME_PENDING_ERROR_H_

#include "runtime/error_codes.h"

namespace rt {

extern int pending_error;

inline void SetPendingError(int code) {
  if (pending_error == kOk) pending_error = code;
}

inline int PendingError() { return pending_error; }

}  // namespace rt

#endif  // RUNTIME_PENDING_ERROR_H_
