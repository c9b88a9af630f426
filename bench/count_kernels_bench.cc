// Times every counting kernel this CPU can run, the scalar reference among them, on whole
// cases shaped like the generated test file's: one iteration counts every anchor row of the
// case. The "count" column shows that the kernels agree.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gridcount/count.h"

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

void CountCase(benchmark::State& state, const Grids* grids, CaseShape shape, RowCounter count_row) {
  std::int64_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (std::int32_t r = 1; r <= shape.h2 - shape.h1 + 1; ++r) {
      total += count_row(*grids, shape, r);
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["count"] = static_cast<double>(total);
}

// Registers one benchmark per shape and kernel; the grids live as long as the program.
std::vector<std::unique_ptr<Grids>> RegisterAll() {
  std::vector<std::unique_ptr<Grids>> grids;
  Kernel kernels[kMaxKernels];
  const int kernel_count = AvailableKernels(kernels);
  for (const Shape& shape : kShapes) {
    grids.push_back(std::make_unique<Grids>());
    shape.fill(shape.shape, *grids.back());
    for (int k = 0; k < kernel_count; ++k) {
      benchmark::RegisterBenchmark((std::string(shape.name) + "/" + kernels[k].name).c_str(),
                                   CountCase, grids.back().get(), shape.shape, kernels[k].count_row)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return grids;
}

}  // namespace
}  // namespace gridcount

int main(int argc, char** argv) {
  const auto grids = gridcount::RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
