// gridcount: counts each case's Pattern occurrences in its Image, from "trel.inp" to
// "trel.sol", with progress and header echoes on the console.
#include "gridcount/driver.h"
#include "runtime/command_line.h"
#include "runtime/console.h"
#include "runtime/os.h"
#include "runtime/program.h"

namespace {

constexpr char kUsage[] =
    "Usage: gridcount [--help | --version]\n"
    "Reads the test file trel.inp in the current folder and writes to trel.sol the\n"
    "number of occurrences of each case's Pattern in its Image, one line per case.\n"
    "Shows a progress line before every tenth Image row and echoes each case header\n"
    "after the first. Exit status 0, or 1 after a failure report on standard output.\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n"
    "Other arguments are ignored.";

// The run's fixed storage, static so that it is zero at start and never allocated.
alignas(os::kLargePage) gridcount::Grids grids;
gridcount::PreparedCase prepared;
constexpr std::size_t kTestFileBuffer = 256 * 1024;
constexpr std::size_t kSolutionFileBuffer = 16 * 1024;
char test_file_buffer[kTestFileBuffer];
char solution_file_buffer[kSolutionFileBuffer];

}  // namespace

int main(int argc, char** argv) {
  rt::Start();
  const rt::Request request = rt::ReadRequest(argc, argv);
  if (request != rt::Request::kRun) rt::Answer(request, "gridcount", kUsage);
  os::PreferLargePages(&grids, sizeof(grids));
  gridcount::RunCounterOnThisCpu({grids, prepared, test_file_buffer, sizeof(test_file_buffer),
                                  solution_file_buffer, sizeof(solution_file_buffer),
                                  rt::Console()});
  rt::Finish();
}
