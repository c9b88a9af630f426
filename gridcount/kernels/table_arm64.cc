// The kernels of AArch64 in priority order. Advanced SIMD is part of every such CPU, so
// nothing is asked of it. The NEON blocks were ahead of a NEON row sweep on every shape
// measured (bench/README.md), so no sweep is built here.
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/scalar.h"
#include "gridcount/kernels/table.h"

namespace gridcount {

// An AnchorRowCounter (gridcount/kernels/kernel.h).
std::int32_t CountNeonBlocks(const Grids&, const CaseShape&, AnchorRows, CaseScratch&);

namespace {

const Kernel kTable[] = {
    {"neon-blocks", CountNeonBlocks, MarkForeignNeon, 0, 1},
    kScalarKernel,
};

const CellReader kCellReaders[] = {kTokenByTokenReader};

}  // namespace

KernelList TableKernels() { return ListOf(kTable); }

CellReaderList TableCellReaders() { return ListOf(kCellReaders); }

std::uint32_t CpuInstructionSets() { return 0; }

}  // namespace gridcount
