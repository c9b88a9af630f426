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

// Each row as "name=set,set", the sets it needs by the names the test stages give a CPU's
// sets; a bit without a name fails the test, so no row can need what a stage cannot tell.
template <class Row>
std::string NamesAndNeeds(const RowList<Row>& table) {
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
  std::string text;
  for (const Row* row : table) {
    std::string needs;
    std::uint32_t named = 0;
    for (const Named& set : kSets) {
      if ((row->needs & set.set) == 0) continue;
      needs += (needs.empty() ? "" : ",") + std::string(set.name);
      named |= set.set;
    }
    EXPECT_EQ(row->needs & ~named, 0u) << row->name << " needs a set that has no name here";
    text += (text.empty() ? "" : " ") + std::string(row->name) + "=" + needs;
  }
  return text;
}

// The lists as they must be, written out here rather than read from them, so that a row
// dropped from a list, or two rows swapped, fails on any CPU.
TEST(KernelTable, ListsTheArchitecturesKernelsAndReadersInPriorityOrder) {
  std::string kernels = "scalar";
  std::string readers = "token-by-token";
  if (GRIDTOOLS_VECTOR_KERNELS) {
    kernels = "words-bits scalar";
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
    kernels = "avx512-bits avx512-blocks avx2-bits avx2-blocks avx2 sse2 scalar";
    readers = "avx512-vbmi2 avx2 token-by-token";
#elif defined(__aarch64__)
    kernels = "neon-bits neon-blocks scalar";
#endif
  }
  const KernelList table = TableKernels();
  EXPECT_EQ(Names(std::vector<const Kernel*>(table.begin(), table.end())), kernels);
  std::string names;
  for (const CellReader* reader : TableCellReaders()) {
    names += (names.empty() ? "" : " ") + std::string(reader->name);
  }
  EXPECT_EQ(names, readers);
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

// The kernels this CPU runs are listed, and the tests check every one of them; a kernel that
// needs only instruction sets a listed one needs is listed too (so that an AVX-512 CPU
// cannot leave the AVX2 kernels unlisted and unchecked). The stages compare "listed" with what
// the counting tests record as "checked".
TEST(KernelTable, EveryKernelThisCpuRunsIsListedAndChecked) {
  const std::uint32_t cpu = CpuInstructionSets();
  const KernelList table = TableKernels();
  const KernelList available = AvailableKernels();
  const std::vector<Kernel> under_test = KernelsUnderTest();
  std::vector<const Kernel*> listed, unlisted;
  for (const Kernel* kernel : table) {
    const bool runs = (kernel->needs & ~cpu) == 0;
    EXPECT_EQ(Has(available, kernel), runs) << kernel->name;
    (runs ? listed : unlisted).push_back(kernel);
    if (runs) {
      EXPECT_TRUE(std::any_of(under_test.begin(), under_test.end(),
                              [&](const Kernel& k) { return k.count_rows == kernel->count_rows; }))
          << kernel->name << " is not checked";
    }
  }
  for (const Kernel* kernel : available) {
    EXPECT_TRUE(Has(table, kernel)) << kernel->name << " is listed but not in the table";
    for (const Kernel* other : table) {
      if ((other->needs & ~kernel->needs) == 0) {
        EXPECT_TRUE(Has(available, other))
            << other->name << " is unlisted although " << kernel->name << " is listed";
      }
    }
  }
  EXPECT_TRUE(std::is_sorted(available.begin(), available.end(),
                             [&](const Kernel* a, const Kernel* b) {
                               return std::find(table.begin(), table.end(), a) <
                                      std::find(table.begin(), table.end(), b);
                             }))
      << "not in table order";
  testutil::RecordFact("listed", Names(listed));
  RecordProperty("unlisted", Names(unlisted));
  testutil::RecordFact("table", NamesAndNeeds(table));
}

TEST(KernelTable, ChoosesTheFirstListedKernelThatSuitsTheShape) {
  const KernelList available = AvailableKernels();
  for (std::int32_t w1 = 1; w1 <= kPatternSide; ++w1) {
    for (std::int32_t h1 : {1, 2, 100, 151}) {
      const CaseShape shape{w1, h1, kImageSide, kImageSide};
      const Kernel* want = nullptr;
      for (const Kernel* kernel : available) {
        if (w1 >= kernel->min_w1) {
          want = kernel;
          break;
        }
      }
      EXPECT_EQ(&ChooseKernel(shape), want) << w1 << "x" << h1;
    }
  }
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

// A run reads with the first cell reader whose instruction sets this CPU has: a vector
// scanner wherever the CPU runs one, and never one that needs what the CPU lacks.
TEST(CellReaderTable, ChoosesTheFirstThatThisCpuRuns) {
  const std::uint32_t cpu = CpuInstructionSets();
  const CellReaderList available = AvailableCellReaders();
  std::vector<const CellReader*> runnable;
  for (const CellReader* reader : TableCellReaders()) {
    if ((reader->needs & ~cpu) == 0) runnable.push_back(reader);
  }
  EXPECT_EQ(std::vector<const CellReader*>(available.begin(), available.end()), runnable);
  ASSERT_FALSE(runnable.empty());
  EXPECT_EQ(&ChooseCellReader(), runnable.front()) << ChooseCellReader().name;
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
