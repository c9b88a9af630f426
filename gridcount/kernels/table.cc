#include "gridcount/kernels/table.h"

namespace gridcount {

KernelList AvailableKernels() {
  const std::uint32_t cpu = CpuInstructionSets();
  KernelList available{};
  for (const Kernel* kernel : TableKernels()) {
    if ((kernel->needs & cpu) == kernel->needs) available.at[available.size++] = kernel;
  }
  return available;
}

const Kernel& ChooseKernel(const CaseShape& shape) {
  for (const Kernel* kernel : AvailableKernels()) {
    if (shape.w1 >= kernel->min_w1) return *kernel;
  }
  // Unreached: the scalar reference, last, needs nothing and suits every shape.
  const KernelList table = TableKernels();
  return *table.at[table.size - 1];
}

}  // namespace gridcount
