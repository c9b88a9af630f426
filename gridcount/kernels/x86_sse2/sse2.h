// SSE2: the row sweep at 16 lanes, for x86 CPUs without AVX2. Everything of the set is
// declared here once; its file is compiled for it alone.
#ifndef GRIDCOUNT_KERNELS_X86_SSE2_SSE2_H_
#define GRIDCOUNT_KERNELS_X86_SSE2_SSE2_H_

#include <cstdint>

#include "gridcount/kernels/kernel.h"

namespace gridcount {
namespace x86_sse2 {

constexpr std::uint32_t kNeeds = kSse2;
constexpr std::int32_t kLanes = 16;

// An AnchorRowCounter (gridcount/kernels/kernel.h).
std::int32_t SweepRows(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                       PreparedCase& prepared);

inline constexpr Kernel kRowSweep = {"sse2", SweepRows, nullptr, kNeeds, kLanes, 1};

}  // namespace x86_sse2
}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_X86_SSE2_SSE2_H_
