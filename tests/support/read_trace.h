// For tests only: a text read as the grid loader reads it, in rows of cells, written down as
// one string, so that two ways of reading cells can be compared on any input.
#ifndef TESTS_SUPPORT_READ_TRACE_H_
#define TESTS_SUPPORT_READ_TRACE_H_

#include <cstddef>
#include <string>

#include "runtime/text_reader.h"

namespace testutil {

// Reads `in` to its end in rows of `cells` cells: each row through ReadCells and ReadInt for
// each token ReadCells leaves, then a line skip. The string holds every cell stored, every
// value and error ReadInt gives, any error ReadCells sets, where the reader knows it stands
// at end of text, and the row ends. It takes the pending error between reads.
// REQUIRES: `in` is open; cells >= 1.
std::string TraceRows(rt::TextReader& in, std::size_t cells);

}  // namespace testutil

#endif  // TESTS_SUPPORT_READ_TRACE_H_
