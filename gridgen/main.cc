// gridgen: writes the test file "trel.inp", the same bytes on every run.
#include "gridgen/generate.h"
#include "runtime/console.h"
#include "runtime/os.h"
#include "runtime/pending_error.h"

namespace {

// The run's fixed storage: the grids and the test file's stream buffer. Static, so
// zero at start and never allocated.
alignas(os::kLargePage) gridgen::Grid grid;
constexpr std::size_t kFileBuffer = 256 * 1024;
char file_buffer[kFileBuffer];

}  // namespace

int main() {
  rt::Start();
  os::PreferLargePages(&grid, sizeof(grid));
  rt::TextWriter test_file(file_buffer, sizeof(file_buffer));
  test_file.Create("trel.inp");
  rt::IoTest();
  gridgen::RandomState random;
  gridgen::GenerateTestFile(grid, random, test_file);
  test_file.Close();
  rt::IoTest();
  rt::Finish();
}
