// For tests only: the AVX-512 kernels and the VBMI2 cell scanner built from their own sources
// over SIMDe's portable intrinsics (tests/kernels/simde/), so that their own lines, not only their
// templates, run in the tests on any x86-64 CPU against the scalar reference. The kernel takes
// the AVX2 foreign-cell marker built the same way.
#ifndef TESTS_KERNELS_SIMDE_SIMDE_KERNELS_H_
#define TESTS_KERNELS_SIMDE_SIMDE_KERNELS_H_

#include <cstdint>

#include "gridcount/kernels/cell_reader.h"
#include "gridcount/kernels/kernel.h"

namespace gridcount {

// Listed in the tests beside the table's, needing nothing of the CPU.
const Kernel& SimdeAvx512Kernel();
const Kernel& SimdeAvx512BitsKernel();
const CellReader& SimdeAvx512CellReader();

// Their vector work since the last call, counted as the 64-lane test kernel and the emulated
// scanner count theirs: the kernel's compares of whole vectors (TakeLanes64Compares), the
// scanner's packed windows (TakePackedWindows). On the same cases the two must agree.
std::int64_t TakeSimdeAvx512Compares();
std::int64_t TakeSimdeAvx512PackedWindows();
// The bit counter's ANDs of vectors of bits since the last call. No test row counts by bits as
// it does at 64 lanes, so nothing is required to agree with it: only that it ANDed bits at all,
// which a record that named another counter would not. Its byte compares, through the blocked
// counter or its finish, are counted among TakeSimdeAvx512Compares' (TakeCompares discards
// them).
std::int64_t TakeSimdeAvx512BitAnds();

}  // namespace gridcount

#endif  // TESTS_KERNELS_SIMDE_SIMDE_KERNELS_H_
