// The counter driver over the fault-injecting OS layer: where a run stops when a file call
// fails, and which kernel the program's own run counts with.
#include "gridcount/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gridcount/kernels/scalar.h"
#include "gridcount/kernels/table.h"
#include "runtime/error_codes.h"
#include "tests/os/fault_injecting_os.h"
#include "tests/support/runtime_test_hooks.h"
#include "tests/support/test_util.h"

namespace gridcount {
namespace {

Grids grids;
PreparedCase prepared;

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
    RunCounter({grids, prepared, test_file, solution_file, console,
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

// The program counts each case with the kernel the table chooses for it, a vector one wherever
// the table lists one on this CPU. Falling back to the scalar reference changes no count and
// only makes the run tens of times slower, so the test looks at the kernel that the program's
// own run counted with, not at the choice alone. The stages compare "counted_with" with what
// the table lists.
TEST(RunCounterOnThisCpu, CountsWithTheKernelTheTableChooses) {
  const KernelList available = AvailableKernels();
  const bool vector_listed = std::any_of(available.begin(), available.end(), [](const Kernel* k) {
    return k->count_rows != CountScalar;
  });
  constexpr std::int32_t kH1 = 3, kH2 = 25, kWider = 40;
  constexpr char kCell[] = " 7";
  std::string counted_with;
  // Widths on each side of the vector kernels' lanes and the blocked kernels' threshold.
  for (const std::int32_t w1 : {1, 2, 15, 16, 17, 31, 32, 33, 64, kPatternSide}) {
    const CaseShape shape{w1, kH1, w1 + kWider, kH2};
    std::string input = std::to_string(shape.w1) + " " + std::to_string(shape.h1) + " " +
                        std::to_string(shape.w2) + " " + std::to_string(shape.h2) + "\r\n";
    std::string pattern_row, image_row;
    for (std::int32_t c = 0; c < shape.w1; ++c) pattern_row += kCell;
    for (std::int32_t c = 0; c < shape.w2; ++c) image_row += kCell;
    for (std::int32_t r = 0; r < shape.h1; ++r) input += pattern_row + "\r\n";
    for (std::int32_t r = 0; r < shape.h2; ++r) input += image_row + "\r\n";
    input += "0 0 0 0\r\n";

    testutil::ScopedTempDir dir;
    testutil::WriteFile("trel.inp", input);
    static char test_file_buffer[4096], solution_file_buffer[64], console_buffer[4096];
    rt::TextWriter console(console_buffer, sizeof(console_buffer));
    console.Create("console.txt");
    prepared.kernel = nullptr;
    RunCounterOnThisCpu({grids, prepared, test_file_buffer, sizeof(test_file_buffer),
                         solution_file_buffer, sizeof(solution_file_buffer), console});
    console.Close();
    const std::int32_t every_anchor = (shape.h2 - shape.h1 + 1) * (shape.w2 - shape.w1 + 1);
    EXPECT_EQ(testutil::ReadFile("trel.sol"), std::to_string(every_anchor) + "\r\n") << w1;
    ASSERT_NE(prepared.kernel, nullptr) << w1 << ": no kernel counted the case";
    EXPECT_EQ(prepared.kernel, &ChooseKernel(shape)) << w1 << ": " << prepared.kernel->name;
    if (vector_listed) {
      EXPECT_NE(prepared.kernel->count_rows, CountScalar)
          << w1 << ": counted with the scalar kernel although the table lists a vector one";
    }
    counted_with +=
        (counted_with.empty() ? "" : " ") + std::to_string(w1) + ":" + prepared.kernel->name;
  }
  testutil::RecordFact("counted_with", counted_with);
}

}  // namespace
}  // namespace gridcount
