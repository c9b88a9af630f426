// The lists where no vector kernel is built: the scalar reference and the token-by-token read.
#include "gridcount/kernels/scalar.h"
#include "gridcount/kernels/table.h"

namespace gridcount {
namespace {

const Kernel kKernels[] = {kScalarKernel};

const CellReader kCellReaders[] = {kTokenByTokenReader};

}  // namespace

KernelList TableKernels() { return ListOf(kKernels); }

CellReaderList TableCellReaders() { return ListOf(kCellReaders); }

std::uint32_t CpuInstructionSets() { return 0; }

}  // namespace gridcount
