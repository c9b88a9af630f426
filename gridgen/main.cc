// gridgen: writes the test file "trel.inp", the same bytes on every run.
#include "gridgen/generate.h"
#include "runtime/command_line.h"
#include "runtime/os.h"
#include "runtime/program.h"

namespace {

constexpr char kUsage[] =
    "Usage: gridgen [--help | --version]\n"
    "Writes the test file trel.inp in the current folder: eleven test cases of a\n"
    "Pattern and an Image of byte values, then the record 0 0 0 0. Every run writes\n"
    "the same 24170359 bytes. Prints nothing on success; exit status 0, or 1 after\n"
    "a failure report on standard output.\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n"
    "Other arguments are ignored.";

// Writes of 1 MiB: fewer writes cost the kernel less system time, and larger ones gained
// nothing more while holding more of the run's memory (bench/README.md).
constexpr std::size_t kFileBuffer = 1024 * 1024;

// The run's fixed storage: the grids and the test file's stream buffer, static, so zero at
// start and never allocated. One block in whole large pages, so that touching it costs a
// few faults rather than one per small page.
struct alignas(os::kLargePage) Storage {
  gridgen::Grid grid;
  char file_buffer[kFileBuffer];
};
Storage storage;

}  // namespace

int main(int argc, char** argv) {
  rt::Start();
  const rt::Request request = rt::ReadRequest(argc, argv);
  if (request != rt::Request::kRun) rt::Answer(request, "gridgen", kUsage);
  os::PreferLargePages(&storage, sizeof(storage));
  gridgen::WriteTestFile(storage.grid, storage.file_buffer, sizeof(storage.file_buffer));
  rt::Finish();
}
