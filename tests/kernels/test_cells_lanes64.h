// For tests only: the 64-byte cell scanner over plain arrays of bytes, so that the AVX-512
// scanner's algorithm runs on every CPU and only its thin op struct needs the real one.
#ifndef TESTS_KERNELS_TEST_CELLS_LANES64_H_
#define TESTS_KERNELS_TEST_CELLS_LANES64_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gridcount/kernels/table.h"

namespace gridcount {

// A CellScanner (runtime/text_reader.h): what the AVX-512 scanner does, lane by lane.
std::size_t ScanCellsLanes64(const unsigned char** pos, const unsigned char* end, std::uint8_t* out,
                             std::size_t count);

// The test scanner as the tests list it beside the table's readers.
inline constexpr CellReader kLanes64CellReader = {"avx512-vbmi2-emulated", ScanCellsLanes64, 0};

// The windows `reader` has packed (its Compress) since the last call, where it is a reader of
// the tests that counts them: the emulated scanner and the VBMI2 scanner over SIMDe, which run
// one algorithm, so that on the same texts the two pack as many. -1 for any other.
std::int64_t TakePackedWindows(const CellReader& reader);

// What the cell reader tests and the fuzz target check: the readers this CPU runs, in table
// order, with the emulated AVX-512 scanner before the token-by-token read, which stays last.
std::vector<CellReader> CellReadersUnderTest();

}  // namespace gridcount

#endif  // TESTS_KERNELS_TEST_CELLS_LANES64_H_
