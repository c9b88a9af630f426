// Portable 64-bit words: the bit counter over plain integers, for CPUs without a vector kernel
// (or a build without them), where it takes the cases that pay from the scalar reference.
// Its bit rows keep the little-endian byte order of the vector kernels' on any CPU, so that a
// row read at any byte holds the same bits on a big-endian one.
#ifndef GRIDCOUNT_KERNELS_PORTABLE_WORDS_WORDS_H_
#define GRIDCOUNT_KERNELS_PORTABLE_WORDS_WORDS_H_

#include <cstdint>

#include "gridcount/kernels/kernel.h"

namespace gridcount {
namespace portable_words {

constexpr std::int32_t kLanes = 64;  // anchors a word holds

// An AnchorRowCounter (gridcount/kernels/kernel.h): by bits where the bits policy finds that
// they pay, else by the scalar reference. It finds the foreign cells itself, and only for
// cases that may go to bits: the scalar reference compares every anchor without them.
std::int32_t CountBitsOrScalar(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                               PreparedCase& prepared);

inline constexpr Kernel kBits = {"words-bits", CountBitsOrScalar, nullptr, 0, kLanes, 1};

}  // namespace portable_words
}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_PORTABLE_WORDS_WORDS_H_
