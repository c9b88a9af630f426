// The kernel table, which the tests, the fuzz target, the benchmarks and the test stages all
// take their list of kernels from: what it lists on this CPU, and which kernel it chooses.
#include "gridcount/kernels/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gridcount/kernels/scalar.h"
#include "tests/kernels/test_kernel_lanes64.h"
#include "tests/support/test_util.h"

namespace gridcount {
namespace {

bool Has(const KernelList& list, const Kernel* kernel) {
  return std::find(list.begin(), list.end(), kernel) != list.end();
}

std::string Names(const std::vector<const Kernel*>& kernels) {
  std::string names;
  for (const Kernel* kernel : kernels)
    names += (names.empty() ? "" : " ") + std::string(kernel->name);
  return names;
}

// The sets `needs` names, by the names the test stages give a CPU's sets, "set,set"; a bit
// without a name fails the test, so no row can need what a stage cannot tell.
std::string SetNames(std::uint32_t needs, const char* row) {
  struct Named {
    std::uint32_t set;
    const char* name;
  };
  static constexpr Named kSets[] = {
      {kSse2, "sse2"},
      {kAvx2, "avx2"},
      {kBmi1, "bmi1"},
      {kBmi2, "bmi2"},
      {kPopcnt, "popcnt"},
      {kAvx512, "avx512"},
      {kAvx512Vbmi, "avx512vbmi"},
      {kAvx512Vbmi2, "avx512vbmi2"},
  };
  std::string names;
  std::uint32_t named = 0;
  for (const Named& set : kSets) {
    if ((needs & set.set) == 0) continue;
    names += (names.empty() ? "" : ",") + std::string(set.name);
    named |= set.set;
  }
  EXPECT_EQ(needs & ~named, 0u) << row << " needs a set that has no name here";
  return names;
}

// Each row as "name=set,set", the sets it needs: the form the test stages read.
template <class Row>
std::string NamesAndNeeds(const RowList<Row>& table) {
  std::string text;
  for (const Row* row : table) {
    text +=
        (text.empty() ? "" : " ") + std::string(row->name) + "=" + SetNames(row->needs, row->name);
  }
  return text;
}

template <class Row>
std::string NamesOf(const RowList<Row>& list) {
  std::string names;
  for (const Row* row : list) names += (names.empty() ? "" : " ") + std::string(row->name);
  return names;
}

// A record as the table below writes it: its name, the sets it needs ("none" for a row every
// CPU runs) and, for a kernel, its lanes and the narrowest Pattern it is chosen for.
std::string Described(const Kernel& kernel) {
  const std::string needs = SetNames(kernel.needs, kernel.name);
  return std::string(kernel.name) + ": " + (needs.empty() ? "none" : needs) + "; " +
         std::to_string(kernel.lanes) + " lanes; w1 >= " + std::to_string(kernel.min_w1);
}

std::string Described(const CellReader& reader) {
  const std::string needs = SetNames(reader.needs, reader.name);
  return std::string(reader.name) + ": " + (needs.empty() ? "none" : needs);
}

template <class Row>
std::string DescribedRows(const RowList<Row>& table) {
  std::string text;
  for (const Row* row : table) text += Described(*row) + "\n";
  return text;
}

// The lists as they must be, each record with what it needs and its lanes, written out here
// rather than read from the lists or the folders' declarations, so that a row dropped from a
// list, two rows swapped, a record that asks the CPU less than its folder's files use (a CPU
// without that set would stop on an illegal instruction) or lanes other than its vectors' fail
// on any CPU.
TEST(KernelTable, ListsTheArchitecturesKernelsAndReadersInPriorityOrder) {
  std::string kernels = "scalar: none; 1 lanes; w1 >= 1\n";
  std::string readers = "token-by-token: none\n";
  if (GRIDTOOLS_VECTOR_KERNELS) {
    kernels =
        "words-bits: none; 64 lanes; w1 >= 1\n"
        "scalar: none; 1 lanes; w1 >= 1\n";
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
    kernels =
        "avx512-bits: sse2,avx2,bmi1,bmi2,popcnt,avx512; 64 lanes; w1 >= 1\n"
        "avx512-blocks: sse2,avx2,bmi1,bmi2,popcnt,avx512; 64 lanes; w1 >= 1\n"
        "avx2-bits: sse2,avx2,bmi1,bmi2,popcnt; 32 lanes; w1 >= 32\n"
        "avx2-blocks: sse2,avx2,bmi1,bmi2,popcnt; 32 lanes; w1 >= 32\n"
        "avx2: sse2,avx2,bmi1,bmi2,popcnt; 32 lanes; w1 >= 1\n"
        "sse2: sse2; 16 lanes; w1 >= 1\n"
        "scalar: none; 1 lanes; w1 >= 1\n";
    readers =
        "avx512-vbmi2: sse2,avx2,bmi1,bmi2,popcnt,avx512,avx512vbmi,avx512vbmi2\n"
        "avx2: sse2,avx2,bmi1,bmi2,popcnt\n"
        "token-by-token: none\n";
#elif defined(__aarch64__)
    kernels =
        "neon-bits: none; 16 lanes; w1 >= 1\n"
        "neon-blocks: none; 16 lanes; w1 >= 1\n"
        "scalar: none; 1 lanes; w1 >= 1\n";
#endif
  }
  EXPECT_EQ(DescribedRows(TableKernels()), kernels);
  EXPECT_EQ(DescribedRows(TableCellReaders()), readers);
}

// The kernel chosen for each Pattern width on a CPU with the sets `cpu`, as "W:name" wherever
// the choice changes from the width before, for Pattern heights and Image sides from the
// smallest to the largest; where heights or sides chose otherwise, each way, " | " between.
std::string ChoicesByWidth(std::uint32_t cpu) {
  std::set<std::string> choices;
  for (std::int32_t h1 : {1, 2, 5, 11, 100, 150, 151}) {
    for (std::int32_t side : {kPatternSide, 700, kImageSide}) {
      std::string choice;
      const char* before = nullptr;
      for (std::int32_t w1 = 1; w1 <= kPatternSide; ++w1) {
        const char* name = ChooseKernelFor(cpu, {w1, h1, side, side}).name;
        if (before == nullptr || std::string(name) != before) {
          choice += (choice.empty() ? "" : " ") + std::to_string(w1) + ":" + name;
        }
        before = name;
      }
      choices.insert(choice);
    }
  }
  std::string text;
  for (const std::string& choice : choices) text += (text.empty() ? "" : " | ") + choice;
  return text;
}

// CPUs by their instruction sets, and what the table must list, choose and read with on each:
// the kernels in table order; the kernel each Pattern width gets ("W:name", from width W on);
// the cell readers, of which a run reads with the first.
struct CpuRow {
  const char* cpu;
  std::uint32_t sets;
  const char* kernels;
  const char* choices;
  const char* readers;
};

std::vector<CpuRow> CpuRows() {
  if (!GRIDTOOLS_VECTOR_KERNELS) {
    return {{"any CPU", 0, "scalar", "1:scalar", "token-by-token"},
            {"every set", ~0u, "scalar", "1:scalar", "token-by-token"}};
  }
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
  constexpr std::uint32_t kHaswell = kSse2 | kAvx2 | kBmi1 | kBmi2 | kPopcnt;
  constexpr std::uint32_t kAvx512Fbwvl = kHaswell | kAvx512;
  constexpr std::uint32_t kVbmis = kAvx512Vbmi | kAvx512Vbmi2;
  // The blocks, listed after the bits with the same needs and narrowest Pattern, are never
  // chosen here: the bit counter before them counts with them the cases the bits policy gives
  // them.
  const char* const kAvx2Kernels = "avx2-bits avx2-blocks avx2 sse2 scalar";
  const char* const kAvx2Choices = "1:avx2 32:avx2-bits";
  const char* const kAvx512Kernels =
      "avx512-bits avx512-blocks avx2-bits avx2-blocks avx2 sse2 scalar";
  return {
      {"no vector set (a 32-bit CPU)", 0, "scalar", "1:scalar", "token-by-token"},
      {"SSE2 alone, every x86-64 CPU's", kSse2, "sse2 scalar", "1:sse2", "token-by-token"},
      {"SSE4.2 and POPCNT, no AVX", kSse2 | kPopcnt, "sse2 scalar", "1:sse2", "token-by-token"},
      {"AVX2, BMI1, BMI2 and POPCNT", kHaswell, kAvx2Kernels, kAvx2Choices, "avx2 token-by-token"},
      {"AVX2's sets but AVX2", kHaswell & ~kAvx2, "sse2 scalar", "1:sse2", "token-by-token"},
      {"AVX2's sets but BMI1", kHaswell & ~kBmi1, "sse2 scalar", "1:sse2", "token-by-token"},
      {"AVX2's sets but BMI2", kHaswell & ~kBmi2, "sse2 scalar", "1:sse2", "token-by-token"},
      {"AVX2's sets but POPCNT", kHaswell & ~kPopcnt, "sse2 scalar", "1:sse2", "token-by-token"},
      {"VBMI and VBMI2 without AVX-512 F, BW and VL", kHaswell | kVbmis, kAvx2Kernels, kAvx2Choices,
       "avx2 token-by-token"},
      {"AVX-512 F, BW and VL", kAvx512Fbwvl, kAvx512Kernels, "1:avx512-bits",
       "avx2 token-by-token"},
      {"AVX-512 with VBMI, no VBMI2", kAvx512Fbwvl | kAvx512Vbmi, kAvx512Kernels, "1:avx512-bits",
       "avx2 token-by-token"},
      {"AVX-512 with VBMI2, no VBMI", kAvx512Fbwvl | kAvx512Vbmi2, kAvx512Kernels,
       "1:avx512-bits", "avx2 token-by-token"},
      {"AVX-512 with VBMI and VBMI2", kAvx512Fbwvl | kVbmis, kAvx512Kernels, "1:avx512-bits",
       "avx512-vbmi2 avx2 token-by-token"},
      {"AVX-512 and VBMI2 but BMI2", (kAvx512Fbwvl | kVbmis) & ~kBmi2, "sse2 scalar", "1:sse2",
       "token-by-token"},
      {"every set", ~0u, kAvx512Kernels, "1:avx512-bits", "avx512-vbmi2 avx2 token-by-token"},
  };
#elif defined(__aarch64__)
  return {{"any AArch64 CPU", 0, "neon-bits neon-blocks scalar", "1:neon-bits", "token-by-token"},
          {"every set", ~0u, "neon-bits neon-blocks scalar", "1:neon-bits", "token-by-token"}};
#else
  return {{"any CPU", 0, "words-bits scalar", "1:words-bits", "token-by-token"},
          {"every set", ~0u, "words-bits scalar", "1:words-bits", "token-by-token"}};
#endif
}

TEST(KernelTable, ListsAndChoosesForEachCpu) {
  for (const CpuRow& row : CpuRows()) {
    EXPECT_EQ(NamesOf(KernelsFor(row.sets)), row.kernels) << row.cpu;
    EXPECT_EQ(ChoicesByWidth(row.sets), row.choices) << row.cpu;
    EXPECT_EQ(NamesOf(CellReadersFor(row.sets)), row.readers) << row.cpu;
  }
}

TEST(KernelTable, EndsWithTheScalarReference) {
  const KernelList table = TableKernels();
  ASSERT_GE(table.size, 1);
  const Kernel& last = *table.at[table.size - 1];
  EXPECT_EQ(last.count_rows, CountScalar);
  EXPECT_EQ(last.needs, 0u) << "every CPU must have a kernel";
  EXPECT_EQ(last.min_w1, 1) << "every shape must have a kernel";
  std::set<std::string> names;
  for (const Kernel* kernel : table) {
    EXPECT_TRUE(names.insert(kernel->name).second) << "two kernels named " << kernel->name;
  }
}

// The program's own walks ask this CPU's sets, as the stages see it: what the table lists and
// chooses here is what the rows above give for CpuInstructionSets(), whose answer for each CPU
// model the x86 stage checks against the model's sets. The tests check every kernel listed
// here; the stages compare "listed" with what the counting tests record as "checked".
TEST(KernelTable, ListsAndChoosesForThisCpusSets) {
  const std::uint32_t cpu = CpuInstructionSets();
  const KernelList available = AvailableKernels();
  EXPECT_EQ(NamesOf(available), NamesOf(KernelsFor(cpu)));
  for (std::int32_t w1 = 1; w1 <= kPatternSide; ++w1) {
    const CaseShape shape{w1, 1, kImageSide, kImageSide};
    EXPECT_EQ(&ChooseKernel(shape), &ChooseKernelFor(cpu, shape)) << w1;
  }
  const std::vector<Kernel> under_test = KernelsUnderTest();
  std::vector<const Kernel*> unlisted;
  for (const Kernel* kernel : TableKernels()) {
    if (!Has(available, kernel)) unlisted.push_back(kernel);
  }
  for (const Kernel* kernel : available) {
    EXPECT_TRUE(std::any_of(under_test.begin(), under_test.end(),
                            [&](const Kernel& k) { return k.count_rows == kernel->count_rows; }))
        << kernel->name << " is not checked";
  }
  testutil::RecordFact("listed", NamesOf(available));
  RecordProperty("unlisted", Names(unlisted));
  testutil::RecordFact("table", NamesAndNeeds(TableKernels()));
}

// A run counts with a vector kernel wherever the CPU has one: falling back to the scalar
// reference changes no count, only makes the run tens of times slower.
TEST(KernelTable, RunsCountWithAVectorKernelWhereThereIsOne) {
  if (AvailableKernels().size == 1) {
    GTEST_SKIP() << "no vector kernel in this build for this CPU: only the scalar one can run";
  }
  std::string scalar_shapes;
  for (std::int32_t w1 = 1; w1 <= kPatternSide; ++w1) {
    for (std::int32_t h1 : {1, 2, 5, 11, 150, 151}) {
      for (std::int32_t side : {kPatternSide, 700, kImageSide}) {
        if (ChooseKernel({w1, h1, side, side}).count_rows == CountScalar) {
          scalar_shapes += " " + std::to_string(w1) + "x" + std::to_string(h1) + " in " +
                           std::to_string(side) + ";";
        }
      }
    }
  }
  EXPECT_EQ(scalar_shapes, "") << "counted with the scalar kernel";
}

TEST(CellReaderTable, EndsWithTheTokenByTokenRead) {
  const CellReaderList table = TableCellReaders();
  ASSERT_GE(table.size, 1);
  for (const CellReader* reader : table) {
    const bool last = reader == table.at[table.size - 1];
    EXPECT_EQ(reader->scan == nullptr, last)
        << reader->name << ": the token-by-token read, and it alone, comes last";
    if (last) {
      EXPECT_EQ(reader->needs, 0u) << "every CPU must have a cell reader";
    }
  }
}

// A run reads with the first cell reader the table lists for this CPU's sets.
TEST(CellReaderTable, ListsAndChoosesForThisCpusSets) {
  const CellReaderList available = AvailableCellReaders();
  EXPECT_EQ(NamesOf(available), NamesOf(CellReadersFor(CpuInstructionSets())));
  ASSERT_GE(available.size, 1);
  EXPECT_EQ(&ChooseCellReader(), available.at[0]) << ChooseCellReader().name;
  testutil::RecordFact("readers_listed", NamesOf(available));
  testutil::RecordFact("cell_reader", ChooseCellReader().name);
  testutil::RecordFact("cell_readers", NamesAndNeeds(TableCellReaders()));
}

// Every CPU of the architecture has its baseline sets (Advanced SIMD on AArch64, SSE2 on
// x86-64), so a vector build for it must list a vector kernel on every CPU, the oldest too.
TEST(KernelTable, ListsAVectorKernelOnEveryCpuOfTheArchitecture) {
#if defined(__aarch64__)
  constexpr std::uint32_t kBaseline = 0;
#elif defined(__x86_64__)
  constexpr std::uint32_t kBaseline = kSse2;
#else
  GTEST_SKIP() << "not an AArch64 or x86-64 build: no vector set is on every CPU";
#endif
#if defined(__aarch64__) || defined(__x86_64__)
  if (!GRIDTOOLS_VECTOR_KERNELS) {
    GTEST_SKIP() << "built with GRIDTOOLS_VECTOR_KERNELS=OFF: only the scalar kernel is built";
  }
  const KernelList table = TableKernels();
  EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const Kernel* kernel) {
    return (kernel->needs & ~kBaseline) == 0 && kernel->count_rows != CountScalar;
  })) << "a CPU with the baseline sets only would count with the scalar kernel";
#endif
}

}  // namespace
}  // namespace gridcount
