// The instruction sets that the x86 file including this is compiled for: every set its flags
// enable, since the compiler may use any of them anywhere in the file (the AVX2 kernels' bit
// tricks come out as BMI1, BMI2 and POPCNT instructions). For each instruction set's folder
// CMakeLists.txt generates a file, compiled with the folder's flags, that checks at compile
// time that they enable exactly what its declaration needs (kNeeds): nothing more, which the
// CPU check would not ask for, and nothing less.
#ifndef GRIDCOUNT_KERNELS_NEEDS_X86_H_
#define GRIDCOUNT_KERNELS_NEEDS_X86_H_

#include <cstdint>

#include "gridcount/kernels/kernel.h"

namespace gridcount {

// A set between SSE2 and AVX2 that no bit names: a file compiled for one needs a bit of its own
// before the CPU can be asked for it.
constexpr std::uint32_t kUnnamedSet = 1u << 31;

// The sets the file that includes this is compiled for (a constant of each file's own).
constexpr std::uint32_t kCompiledFor = 0
#if defined(__SSE2__)
                                       | kSse2
#endif
#if defined(__AVX2__)
                                       | kAvx2
#elif defined(__SSE3__) || defined(__SSSE3__) || defined(__SSE4_1__) || defined(__SSE4_2__) || \
    defined(__AVX__)
                                       | kUnnamedSet
#endif
#if defined(__BMI__)
                                       | kBmi1
#endif
#if defined(__BMI2__)
                                       | kBmi2
#endif
#if defined(__POPCNT__)
                                       | kPopcnt
#endif
#if defined(__AVX512F__) || defined(__AVX512BW__) || defined(__AVX512VL__)
                                       | kAvx512
#endif
#if defined(__AVX512VBMI__)
                                       | kAvx512Vbmi
#endif
#if defined(__AVX512VBMI2__)
                                       | kAvx512Vbmi2
#endif
    ;

// The sets the file is compiled for in whole: AVX-512 only with F, BW and VL together.
constexpr std::uint32_t kCompiledForWhole = (kCompiledFor & ~(kUnnamedSet | kAvx512))
#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
                                            | kAvx512
#endif
    ;

// Whether this file's flags enable no set beyond `needs`, what its folder declares.
constexpr bool CompiledWithin(std::uint32_t needs) { return (kCompiledFor & ~needs) == 0; }

// Whether this file's flags enable every set of `needs` in whole.
constexpr bool CompiledForAll(std::uint32_t needs) { return (kCompiledForWhole & needs) == needs; }

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_NEEDS_X86_H_
