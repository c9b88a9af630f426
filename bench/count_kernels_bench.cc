// Times every counting kernel this CPU can run, the scalar reference among them, on whole
// cases shaped like the generated test file's: one iteration counts every anchor row of the
// case, in the counting step's bands. The "count" column shows that the kernels agree.
//
// With --generated_cases it instead runs gridgen in a temporary folder, loads the eleven
// cases of its file with gridcount's own loader and prints each kernel's counting time per
// case (the least of several interleaved runs), beside the production choice's, and the time
// to find the anchors that foreign cells decide (which every blocked kernel's time includes);
// then each blocked kernel's floor, the vector compares no order can do without (one for each
// anchor that fails, every cell for each that matches, in vectors of its width), and their
// time at the kernel's own rate on a case where every compare counts; and last the AVX-512
// kernel's compares per case against that floor, counted on any CPU. --compares prints only
// those. Every kernel's name and lanes come from the kernel table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_environment.h"
#include "gridcount/count_case.h"
#include "gridcount/kernels/bits_policy.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/scalar.h"
#include "gridcount/kernels/table.h"
#include "gridcount/kernels/x86_avx512/avx512.h"
#include "gridcount/load.h"
#include "runtime/text_reader.h"
#include "tests/kernels/test_kernel_lanes64.h"

namespace gridcount {
namespace {

// Marks are single Image cells that differ from an otherwise constant Image.
struct Shape {
  const char* name;
  CaseShape shape;
  void (*fill)(const CaseShape& shape, Grids& grids);
};

void FillPattern(const CaseShape& s, std::uint8_t value, Grids& grids) {
  for (std::int32_t i = 1; i <= s.h1; ++i) {
    std::memset(grids.pattern + PatternIndex(i, 1), value, static_cast<std::size_t>(s.w1));
  }
}

void FillImage(const CaseShape& s, std::uint8_t value, Grids& grids) {
  for (std::int32_t i = 1; i <= s.h2; ++i) {
    std::memset(grids.image + ImageIndex(i, 1), value, static_cast<std::size_t>(s.w2));
  }
}

void MarkRandomCells(const CaseShape& s, int marks, std::uint8_t value, Grids& grids) {
  std::mt19937 rng(12345);
  for (int m = 0; m < marks; ++m) {
    const auto i = static_cast<std::int32_t>(1 + rng() % static_cast<std::uint32_t>(s.h2));
    const auto j = static_cast<std::int32_t>(1 + rng() % static_cast<std::uint32_t>(s.w2));
    grids.image[ImageIndex(i, j)] = value;
  }
}

void AllEqual(const CaseShape& s, Grids& grids) {
  FillPattern(s, 255, grids);
  FillImage(s, 255, grids);
}

void GridOfMarks(const CaseShape& s, Grids& grids) {
  FillPattern(s, 1, grids);
  FillImage(s, 1, grids);
  for (std::int32_t i = s.h1; i < s.h2; i += s.h1) {
    for (std::int32_t j = s.w1; j < s.w2; j += s.w1) grids.image[ImageIndex(i, j)] = 8;
  }
}

void FewMarks(const CaseShape& s, Grids& grids) {
  FillPattern(s, 1, grids);
  FillImage(s, 1, grids);
  for (std::int32_t i = 100; i <= 400; i += 100) {
    for (std::int32_t j = 100; j <= 400; j += 100) grids.image[ImageIndex(i, j)] = 8;
  }
}

void RandomMarks150(const CaseShape& s, Grids& grids) {
  FillPattern(s, 222, grids);
  FillImage(s, 222, grids);
  MarkRandomCells(s, 150, 200, grids);
}

void RandomMarks700(const CaseShape& s, Grids& grids) {
  FillPattern(s, 222, grids);
  FillImage(s, 222, grids);
  MarkRandomCells(s, 700, 200, grids);
}

// Pattern and Image repeat one random 7x11 tile: most anchors fail at their first cells,
// one in 77 matches in full.
void Tiled(const CaseShape& s, Grids& grids) {
  constexpr std::int32_t kTileRows = 7, kTileColumns = 11;
  std::uint8_t tile[kTileRows][kTileColumns];
  std::mt19937 rng(777);
  for (auto& row : tile) {
    for (auto& cell : row) cell = static_cast<std::uint8_t>(rng());
  }
  for (std::int32_t i = 1; i <= s.h1; ++i) {
    for (std::int32_t j = 1; j <= s.w1; ++j) {
      grids.pattern[PatternIndex(i, j)] = tile[(i - 1) % kTileRows][(j - 1) % kTileColumns];
    }
  }
  for (std::int32_t i = 1; i <= s.h2; ++i) {
    for (std::int32_t j = 1; j <= s.w2; ++j) {
      grids.image[ImageIndex(i, j)] = tile[(i - 1) % kTileRows][(j - 1) % kTileColumns];
    }
  }
}

// Two values, so that many anchors match in part.
void RandomBits(const CaseShape& s, Grids& grids) {
  std::mt19937 rng(99);
  for (std::int32_t i = 1; i <= s.h1; ++i) {
    for (std::int32_t j = 1; j <= s.w1; ++j) grids.pattern[PatternIndex(i, j)] = rng() & 1;
  }
  for (std::int32_t i = 1; i <= s.h2; ++i) {
    for (std::int32_t j = 1; j <= s.w2; ++j) grids.image[ImageIndex(i, j)] = rng() & 1;
  }
}

// {w1, h1, w2, h2}
const Shape kShapes[] = {
    {"150x150_in_599x599_all_equal", {150, 150, 599, 599}, AllEqual},
    {"150x130_in_1499x1299_81_marks", {130, 150, 1299, 1499}, GridOfMarks},
    {"100x150_in_1000x1500_150_marks", {150, 100, 1500, 1000}, RandomMarks150},
    {"150x100_in_1000x1500_700_marks", {100, 150, 1500, 1000}, RandomMarks700},
    {"100x100_in_500x500_16_marks", {100, 100, 500, 500}, FewMarks},
    {"101x151_in_1019x1019_tiled", {151, 101, 1019, 1019}, Tiled},
    {"3x3_in_200x400_two_values", {3, 3, 400, 200}, RandomBits},
    {"20x20_in_1000x1000_two_values", {20, 20, 1000, 1000}, RandomBits},
};

// What a timing runs: one kernel, the production choice, or the search for the anchors that
// foreign cells decide alone.
struct Timed {
  const char* name;
  const Kernel* kernel;  // null for the choice and for the search
  bool find_only;
};

// The fitting anchor rows, prepared and counted in the counting step's bands; for the search,
// whether a foreign cell decides an anchor, with the marker of the first kernel of this CPU
// that takes one.
std::int64_t CountInBands(const Timed& timed, const Grids& grids, const CaseShape& shape) {
  static const auto prepared = std::make_unique<PreparedCase>();
  if (timed.find_only) {
    for (const Kernel* kernel : AvailableKernels()) {
      if (kernel->mark_foreign != nullptr) {
        return FindForeignFailedAnchors(grids, shape, kernel->mark_foreign,
                                        prepared->foreign_failed);
      }
    }
    return FindForeignFailedAnchors(grids, shape, MarkForeignScalar, prepared->foreign_failed);
  }
  const Kernel& kernel = timed.kernel != nullptr ? *timed.kernel : ChooseKernel(shape);
  PrepareCase(kernel, grids, shape, *prepared);
  std::int64_t count = 0;
  const std::int32_t last = shape.h2 - shape.h1 + 1;
  for (AnchorRows band = BandFrom(1, last); band.first <= last;
       band = BandFrom(band.last + 1, last)) {
    count += kernel.count_rows(grids, shape, band, *prepared);
  }
  return count;
}

void TimeKernel(benchmark::State& state, const Grids* grids, CaseShape shape,
                const Kernel* kernel) {
  std::int64_t total = 0;
  for (auto _ : state) {
    total = CountInBands({kernel->name, kernel, false}, *grids, shape);
    benchmark::DoNotOptimize(total);
  }
  state.counters["count"] = static_cast<double>(total);
}

// Registers one benchmark per shape and kernel; the grids live as long as the program.
std::vector<std::unique_ptr<Grids>> RegisterAll() {
  std::vector<std::unique_ptr<Grids>> grids;
  for (const Shape& shape : kShapes) {
    grids.push_back(std::make_unique<Grids>());
    shape.fill(shape.shape, *grids.back());
    for (const Kernel* kernel : AvailableKernels()) {
      benchmark::RegisterBenchmark((std::string(shape.name) + "/" + kernel->name).c_str(),
                                   TimeKernel, grids.back().get(), shape.shape, kernel)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return grids;
}

// The eleven cases of gridgen's file, loaded as gridcount loads them.
struct LoadedCase {
  CaseShape shape;
  std::unique_ptr<Grids> grids;
};

// The cases of the test file `path`, or of the generated file when `path` is empty.
std::vector<LoadedCase> LoadCases(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("count_kernels_bench." + std::to_string(std::random_device()()));
  fs::create_directory(folder);
  const std::string command = "cd '" + folder.string() + "' && '" GRIDGEN_PATH "'";
  if (path.empty() && std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "gridgen failed\n");
    std::exit(1);
  }
  static char buffer[256 * 1024];
  rt::TextReader in(buffer, sizeof buffer);
  in.Open(path.empty() ? (folder / "trel.inp").string().c_str() : path.c_str());
  if (!in.is_open()) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<LoadedCase> cases;
  CaseShape shape{};
  ReadHeader(in, &shape);
  // Every case loads into the same storage, as in gridcount, and is then copied.
  auto grids = std::make_unique<Grids>();
  while (shape.h1 != 0) {
    LoadCase(shape, *grids, in);
    cases.push_back({shape, std::make_unique<Grids>(*grids)});
    ReadHeader(in, &shape);
  }
  in.Close();
  fs::remove_all(folder);
  return cases;
}

double Milliseconds(const Timed& timed, const LoadedCase& c, std::int64_t* count) {
  const auto start = std::chrono::steady_clock::now();
  *count = CountInBands(timed, *c.grids, c.shape);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// The floor of a case for a kernel of `lanes` lanes, in vector compares: one for each anchor
// that fails, every cell for each anchor that matches.
double FloorVectors(const CaseShape& s, std::int64_t matches, std::int32_t lanes) {
  const std::int64_t anchors = std::int64_t{s.h2 - s.h1 + 1} * (s.w2 - s.w1 + 1);
  return (static_cast<double>(anchors - matches) + static_cast<double>(matches) * s.h1 * s.w1) /
         lanes;
}

// A kernel's compare rate, in vector compares per millisecond, where every compare counts:
// every anchor matching a 150 x 150 Pattern in a 599 x 599 Image.
double CompareRate(const Timed& timed, std::int32_t lanes, int runs) {
  LoadedCase all_equal{{150, 150, 599, 599}, std::make_unique<Grids>()};
  AllEqual(all_equal.shape, *all_equal.grids);
  double best = 1e300;
  std::int64_t matches = 0;
  for (int run = 0; run < runs; ++run) {
    best = std::min(best, Milliseconds(timed, all_equal, &matches));
  }
  return FloorVectors(all_equal.shape, matches, lanes) / best;
}

// The AVX-512 kernel's vector compares per case against the floor at 64 lanes, counted with
// the 64-lane test kernel, which places and compares its blocks alike on any CPU.
void PrintCompares(const std::vector<LoadedCase>& cases) {
  std::printf("\n%-4s %-22s %10s %10s %8s   (64 lanes, %d x %d blocks)\n", "case", "W1xH1 in W2xH2",
              "floor M", "compares M", "ratio", x86_avx512::kBlockRows, x86_avx512::kBlockVecs);
  double floor_all = 0, made_all = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const CaseShape& s = cases[i].shape;
    if (s.h1 <= 0 || s.w1 <= 0 || s.h2 < s.h1 || s.w2 < s.w1) continue;
    TakeLanes64Compares();
    const std::int64_t count =
        CountInBands({kLanes64Kernel.name, &kLanes64Kernel, false}, *cases[i].grids, s);
    const auto made = static_cast<double>(TakeLanes64Compares());
    const double floor = FloorVectors(s, count, kLanes64Kernel.lanes);
    const std::string dims = std::to_string(s.w1) + "x" + std::to_string(s.h1) + " in " +
                             std::to_string(s.w2) + "x" + std::to_string(s.h2);
    std::printf("%-4zu %-22s %10.2f %10.2f %8.2f\n", i + 1, dims.c_str(), floor / 1e6, made / 1e6,
                made / floor);
    floor_all += floor;
    made_all += made;
  }
  std::printf("%-27s %10.2f %10.2f %8.2f\n", "all", floor_all / 1e6, made_all / 1e6,
              made_all / floor_all);
}

// Where each bit counter's choice sends each case: its anchor rows counted by bits (samples
// included) out of all, "bytes" where none were, and whether a case that may go to bits at all
// (its rows fit and it is not small).
void PrintChoices(const std::vector<LoadedCase>& cases) {
  std::vector<const Kernel*> bits;
  for (const Kernel* kernel : AvailableKernels()) {
    if (std::strstr(kernel->name, "-bits") != nullptr) bits.push_back(kernel);
  }
  if (bits.empty()) return;
  static const auto prepared = std::make_unique<PreparedCase>();
  std::printf("\n%-4s %-22s", "case", "W1xH1 in W2xH2");
  for (const Kernel* kernel : bits) std::printf(" %22s", kernel->name);
  std::printf("   (anchor rows by bits / all)\n");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const CaseShape& s = cases[i].shape;
    const std::string dims = std::to_string(s.w1) + "x" + std::to_string(s.h1) + " in " +
                             std::to_string(s.w2) + "x" + std::to_string(s.h2);
    std::printf("%-4zu %-22s", i + 1, dims.c_str());
    const bool fits = s.h1 > 0 && s.w1 > 0 && s.h2 >= s.h1 && s.w2 >= s.w1;
    for (const Kernel* kernel : bits) {
      std::string where = "-";
      if (fits) {
        PrepareCase(*kernel, *cases[i].grids, s, *prepared);
        const std::int32_t last = s.h2 - s.h1 + 1;
        for (AnchorRows band = BandFrom(1, last); band.first <= last;
             band = BandFrom(band.last + 1, last)) {
          kernel->count_rows(*cases[i].grids, s, band, *prepared);
        }
        const BitsPolicy& policy = prepared->bit_rows.policy;
        const std::int32_t by_bits = policy.RowsByBits();
        where = !policy.MayUseBits() ? "bytes (not weighed)"
                : by_bits == 0       ? "bytes"
                               : (by_bits == last ? "bits " : "mixed ") + std::to_string(by_bits) +
                                     "/" + std::to_string(last);
      }
      std::printf(" %22s", where.c_str());
    }
    std::printf("\n");
  }
}

int TimeCases(const std::string& path) {
  constexpr int kRuns = 15;
  const std::vector<LoadedCase> cases = LoadCases(path);
  std::vector<Timed> kernels;
  for (const Kernel* kernel : AvailableKernels()) kernels.push_back({kernel->name, kernel, false});
  kernels.push_back({"chosen", nullptr, false});
  kernels.push_back({"finding", nullptr, true});
  const int n = static_cast<int>(kernels.size());
  std::vector<std::size_t> blocked;  // indexes into kernels
  for (std::size_t k = 0; k < kernels.size(); ++k) {
    const Kernel* kernel = kernels[k].kernel;
    if (kernel != nullptr && kernel->mark_foreign != nullptr) blocked.push_back(k);
  }
  std::printf("%-4s %-22s", "case", "W1xH1 in W2xH2");
  for (const Timed& kernel : kernels) std::printf(" %13s", kernel.name);
  for (std::size_t b : blocked) std::printf("  floor L%-2d Mvec", kernels[b].kernel->lanes);
  std::printf("   (ms, least of %d runs)\n", kRuns);
  // Each rate the best of runs before and after the cases, so that a spell of load from other
  // work does not set it.
  std::vector<double> rates(blocked.size());
  auto measure_rates = [&] {
    for (std::size_t b = 0; b < blocked.size(); ++b) {
      const Timed& kernel = kernels[blocked[b]];
      rates[b] = std::max(rates[b], CompareRate(kernel, kernel.kernel->lanes, kRuns));
    }
  };
  measure_rates();
  std::vector<double> floor_vectors(blocked.size());
  std::vector<double> sums(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const CaseShape& s = cases[i].shape;
    std::vector<double> best(static_cast<std::size_t>(n), 1e300);
    std::vector<std::int64_t> counts(static_cast<std::size_t>(n));
    for (int run = 0; run < kRuns; ++run) {
      for (int k = 0; k < n; ++k) {
        // The scalar reference takes seconds on the large cases: once is enough.
        const auto u = static_cast<std::size_t>(k);
        if (run > 0 && kernels[u].kernel != nullptr &&
            kernels[u].kernel->count_rows == CountScalar) {
          continue;
        }
        best[u] = std::min(best[u], Milliseconds(kernels[u], cases[i], &counts[u]));
      }
    }
    const std::string dims = std::to_string(s.w1) + "x" + std::to_string(s.h1) + " in " +
                             std::to_string(s.w2) + "x" + std::to_string(s.h2);
    std::printf("%-4zu %-22s", i + 1, dims.c_str());
    for (int k = 0; k < n; ++k) {
      const auto u = static_cast<std::size_t>(k);
      std::printf(" %13.3f", best[u]);
      sums[u] += best[u];
      if (!kernels[u].find_only && counts[u] != counts[0]) {
        std::printf("!count %lld", static_cast<long long>(counts[u]));
      }
    }
    const bool fits = s.h1 > 0 && s.w1 > 0 && s.h2 >= s.h1 && s.w2 >= s.w1;
    for (std::size_t b = 0; b < blocked.size(); ++b) {
      const double vectors =
          fits ? FloorVectors(s, counts[0], kernels[blocked[b]].kernel->lanes) : 0;
      std::printf("  %15.2f", vectors / 1e6);
      floor_vectors[b] += vectors;
    }
    std::printf("   count %lld\n", static_cast<long long>(counts[0]));
  }
  std::printf("%-27s", "all");
  for (double sum : sums) std::printf(" %13.3f", sum);
  std::printf("\n\n");
  measure_rates();
  for (std::size_t b = 0; b < blocked.size(); ++b) {
    const double floor = floor_vectors[b] / rates[b];
    const double took = sums[blocked[b]];
    std::printf(
        "%s: floor %.2f M vector compares, %.3f ms at %.2f G/s (its rate where every anchor "
        "matches a 150x150 Pattern in 599x599); counting took %.3f ms, %.2fx the floor\n",
        kernels[blocked[b]].name, floor_vectors[b] / 1e6, floor, rates[b] / 1e6, took,
        took / floor);
  }
  PrintCompares(cases);
  PrintChoices(cases);
  return 0;
}

}  // namespace
}  // namespace gridcount

int main(int argc, char** argv) {
  const bool own_report = argc == 2 && (std::strcmp(argv[1], "--generated_cases") == 0 ||
                                        std::strcmp(argv[1], "--compares") == 0 ||
                                        std::strncmp(argv[1], "--cases_from=", 13) == 0);
  // Google Benchmark prints where it runs in its context; the other reports print it first.
  if (own_report) {
    gridcount::PrintBenchEnvironment();
  } else {
    for (const auto& [name, value] : gridcount::BenchEnvironment()) benchmark::AddCustomContext(name, value);
  }
  if (argc == 2 && std::strcmp(argv[1], "--generated_cases") == 0) {
    return gridcount::TimeCases("");
  }
  if (argc == 2 && std::strcmp(argv[1], "--choices") == 0) {
    gridcount::PrintChoices(gridcount::LoadCases(""));
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--compares") == 0) {
    gridcount::PrintCompares(gridcount::LoadCases(""));
    return 0;
  }
  constexpr char kCasesFrom[] = "--cases_from=";
  if (argc == 2 && std::strncmp(argv[1], kCasesFrom, sizeof kCasesFrom - 1) == 0) {
    return gridcount::TimeCases(argv[1] + sizeof kCasesFrom - 1);
  }
  const auto grids = gridcount::RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
