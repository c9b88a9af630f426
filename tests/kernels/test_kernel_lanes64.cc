#include "tests/kernels/test_kernel_lanes64.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gridcount/grid.h"
#include "gridcount/kernels/block_plan.h"
#include "gridcount/kernels/foreign.h"
#include "gridcount/kernels/kernel.h"
#include "gridcount/kernels/ops.h"
#include "gridcount/kernels/portable_words/words.h"
#include "gridcount/kernels/probe_policy.h"
#include "gridcount/kernels/table.h"
#include "gridcount/kernels/x86_avx512/avx512.h"
#include "tests/kernels/simde/simde_kernels.h"

namespace gridcount {
namespace {

// The test kernel's own copy of the blocked counter (gridcount/kernels/ops.h).
#include "gridcount/kernels/generic/blocked.h"

// Vector compares made, as TakeLanes64Compares hands them out.
std::int64_t compares = 0;

// Each operation lane by lane, the way the vector instructions define it; each compare of a
// whole vector, in a stage or in the one-by-one finish, is counted.
struct Lanes64 {
  static constexpr std::int32_t kLanes = 64;
  static constexpr int kLaneBits = 1;
  static constexpr int kBlockRows = x86_avx512::kBlockRows;
  static constexpr int kBlockVecs = x86_avx512::kBlockVecs;
  // GCC's generic vectors: each operation lane by lane, lowered to whatever vectors the
  // build's CPU has, so that the unrolled stages stay cheap to compile.
  typedef std::uint8_t Vec __attribute__((vector_size(kLanes)));
  static Vec Load(const std::uint8_t* p) {
    Vec v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  static Vec Broadcast(std::uint8_t value) { return Vec{} + value; }
  static Vec FromMask(std::uint64_t mask) {
    Vec v;
    for (int t = 0; t < kLanes; ++t) v[t] = ((mask >> t) & 1) != 0 ? 0xFF : 0;
    return v;
  }
  static Vec OrDiffer(Vec acc, Vec a, Vec b) {
    ++compares;
    return acc | (a ^ b);
  }
  static std::uint64_t ZeroLanes(Vec v) {
    std::uint64_t mask = 0;
    for (int t = 0; t < kLanes; ++t) mask |= std::uint64_t{v[t] == 0} << t;
    return mask;
  }
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    ++compares;
    std::uint64_t mask = 0;
    for (int t = 0; t < kLanes; ++t) mask |= std::uint64_t{p[t] != q[t]} << t;
    return mask;
  }
};

}  // namespace

std::int32_t CountLanes64Blocks(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                                PreparedCase& prepared) {
  return CountBlockByBlock<Lanes64>(grids, shape, rows, prepared);
}

std::int64_t TakeLanes64Compares() {
  const std::int64_t made = compares;
  compares = 0;
  return made;
}

std::int64_t TakeCompares(const Kernel& kernel) {
  if (std::strcmp(kernel.name, kLanes64Kernel.name) == 0) return TakeLanes64Compares();
#ifdef GRIDTOOLS_SIMDE_KERNELS
  if (std::strcmp(kernel.name, SimdeAvx512Kernel().name) == 0) return TakeSimdeAvx512Compares();
  // Its compares are the blocked counter's over SIMDe too: taken, lest they count as those of
  // the blocked row.
  if (std::strcmp(kernel.name, SimdeAvx512BitsKernel().name) == 0) TakeSimdeAvx512Compares();
#endif
  return -1;
}

std::int64_t TakeBitAnds(const Kernel& kernel) {
#ifdef GRIDTOOLS_SIMDE_KERNELS
  if (std::strcmp(kernel.name, SimdeAvx512BitsKernel().name) == 0) return TakeSimdeAvx512BitAnds();
#endif
  static_cast<void>(kernel);
  return -1;
}

std::vector<Kernel> KernelsUnderTest() {
  std::vector<Kernel> kernels;
  for (const Kernel* kernel : AvailableKernels()) kernels.push_back(*kernel);
  kernels.insert(kernels.end() - 1, kLanes64Kernel);
  // The bit counter on words, the table's own where no vector kernel is built, is checked on
  // every CPU.
  if (std::none_of(kernels.begin(), kernels.end(),
                   [](const Kernel& k) { return k.count_rows == portable_words::kBits.count_rows; })) {
    kernels.insert(kernels.end() - 1, portable_words::kBits);
  }
#ifdef GRIDTOOLS_SIMDE_KERNELS
  kernels.insert(kernels.end() - 1, SimdeAvx512BitsKernel());
  kernels.insert(kernels.end() - 1, SimdeAvx512Kernel());
#endif
  return kernels;
}

}  // namespace gridcount
