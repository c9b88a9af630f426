// AVX-512 with VBMI and VBMI2: the 64-byte cell scanner (gridcount/kernels/generic/cell_scan64.h) over
// 512-bit registers, byte permutes and a byte compress. Everything of the set is declared here
// once; its file is compiled for exactly kNeeds.
#ifndef GRIDCOUNT_KERNELS_X86_AVX512_VBMI2_AVX512_VBMI2_H_
#define GRIDCOUNT_KERNELS_X86_AVX512_VBMI2_AVX512_VBMI2_H_

#include <cstddef>
#include <cstdint>

#include "gridcount/kernels/cell_reader.h"
#include "gridcount/kernels/x86_avx512/avx512.h"

namespace gridcount {
namespace x86_avx512_vbmi2 {

constexpr std::uint32_t kNeeds = x86_avx512::kNeeds | kAvx512Vbmi | kAvx512Vbmi2;

// A CellScanner (runtime/text_reader.h).
std::size_t ScanCells(const unsigned char** pos, const unsigned char* end, std::uint8_t* out,
                      std::size_t count);

inline constexpr CellReader kCellReader = {"avx512-vbmi2", ScanCells, kNeeds};

}  // namespace x86_avx512_vbmi2
}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_X86_AVX512_VBMI2_AVX512_VBMI2_H_
