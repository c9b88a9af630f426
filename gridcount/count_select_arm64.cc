// Kernel choice on AArch64: Advanced SIMD is part of every such CPU, so nothing is probed.
#include "gridcount/count.h"
#include "gridcount/count_kernels.h"

namespace gridcount {

int AvailableKernels(Kernel* out) {
  int n = 0;
  out[n++] = {"neon-blocks", CountRowsNeonBlocks};
  out[n++] = {"neon", CountRowsNeon};
  out[n++] = {"scalar", CountRowsScalar};
  return n;
}

// Measured under qemu-user (emulated time, so only as a check: no AArch64 hardware was at
// hand), on the generated file's eleven cases and on Patterns of widths 1 to 40, square, in a
// 1000 x 1000 Image of two or four random values:
// - neon-blocks took 0.38 to 0.48 of the sweep's time over the file, in four runs, and less
//   than the sweep on every case but the tiled case 9 (57 to 78 ms against 42 to 44); as on
//   x86, nothing in that case's shape tells it from case 8.
// - Unlike AVX2's blocks, it stayed ahead below one vector's width too: 0.5 to 0.85 of the
//   sweep's time at widths 1 to 15, 0.4 to 0.8 at 16 to 40.
// So the blocks take every shape; the sweep stays listed, and tested, for a width rule should
// hardware disagree.
RowCounter FastestKernel(const CaseShape&) { return CountRowsNeonBlocks; }

}  // namespace gridcount
