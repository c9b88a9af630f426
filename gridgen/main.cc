// gridgen: writes the test file "trel.inp", the same bytes on every run.
#include "gridgen/generate.h"
#include "runtime/failure.h"
#include "runtime/os.h"
#include "runtime/program.h"

namespace {

constexpr std::size_t kFileBuffer = 256 * 1024;

// The run's fixed storage: the grids and the test file's stream buffer, static, so zero at
// start and never allocated. One block in whole large pages, so that touching it costs a
// few faults rather than one per small page.
struct alignas(os::kLargePage) Storage {
  gridgen::Grid grid;
  char file_buffer[kFileBuffer];
};
Storage storage;

}  // namespace

int main() {
  rt::Start();
  os::PreferLargePages(&storage, sizeof(storage));
  // A run that stops leaves the test file incomplete in any case, so a full buffer goes out
  // whole, without the cost of keeping its lines whole.
  rt::TextWriter test_file(storage.file_buffer, sizeof(storage.file_buffer),
                           rt::TextWriter::WriteOut::kWholeBuffer);
  test_file.Create("trel.inp");
  rt::IoTest();
  gridgen::RandomState random;
  gridgen::GenerateTestFile(storage.grid, random, test_file);
  test_file.Close();
  rt::IoTest();
  rt::Finish();
}
