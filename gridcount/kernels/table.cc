#include "gridcount/kernels/table.h"

namespace gridcount {
namespace {

// The rows of `table` whose needs `cpu` has.
template <class Row>
RowList<Row> Runnable(const RowList<Row>& table, std::uint32_t cpu) {
  RowList<Row> available{};
  for (const Row* row : table) {
    if ((row->needs & cpu) == row->needs) available.at[available.size++] = row;
  }
  return available;
}

}  // namespace

KernelList KernelsFor(std::uint32_t cpu) { return Runnable(TableKernels(), cpu); }

KernelList AvailableKernels() { return KernelsFor(CpuInstructionSets()); }

const Kernel& ChooseKernelFor(std::uint32_t cpu, const CaseShape& shape) {
  for (const Kernel* kernel : KernelsFor(cpu)) {
    if (shape.w1 >= kernel->min_w1) return *kernel;
  }
  // Unreached: the scalar reference, last, needs nothing and suits every shape.
  const KernelList table = TableKernels();
  return *table.at[table.size - 1];
}

const Kernel& ChooseKernel(const CaseShape& shape) {
  return ChooseKernelFor(CpuInstructionSets(), shape);
}

CellReaderList CellReadersFor(std::uint32_t cpu) { return Runnable(TableCellReaders(), cpu); }

CellReaderList AvailableCellReaders() { return CellReadersFor(CpuInstructionSets()); }

// The token-by-token read, last in every table, needs nothing, so the list is never empty.
const CellReader& ChooseCellReader() { return *AvailableCellReaders().at[0]; }

}  // namespace gridcount
