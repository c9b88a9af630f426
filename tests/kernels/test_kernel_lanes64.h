// For tests only: a 64-lane blocked counter over plain arrays of bytes, so that the blocked
// template's paths at 64 lanes (lane masks of a whole 64-bit word, shifts by 64) run on every
// CPU, not only where AVX-512 is, and only the thin AVX-512 op struct needs the real CPU.
#ifndef TESTS_KERNELS_TEST_KERNEL_LANES64_H_
#define TESTS_KERNELS_TEST_KERNEL_LANES64_H_

#include <cstdint>
#include <vector>

#include "gridcount/grid.h"
#include "gridcount/kernels/kernel.h"

namespace gridcount {

// An AnchorRowCounter, with the AVX-512 kernel's block shape.
std::int32_t CountLanes64Blocks(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                                PreparedCase& prepared);

// The test kernel as the tests list it beside the table's, with the portable marker.
inline constexpr Kernel kLanes64Kernel = {
    "lanes64-blocks", CountLanes64Blocks, MarkForeignScalar, 0, 64, 1};

// The vector compares the 64-lane test kernel has made since the last call: each OrDiffer of a
// stage and each Differ of the one-by-one finish. It places and compares its blocks as the
// AVX-512 kernel does, so that kernel makes as many.
std::int64_t TakeLanes64Compares();

// The vector compares `kernel` has made since the last call, where it is a kernel of the tests
// that counts them: the 64-lane test kernel and the AVX-512 kernel over SIMDe, which place and
// compare their blocks alike, so that on the same cases the two make as many. -1 for any other.
std::int64_t TakeCompares(const Kernel& kernel);

// The ANDs of vectors of bits `kernel` has made since the last call, where it is a bit counter
// of the tests that counts them: the AVX-512 one over SIMDe (TakeSimdeAvx512BitAnds). -1 for
// any other.
std::int64_t TakeBitAnds(const Kernel& kernel);

// What the counting tests and the fuzz target check: the kernels this CPU runs, in table
// order, with the 64-lane test kernel (and the bit counter on words, where the table lacks it)
// before the scalar reference, which stays last.
std::vector<Kernel> KernelsUnderTest();

}  // namespace gridcount

#endif  // TESTS_KERNELS_TEST_KERNEL_LANES64_H_
