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
// Case 3: a 3 x 3 Pattern of 190 with a 191 at its centre, in a 200 x 400 Image of 190
// scattered with 2000 drawn marks of 191.
void BuildCentreMarkAmongScatteredMarks(Grid& grid, RandomState& random);
// Case 4: a 1 x 2 Pattern and a 500 x 500 Image of drawn values 100..199.
void BuildRandomPairOfHundredValues(Grid& grid, RandomState& random);
// Case 5: a 2 x 2 Pattern and a 500 x 500 Image of drawn values 100..109.
void BuildRandomSquareOfTenValues(Grid& grid, RandomState& random);
// Case 6: a 100 x 100 Pattern of 1s, a 500 x 500 Image of 1s with a 4 x 4 lattice of 8s.
void BuildFourByFourLattice(Grid& grid);
// Case 7: a plain 150 x 100 Pattern of 222 in a 1000 x 1500 Image of 222 with 700 drawn
// marks of 200.
void BuildTallPlainPatternAmongManyMarks(Grid& grid, RandomState& random);
// Case 8: as case 7 with the Pattern 100 x 150 and 150 marks.
void BuildWidePlainPatternAmongFewMarks(Grid& grid, RandomState& random);
// Case 9: a 101 x 151 Pattern that repeats a drawn 34 x 51 tile, and a 1019 x 1019 Image
// tiled from it; tile corners are drawn afresh as 1 or 2 in both.
void BuildTiledImage(Grid& grid, RandomState& random);
// Case 10: a 150 x 150 Pattern and a 599 x 599 Image, every cell 255.
void BuildAll255(Grid& grid);
// Case 11: a 150 x 130 Pattern of 1s, a 1499 x 1299 Image of 1s with a 9 x 9 lattice of 8s.
void BuildNineByNineLattice(Grid& grid);

}  // namespace gridgen

#endif  // GRIDGEN_CASES_H_
