// Test-only ways into the runtime, shared by the test OS layers and the tests: what a test
// layer's Exit throws in place of ending the process, and taking back the pending error
// between runs in one process (a program never recovers from one).
#ifndef TESTS_SUPPORT_RUNTIME_TEST_HOOKS_H_
#define TESTS_SUPPORT_RUNTIME_TEST_HOOKS_H_

#include "runtime/pending_error.h"

namespace testutil {

// What os::Exit throws in a test layer that keeps the process alive (and with it the
// test's temporary folders): the status the run ended with.
struct ExitCalled {
  int status;
};

// Returns the pending error and clears it.
inline int TakePendingError() {
  const int code = rt::pending_error;
  rt::pending_error = rt::kOk;
  return code;
}

}  // namespace testutil

#endif  // TESTS_SUPPORT_RUNTIME_TEST_HOOKS_H_
