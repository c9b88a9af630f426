// The AArch64 lists: kernels and cell readers in priority order. Advanced SIMD is part of every
// such CPU, so nothing is asked of it.
#include "gridcount/kernels/arm64_neon/neon.h"
#include "gridcount/kernels/scalar.h"
#include "gridcount/kernels/table.h"

namespace gridcount {
namespace {

const Kernel kKernels[] = {arm64_neon::kBits, arm64_neon::kBlocks, kScalarKernel};

const CellReader kCellReaders[] = {kTokenByTokenReader};

}  // namespace

KernelList TableKernels() { return ListOf(kKernels); }

CellReaderList TableCellReaders() { return ListOf(kCellReaders); }

std::uint32_t CpuInstructionSets() { return 0; }

}  // namespace gridcount
