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

void WriteTestFile(Grid& grid, char* buffer, std::size_t size) {
  // A run that stops leaves the test file incomplete in any case, so a full buffer goes out
  // whole, without the cost of keeping its lines whole.
  rt::TextWriter test_file(buffer, size, rt::TextWriter::WriteOut::kWholeBuffer);
  test_file.Create("trel.inp");
  rt::IoTest();
  // Where trel.inp replaces an older file, room set aside now saves the close the allocation
  // of every block and the start of their write-out (bench/README.md).
  test_file.ReserveSpace(kTestFileSize);
  RandomState random;
  GenerateTestFile(grid, random, test_file);
  test_file.Close();
  rt::IoTest();
}

}  // namespace gridgen
