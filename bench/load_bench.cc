// Times gridcount's loading step on gridgen's file: it runs gridgen in a temporary folder,
// then loads all eleven cases again and again through the program's 256 KiB read buffer,
// taking turns between
//   read only   the file's blocks read into the buffer and nothing parsed: the floor,
//   one by one  every cell through ReadInt with its guards and I/O test, as the loader was,
//   LoadCase    the loader as it is, once with each cell reader this CPU runs (the
//               token-by-token read last),
// and prints the least time of each and the ratios, with and without the floor, against one
// by one and against the token-by-token read. The grids' checksums show that every loader
// stored the same cells.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_environment.h"
#include "gridcount/grid.h"
#include "gridcount/kernels/table.h"
#include "gridcount/load.h"
#include "runtime/error_codes.h"
#include "runtime/guards.h"
#include "runtime/os.h"
#include "runtime/pending_error.h"
#include "runtime/text_reader.h"

namespace gridcount {
namespace {

constexpr std::size_t kTestFileBuffer = 256 * 1024;
char buffer[kTestFileBuffer];

void LoadGridOneByOne(std::uint8_t* grid, std::int32_t side, std::int32_t rows, std::int32_t cols,
                      rt::TextReader& in) {
  for (std::int32_t i = 1; i <= rows; ++i) {
    if (cols <= 0 && in.AtEndOfText()) break;
    for (std::int32_t j = 1; j <= cols; ++j) {
      std::int32_t value;
      if (in.ReadInt(&value) == rt::TextReader::Read::kEndOfText) {
        rt::SetPendingError(rt::kErrReadBeyondEnd);
      }
      rt::RangeGuard(j, 1, side);
      rt::RangeGuard(i, 1, side);
      grid[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(side) +
           static_cast<std::size_t>(j - 1)] = static_cast<std::uint8_t>(value);
      rt::IoTest();
    }
    in.SkipLine();
    rt::IoTest();
  }
}

void LoadCaseOneByOne(const CaseShape& shape, Grids& grids, rt::TextReader& in) {
  LoadGridOneByOne(grids.pattern, kPatternSide, shape.h1, shape.w1, in);
  LoadGridOneByOne(grids.image, kImageSide, shape.h2, shape.w2, in);
}

std::uint64_t Checksum(const Grids& grids) {
  std::uint64_t sum = 0;
  for (std::uint8_t cell : grids.pattern) sum = sum * 31 + cell;
  for (std::uint8_t cell : grids.image) sum = sum * 31 + cell;
  return sum;
}

using Loader = void (*)(const CaseShape&, Grids&, rt::TextReader&);

// Loads every case of the file, reading cells through `scanner`; returns milliseconds.
double LoadAll(const std::string& path, Loader load, rt::CellScanner scanner, Grids& grids) {
  const auto start = std::chrono::steady_clock::now();
  rt::TextReader in(buffer, sizeof(buffer), scanner);
  in.Open(path.c_str());
  CaseShape shape{};
  ReadHeader(in, &shape);
  while (shape.h1 != 0) {
    load(shape, grids, in);
    ReadHeader(in, &shape);
  }
  in.Close();
  rt::IoTest();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

double ReadOnly(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  os::File file;
  if (os::OpenForReading(path.c_str(), &file) != rt::kOk) std::abort();
  std::size_t got;
  while (os::Read(file, buffer, sizeof(buffer) - 1, &got) == rt::kOk && got != 0) {
  }
  os::Close(file);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

int Run() {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("load_bench." + std::to_string(std::random_device()()));
  fs::create_directory(folder);
  const std::string command = "cd '" + folder.string() + "' && '" GRIDGEN_PATH "' >/dev/null";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "gridgen failed\n");
    return 1;
  }
  const std::string path = (folder / "trel.inp").string();
  const char* runs_text = std::getenv("RUNS");
  const int runs = runs_text ? std::atoi(runs_text) : 15;
  const double bytes = static_cast<double>(fs::file_size(path));
  const CellReaderList readers = AvailableCellReaders();
  const int token_by_token = readers.size - 1;
  auto before = std::make_unique<Grids>();
  std::vector<std::unique_ptr<Grids>> now;
  std::vector<double> bulk(static_cast<std::size_t>(readers.size), 1e300);
  for (int r = 0; r < readers.size; ++r) now.push_back(std::make_unique<Grids>());
  double floor = 1e300, one_by_one = 1e300;
  for (int run = 0; run < runs; ++run) {
    floor = std::min(floor, ReadOnly(path));
    one_by_one = std::min(one_by_one, LoadAll(path, LoadCaseOneByOne, nullptr, *before));
    for (int r = 0; r < readers.size; ++r) {
      const std::size_t at = static_cast<std::size_t>(r);
      bulk[at] = std::min(bulk[at], LoadAll(path, LoadCase, readers.at[r]->scan, *now[at]));
    }
  }
  fs::remove_all(folder);
  const std::uint64_t sum_before = Checksum(*before);
  bool same = true;
  std::printf("least of %d interleaved runs, ms\n", runs);
  std::printf("  read only                 %8.2f\n", floor);
  std::printf("  one by one                %8.2f   parse %8.2f\n", one_by_one, one_by_one - floor);
  const double reference = bulk[static_cast<std::size_t>(token_by_token)] - floor;
  for (int r = 0; r < readers.size; ++r) {
    const std::size_t at = static_cast<std::size_t>(r);
    const double parse = bulk[at] - floor;
    std::printf(
        "  LoadCase %-16s %8.2f   parse %8.2f   parse / one by one %.2f   "
        "parse / token-by-token %.2f   %.0f MB/s\n",
        readers.at[r]->name, bulk[at], parse, parse / (one_by_one - floor), parse / reference,
        bytes / 1e3 / parse);
    const std::uint64_t sum = Checksum(*now[at]);
    if (sum != sum_before) {
      std::printf("grids checksum %016llx with %s DIFFERS from one by one\n",
                  static_cast<unsigned long long>(sum), readers.at[r]->name);
      same = false;
    }
  }
  std::printf("grids checksum %016llx %s\n", static_cast<unsigned long long>(sum_before),
              same ? "(same for every loader)" : "");
  return same ? 0 : 1;
}

}  // namespace
}  // namespace gridcount

int main() {
  gridcount::PrintBenchEnvironment();
  return gridcount::Run();
}
