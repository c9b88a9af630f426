// The counter driver over the fault-injecting OS layer: where a run stops when a file call
// fails.
#include "gridcount/driver.h"

#include <gtest/gtest.h>

#include <string>

#include "gridcount/kernels/scalar.h"
#include "runtime/error_codes.h"
#include "tests/fault_injecting_os.h"
#include "tests/runtime_test_hooks.h"
#include "tests/test_util.h"

namespace gridcount {
namespace {

Grids grids;
CaseScratch scratch;

// A failed write of a count stops the run at once: it reads no further case, so a test file
// that is a pipe fed slowly cannot keep the report waiting for more input.
TEST(RunCounter, StopsRightAfterACountThatCannotBeWritten) {
  // Every case takes exactly one buffer of the reader, so the number of reads tells how far
  // the run read. The solution buffer holds 21 count lines ("1" CR LF); the 22nd finds it
  // full, and writing it out is the first write of the run, which fails.
  constexpr std::size_t kReadBuffer = 64;
  constexpr std::size_t kSolutionBuffer = 64;
  constexpr long kFailingCase = kSolutionBuffer / 3 + 1;
  std::string one_case = testutil::Lines({"1 1 1 1", "1"}) + "1";
  one_case += std::string(kReadBuffer - one_case.size() - 2, ' ') + "\r\n";
  ASSERT_EQ(one_case.size(), kReadBuffer);
  std::string input;
  for (long k = 0; k < 2 * kFailingCase; ++k) input += one_case;

  testutil::ScopedTempDir dir;
  testutil::WriteFile("trel.inp", input);
  char read_buffer[kReadBuffer + 1];
  char solution_buffer[kSolutionBuffer];
  static char console_buffer[64 * 1024];  // never full here, so the console writes nothing
  rt::TextReader test_file(read_buffer, sizeof(read_buffer));  // one byte is the reader's own
  rt::TextWriter solution_file(solution_buffer, sizeof(solution_buffer));
  rt::TextWriter console(console_buffer, sizeof(console_buffer));
  os::fault::SetFault(os::fault::kWrite, 1, rt::kErrDiskFull);
  int status = -1;
  try {
    RunCounter({grids, scratch, test_file, solution_file, console,
                [](const CaseShape&) -> const Kernel& { return kScalarKernel; }});
  } catch (const testutil::ExitCalled& exit) {
    status = exit.status;
  }
  const long reads = os::fault::Count(os::fault::kRead);
  os::fault::SetFault(os::fault::kWrite, 0, 0);
  // The run ended with its files open, and Windows removes no folder that holds an open file.
  test_file.Close();
  solution_file.Close();
  testutil::TakePendingError();
  EXPECT_EQ(status, 1);
  EXPECT_LE(reads, kFailingCase) << "the run read on past the case whose count failed";
}

}  // namespace
}  // namespace gridcount
