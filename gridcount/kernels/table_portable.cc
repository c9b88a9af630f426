// The kernels where no vector kernel is built: the scalar reference alone.
#include "gridcount/kernels/table.h"

#include "gridcount/kernels/scalar.h"

namespace gridcount {
namespace {

const Kernel kTable[] = {kScalarKernel};

const CellReader kCellReaders[] = {kTokenByTokenReader};

}  // namespace

KernelList TableKernels() { return ListOf(kTable); }

CellReaderList TableCellReaders() { return ListOf(kCellReaders); }

std::uint32_t CpuInstructionSets() { return 0; }

}  // namespace gridcount
