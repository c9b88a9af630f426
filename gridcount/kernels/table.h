// The kernel table of this build: its kernels in priority order, the ones this CPU runs, and
// the one a case is counted with; beside it the table of cell readers, which parse the test
// file's cells, and the one a run reads with. Each architecture's list (list_*.cc) names the
// records that the instruction sets' folders declare, in priority order, and asks the CPU;
// the walks over them live once, in table.cc.
#ifndef GRIDCOUNT_KERNELS_TABLE_H_
#define GRIDCOUNT_KERNELS_TABLE_H_

#include <cstddef>
#include <cstdint>

#include "gridcount/grid.h"
#include "gridcount/kernels/cell_reader.h"
#include "gridcount/kernels/kernel.h"

namespace gridcount {

constexpr int kMaxKernels = 8;

// Rows of a table by reference, in priority order: fixed room, nothing allocated.
template <class Row>
struct RowList {
  const Row* at[kMaxKernels];
  int size;

  const Row* const* begin() const { return at; }
  const Row* const* end() const { return at + size; }
};
using KernelList = RowList<Kernel>;

using CellReaderList = RowList<CellReader>;

// Every kernel of this build's table, whether this CPU runs it or not, the scalar reference
// last (list_*.cc).
KernelList TableKernels();

// The instruction sets of InstructionSet that this CPU has and this build lets the kernels
// use, asked of the CPU once (list_*.cc).
std::uint32_t CpuInstructionSets();

// The table's kernels whose needs this CPU has, in table order.
KernelList AvailableKernels();

// The first available kernel that suits `shape`. REQUIRES: 1 <= shape.w1.
const Kernel& ChooseKernel(const CaseShape& shape);

// The walks above for a CPU with the instruction sets `cpu` (InstructionSet bits) in place of
// this one's, so that the tests state the choice for CPUs other than theirs. The functions
// above are these for CpuInstructionSets().
KernelList KernelsFor(std::uint32_t cpu);
const Kernel& ChooseKernelFor(std::uint32_t cpu, const CaseShape& shape);
CellReaderList CellReadersFor(std::uint32_t cpu);

// Every cell reader of this build's table, the token-by-token read last (list_*.cc).
CellReaderList TableCellReaders();

// The table's cell readers whose needs this CPU has, in table order.
CellReaderList AvailableCellReaders();

// The first available cell reader: the one a run reads the test file with.
const CellReader& ChooseCellReader();

// The rows of a table file as a list.
template <class Row, std::size_t N>
RowList<Row> ListOf(const Row (&rows)[N]) {
  static_assert(N <= kMaxKernels, "kMaxKernels leaves no room for the table");
  RowList<Row> list{};
  for (const Row& row : rows) list.at[list.size++] = &row;
  return list;
}

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_TABLE_H_
