#include "gridcount/kernels/table.h"

namespace gridcount {
namespace {

// The rows of `table` whose needs this CPU has.
template <class Row>
RowList<Row> Runnable(const RowList<Row>& table) {
  const std::uint32_t cpu = CpuInstructionSets();
  RowList<Row> available{};
  for (const Row* row : table) {
    if ((row->needs & cpu) == row->needs) available.at[available.size++] = row;
  }
  return available;
}

}  // namespace

KernelList AvailableKernels() { return Runnable(TableKernels()); }

const Kernel& ChooseKernel(const CaseShape& shape) {
  for (const Kernel* kernel : AvailableKernels()) {
    if (shape.w1 >= kernel->min_w1) return *kernel;
  }
  // Unreached: the scalar reference, last, needs nothing and suits every shape.
  const KernelList table = TableKernels();
  return *table.at[table.size - 1];
}

CellReaderList AvailableCellReaders() { return Runnable(TableCellReaders()); }

// The token-by-token read, last in every table, needs nothing, so the list is never empty.
const CellReader& ChooseCellReader() { return *AvailableCellReaders().at[0]; }

}  // namespace gridcount
