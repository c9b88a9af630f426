// Fuzz target: arbitrary bytes as the whole test file of one gridcount run, in memory. Each
// input runs read token by token with every counting kernel this CPU can run (and the 64-lane
// test kernel, so that the blocked counter's 64-lane paths run on every CPU); read through each
// cell reader the table lists on this CPU, the program's own among them, with its whole
// buffer and with the smallest; and as the program runs, with the cell reader and the kernels
// the table chooses. All runs must agree byte for byte on the status, the console and the
// solution file with the run read token by token and counted by the scalar reference. A run must
// end with status 0, or with status 1 and exactly one well-formed failure report as the last thing
// on the console; it must never touch the test file, and a complete run must leave whole solution
// lines.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "gridcount/driver.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/table.h"
#include "runtime/console.h"
#include "runtime/program.h"
#include "tests/fuzz/in_memory_os.h"
#include "tests/kernels/test_kernel_lanes64.h"
#include "tests/support/runtime_test_hooks.h"

namespace {

// Enough for the progress lines of a few thousand Image rows; a run that prints more stops
// with a full-disk report, as a real one would on a full disk.
constexpr std::size_t kConsoleBudget = 64 * 1024;
constexpr std::size_t kTestFileBuffer = 256 * 1024;
constexpr std::size_t kSolutionFileBuffer = 16 * 1024;

alignas(64) gridcount::Grids grids;
gridcount::PreparedCase prepared;
char test_file_buffer[kTestFileBuffer];
char solution_file_buffer[kSolutionFileBuffer];

struct Outcome {
  int status;
  std::string console;
  std::string solution;  // "(none)" when no trel.sol was made

  bool operator==(const Outcome& o) const {
    return status == o.status && console == o.console && solution == o.solution;
  }
};

// The kernel that CountWithKernelUnderTest counts every case with.
const gridcount::Kernel* kernel_under_test;

const gridcount::Kernel& CountWithKernelUnderTest(const gridcount::CaseShape&) {
  return *kernel_under_test;
}

// A run reading the test file through `reader` and a buffer of `read_buffer` bytes, counting
// each case with the kernel `choose_kernel` gives.
Outcome RunOnce(const std::string& input, gridcount::KernelChooser choose_kernel,
                const gridcount::CellReader& reader, std::size_t read_buffer) {
  os::memory::Reset("trel.inp", input, kConsoleBudget);
  testutil::TakePendingError();
  rt::Start();
  rt::TextReader test_file(test_file_buffer, read_buffer, reader.scan);
  rt::TextWriter solution_file(solution_file_buffer, sizeof(solution_file_buffer));
  Outcome out{-1, {}, {}};
  try {
    gridcount::RunCounter(
        {grids, prepared, test_file, solution_file, rt::Console(), choose_kernel});
    rt::Finish();
  } catch (const testutil::ExitCalled& exit) {
    out.status = exit.status;
  }
  out.console = os::memory::ConsoleBytes();
  const std::string* solution = os::memory::FileBytes("trel.sol");
  out.solution = solution ? *solution : "(none)";
  const std::string* test_file_after = os::memory::FileBytes("trel.inp");
  if (test_file_after == nullptr || *test_file_after != input) {
    std::fprintf(stderr, "the test file changed\n");
    std::abort();
  }
  return out;
}

// A run read token by token, each case counted with `kernel`.
Outcome RunOnce(const std::string& input, const gridcount::Kernel& kernel,
                std::size_t read_buffer) {
  kernel_under_test = &kernel;
  return RunOnce(input, CountWithKernelUnderTest, gridcount::kTokenByTokenReader, read_buffer);
}

void Check(bool ok, const char* what, const Outcome& out) {
  if (ok) return;
  std::fprintf(stderr, "%s\nstatus %d\nconsole ends: %s\n", what, out.status,
               out.console.substr(out.console.size() > 200 ? out.console.size() - 200 : 0).c_str());
  std::abort();
}

// Whether `text` is one whole failure report and nothing more: "Exception E... in module
// gridcount at XXXXXXXX.", a line feed, then a message the table of failures has, ".", CR LF.
bool IsOneReport(const std::string& text) {
  static const char* const kExceptions[] = {"EInOutError", "ERangeError", "EIntOverflow"};
  static const char* const kMessages[] = {
      "File not found",        "Invalid filename",        "Too many open files",
      "File access denied",    "Read beyond end of file", "Disk full",
      "Invalid numeric input", "Range check error",       "Integer overflow"};
  std::size_t p = 0;
  auto take = [&](const std::string& part) {
    if (text.compare(p, part.size(), part) != 0) return false;
    p += part.size();
    return true;
  };
  auto take_one_of = [&](const auto& parts) {
    return std::any_of(std::begin(parts), std::end(parts),
                       [&](const char* part) { return take(part); });
  };
  // At least `least` and at most `most` characters that `is_digit` accepts.
  auto take_digits = [&](std::size_t least, std::size_t most, bool (*is_digit)(char)) {
    std::size_t n = 0;
    while (n < most && p < text.size() && is_digit(text[p])) ++n, ++p;
    return n >= least;
  };
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  const auto decimal = [](char c) { return c >= '0' && c <= '9'; };
  if (!take("Exception ") || !take_one_of(kExceptions) || !take(" in module gridcount at ") ||
      !take_digits(8, 8, hex) || !take(".\n")) {
    return false;
  }
  if (!take_one_of(kMessages) && !(take("I/O error ") && take_digits(1, text.size(), decimal))) {
    return false;
  }
  return take(".\r\n") && p == text.size();
}

void CheckOutcome(const Outcome& out) {
  const std::size_t at = out.console.find("Exception ");
  if (out.status == 0) {
    Check(at == std::string::npos, "a report after a complete run", out);
    Check(out.solution.size() >= 3 && out.solution.compare(out.solution.size() - 2, 2, "\r\n") == 0,
          "a complete run without whole solution lines", out);
  } else {
    Check(out.status == 1, "an exit status other than 0 and 1", out);
    Check(at != std::string::npos && IsOneReport(out.console.substr(at)),
          "no single well-formed report at the end of the console", out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // A fresh program starts with zero grids; every run of this input then loads the same cells.
  std::memset(&grids, 0, sizeof(grids));
  // The kernels this CPU runs and the 64-lane test kernel, the scalar reference last.
  static const std::vector<gridcount::Kernel> kernels = gridcount::KernelsUnderTest();
  const gridcount::Kernel& scalar = kernels.back();
  const Outcome reference = RunOnce(input, scalar, kTestFileBuffer);
  CheckOutcome(reference);
  for (std::size_t i = 0; i + 1 < kernels.size(); ++i) {
    if (!(RunOnce(input, kernels[i], kTestFileBuffer) == reference)) {
      std::fprintf(stderr, "kernel %s disagrees with %s\n", kernels[i].name, scalar.name);
      std::abort();
    }
  }
  if (!(RunOnce(input, scalar, rt::TextReader::kMinCapacity) == reference)) {
    std::fprintf(stderr, "the smallest read buffer changes the outcome\n");
    std::abort();
  }
  // The cell readers this CPU runs, counted by the scalar reference.
  kernel_under_test = &scalar;
  for (const gridcount::CellReader* reader : gridcount::AvailableCellReaders()) {
    if (reader->scan == nullptr) continue;
    for (const std::size_t read_buffer : {kTestFileBuffer, rt::TextReader::kMinCapacity}) {
      if (!(RunOnce(input, CountWithKernelUnderTest, *reader, read_buffer) == reference)) {
        std::fprintf(stderr, "cell reader %s disagrees with %s, read buffer %zu\n", reader->name,
                     gridcount::kTokenByTokenReader.name, read_buffer);
        std::abort();
      }
    }
  }
  if (!(RunOnce(input, gridcount::ChooseKernel, gridcount::ChooseCellReader(), kTestFileBuffer) ==
        reference)) {
    std::fprintf(stderr, "the program's own choices, cell reader %s, disagree\n",
                 gridcount::ChooseCellReader().name);
    std::abort();
  }
  return 0;
}
