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
      BuildCase3(grid, random);
      break;
    case 4:
      BuildCase4(grid, random);
      break;
    case 5:
      BuildCase5(grid, random);
      break;
    case 6:
      BuildCase6(grid);
      break;
    case 7:
      BuildCase7(grid, random);
      break;
    case 8:
      BuildCase8(grid, random);
      break;
    case 9:
      BuildCase9(grid, random);
      break;
    case 10:
      BuildCase10(grid);
      break;
    case 11:
      BuildCase11(grid);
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
