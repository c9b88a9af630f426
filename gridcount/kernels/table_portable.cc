// The kernels where no vector kernel is built: the scalar reference alone.
#include "gridcount/kernels/table.h"

#include "gridcount/kernels/scalar.h"

namespace gridcount {
namespace {

const Kernel kTable[] = {kScalarKernel};

}  // namespace

KernelList TableKernels() { return ListOf(kTable); }

std::uint32_t CpuInstructionSets() { return 0; }

}  // namespace gridcount
