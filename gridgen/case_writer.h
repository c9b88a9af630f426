// Turns the case in the grid storage into text: the header "W1 H1 W2 H2", the H1 Pattern rows
// and the H2 Image rows, each line ending in CR LF.
#ifndef GRIDGEN_CASE_WRITER_H_
#define GRIDGEN_CASE_WRITER_H_

#include "gridgen/grid.h"
#include "runtime/text_writer.h"

namespace gridgen {

// Appends the current case to `out`, with an I/O test after every statement. The grids and
// dimensions are only read.
// REQUIRES: 1 <= w1, h1 <= 151 and 1 <= w2, h2 <= 1501 (a failed guard ends the run).
void WriteCase(const Grid& grid, rt::TextWriter& out);

}  // namespace gridgen

#endif  // GRIDGEN_CASE_WRITER_H_
