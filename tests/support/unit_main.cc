// The unit tests' main: a failed check inside a test ends that test with an exception that
// GoogleTest reports, rather than ending the whole process (and leaving its temporary folders).
#include <gtest/gtest.h>

#include "tests/os/fault_injecting_os.h"

int main(int argc, char** argv) {
  os::fault::ThrowOnExit(true);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
