// The lists where no vector kernel is built: the bit counter on 64-bit words (unless the build
// leaves the scalar reference alone), the scalar reference and the token-by-token read.
#include "gridcount/kernels/portable_words/words.h"
#include "gridcount/kernels/scalar.h"
#include "gridcount/kernels/table.h"

namespace gridcount {
namespace {

const Kernel kKernels[] = {
#if GRIDTOOLS_WORD_KERNELS
    portable_words::kBits,
#endif
    kScalarKernel,
};

const CellReader kCellReaders[] = {kTokenByTokenReader};

}  // namespace

KernelList TableKernels() { return ListOf(kKernels); }

CellReaderList TableCellReaders() { return ListOf(kCellReaders); }

std::uint32_t CpuInstructionSets() { return 0; }

}  // namespace gridcount
