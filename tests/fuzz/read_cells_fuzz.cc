// Fuzz target: arbitrary bytes read as gridcount's loader reads them, in rows of cells, once
// with each cell reader this CPU runs, once with the emulated AVX-512 scanner, so that its
// algorithm runs on every CPU, and once token by token, the reference; every read must
// give the same cells, values, errors and end. The first byte chooses the row width, the
// second the read buffer's capacity; the rest is the text, held in memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gridcount/kernels/table.h"
#include "runtime/text_reader.h"
#include "tests/fuzz/in_memory_os.h"
#include "tests/kernels/test_cells_lanes64.h"
#include "tests/support/read_trace.h"
#include "tests/support/runtime_test_hooks.h"

namespace {

constexpr std::size_t kMaxCapacity = rt::TextReader::kMinCapacity + 255;
char buffer[kMaxCapacity];
// Rows of up to this many cells, or, for the top values of the first byte, one row wider
// than any input.
constexpr std::size_t kNarrowRows = 48;
constexpr std::size_t kWideRow = 1 << 20;

std::string Trace(const std::string& text, const gridcount::CellReader& reader,
                  std::size_t capacity, std::size_t cells) {
  os::memory::Reset("trel.inp", text, 0);
  testutil::TakePendingError();
  rt::TextReader in(buffer, capacity, reader.scan);
  in.Open("trel.inp");
  const std::string trace = testutil::TraceRows(in, cells);
  in.Close();
  return trace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t cells = data[0] < 240 ? 1 + data[0] % kNarrowRows : kWideRow;
  const std::size_t capacity = rt::TextReader::kMinCapacity + data[1];
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  static const std::vector<gridcount::CellReader> readers = gridcount::CellReadersUnderTest();
  const gridcount::CellReader& reference = readers.back();
  const std::string want = Trace(text, reference, capacity, cells);
  for (const gridcount::CellReader& reader : readers) {
    if (&reader == &reference) continue;
    const std::string got = Trace(text, reader, capacity, cells);
    if (got != want) {
      std::fprintf(
          stderr,
          "%s reads otherwise than %s, buffer %zu, rows of %zu cells\n got:\n%s\n want:\n%s\n",
          reader.name, reference.name, capacity, cells, got.c_str(), want.c_str());
      std::abort();
    }
  }
  return 0;
}
