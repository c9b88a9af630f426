#include "runtime/failure.h"

#include <gtest/gtest.h>

#include "runtime/error_codes.h"
#include "runtime/guards.h"
#include "tests/support/runtime_test_hooks.h"

namespace rt {
namespace {

// The unit tests run over the test OS layer, whose Exit throws: a check that fails inside a
// test ends that test where GoogleTest sees it, not the process.
TEST(FailureInATest, EndsTheTestNotTheProcess) {
  int status = -1;
  try {
    RangeGuard(0, 1, 5);
  } catch (const testutil::ExitCalled& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 1);
  SetPendingError(kErrInvalidNumber);
  EXPECT_THROW(IoTest(), testutil::ExitCalled);
  EXPECT_EQ(testutil::TakePendingError(), kErrInvalidNumber);
}

}  // namespace
}  // namespace rt
