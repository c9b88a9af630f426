#include "gridgen/generate.h"

#include "gridgen/case_writer.h"
#include "gridgen/cases.h"
#include "runtime/failure.h"

namespace gridgen {

void GenerateCase(int number, Grid& grid, RandomState& random, rt::TextWriter& out) {
  switch (number) {
    case 1:
      BuildCase1(grid);
      break;
    case 2:
      WriteCase2(out);
      return;
    case 3:
      BuildCentreMarkAmongScatteredMarks(grid, random);
      break;
    case 4:
      BuildRandomPairOfHundredValues(grid, random);
      break;
    case 5:
      BuildRandomSquareOfTenValues(grid, random);
      break;
    case 6:
      BuildFourByFourLattice(grid);
      break;
    case 7:
      BuildTallPlainPatternAmongManyMarks(grid, random);
      break;
    case 8:
      BuildWidePlainPatternAmongFewMarks(grid, random);
      break;
    case 9:
      BuildTiledImage(grid, random);
      break;
    case 10:
      BuildAll255(grid);
      break;
    case 11:
      BuildNineByNineLattice(grid);
      break;
    default:
      rt::RangeGuard(number, 1, kCaseCount);
      return;
  }
  WriteCase(grid, out);
}

void GenerateTestFile(Grid& grid, RandomState& random, rt::TextWriter& out) {
  for (int number = 1; number <= kCaseCount; ++number) GenerateCase(number, grid, random, out);
  out.WriteString("0 0 0 0");
  out.EndLine();
  rt::IoTest();
}

}  // namespace gridgen
