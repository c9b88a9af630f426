// A way of reading the test file's cells: a vector scanner that the text reader hands its
// buffered bytes to, or none for the reader's own token-by-token read, the reference. Each
// instruction set's folder declares its scanner's record; an architecture's list
// (list_*.cc) gives their priority.
#ifndef GRIDCOUNT_KERNELS_CELL_READER_H_
#define GRIDCOUNT_KERNELS_CELL_READER_H_

#include <cstdint>

#include "runtime/text_reader.h"

namespace gridcount {

struct CellReader {
  const char* name;
  rt::CellScanner scan;
  std::uint32_t needs;  // InstructionSet bits (gridcount/kernels/kernel.h)
};

// The reference, last in every list: the reader's own read, on every CPU.
inline constexpr CellReader kTokenByTokenReader = {"token-by-token", nullptr, 0};

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_CELL_READER_H_
