// gridcount: counts each case's Pattern occurrences in its Image, from "trel.inp" to
// "trel.sol", with progress and header echoes on the console.
#include "gridcount/driver.h"
#include "gridcount/kernels/table.h"
#include "runtime/console.h"
#include "runtime/os.h"

namespace {

// The run's fixed storage, static so that it is zero at start and never allocated.
alignas(os::kLargePage) gridcount::Grids grids;
constexpr std::size_t kTestFileBuffer = 256 * 1024;
constexpr std::size_t kSolutionFileBuffer = 16 * 1024;
char test_file_buffer[kTestFileBuffer];
char solution_file_buffer[kSolutionFileBuffer];

}  // namespace

int main() {
  rt::Start();
  os::PreferLargePages(&grids, sizeof(grids));
  rt::TextReader test_file(test_file_buffer, sizeof(test_file_buffer));
  rt::TextWriter solution_file(solution_file_buffer, sizeof(solution_file_buffer));
  gridcount::RunCounter(
      {grids, test_file, solution_file, rt::Console(), gridcount::CountWithChosenKernel});
  rt::Finish();
}
