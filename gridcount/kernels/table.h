// The kernel table of this build: its kernels in priority order, the ones this CPU runs, and
// the one a case is counted with. Each architecture's table file (table_*.cc) holds the rows
// and asks the CPU; the walks over them live once, in table.cc.
#ifndef GRIDCOUNT_KERNELS_TABLE_H_
#define GRIDCOUNT_KERNELS_TABLE_H_

#include <cstddef>
#include <cstdint>

#include "gridcount/grid.h"
#include "gridcount/kernels/kernel.h"

namespace gridcount {

constexpr int kMaxKernels = 8;

// Kernels by reference, in priority order: fixed room, nothing allocated.
struct KernelList {
  const Kernel* at[kMaxKernels];
  int size;

  const Kernel* const* begin() const { return at; }
  const Kernel* const* end() const { return at + size; }
};

// Every kernel of this build's table, whether this CPU runs it or not, the scalar reference
// last (table_*.cc).
KernelList TableKernels();

// The instruction sets of InstructionSet that this CPU has and this build lets the kernels
// use, asked of the CPU once (table_*.cc).
std::uint32_t CpuInstructionSets();

// The table's kernels whose needs this CPU has, in table order.
KernelList AvailableKernels();

// The first available kernel that suits `shape`. REQUIRES: 1 <= shape.w1.
const Kernel& ChooseKernel(const CaseShape& shape);

// The rows of a table file as a list.
template <std::size_t N>
KernelList ListOf(const Kernel (&rows)[N]) {
  static_assert(N <= kMaxKernels, "kMaxKernels leaves no room for the table");
  KernelList list{};
  for (const Kernel& kernel : rows) list.at[list.size++] = &kernel;
  return list;
}

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_TABLE_H_
