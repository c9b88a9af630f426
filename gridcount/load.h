// The loading step: the Pattern rows and then the Image rows of one case, from the test file
// into the grid storage.
#ifndef GRIDCOUNT_LOAD_H_
#define GRIDCOUNT_LOAD_H_

#include "gridcount/grid.h"
#include "runtime/text_reader.h"

namespace gridcount {

// Reads the four header fields W1, H1, W2, H2 and skips the rest of the line. Missing
// fields at end of text read as 0 without error.
void ReadHeader(rt::TextReader& in, CaseShape* shape);

// Reads H1 rows of W1 values into the Pattern and H2 rows of W2 values into the Image, each
// row followed by a line skip. A value is stored as its low 8 bits. A cell value that meets
// end of text is an error (the file was cut short), reported as "Read beyond end of file";
// a cell outside the storage ends the run with a range error, before any I/O test of it.
void LoadCase(const CaseShape& shape, Grids& grids, rt::TextReader& in);

}  // namespace gridcount

#endif  // GRIDCOUNT_LOAD_H_
