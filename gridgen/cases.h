// The case routines of the test file. Each sets the four dimensions and every cell of its
// extent; cells outside the extent keep what earlier cases left and never reach the file.
// The routines that draw take the one pseudo-random state of the run, in case order.
#ifndef GRIDGEN_CASES_H_
#define GRIDGEN_CASES_H_

#include "gridgen/grid.h"
#include "gridgen/random.h"
#include "runtime/text_writer.h"

namespace gridgen {

// A 1 x 1 Pattern of 33 in a 1 x 1 Image of 33.
void BuildCase1(Grid& grid);
// The second case goes to the file as seven fixed lines; it leaves the grids alone.
void WriteCase2(rt::TextWriter& out);
void BuildCase3(Grid& grid, RandomState& random);
void BuildCase4(Grid& grid, RandomState& random);
void BuildCase5(Grid& grid, RandomState& random);
void BuildCase6(Grid& grid);
void BuildCase7(Grid& grid, RandomState& random);
void BuildCase8(Grid& grid, RandomState& random);
void BuildCase9(Grid& grid, RandomState& random);
void BuildCase10(Grid& grid);
void BuildCase11(Grid& grid);

}  // namespace gridgen

#endif  // GRIDGEN_CASES_H_
