// The whole test file: the eleven cases in order, then the terminator record "0 0 0 0".
#ifndef GRIDGEN_GENERATE_H_
#define GRIDGEN_GENERATE_H_

#include <cstddef>
#include <cstdint>

#include "gridgen/grid.h"
#include "gridgen/random.h"
#include "runtime/text_writer.h"

namespace gridgen {

constexpr int kCaseCount = 11;
// The bytes GenerateTestFile writes, the same on every run.
constexpr std::uint64_t kTestFileSize = 24170359;

// Builds case `number` (1..11) in the grid storage and appends it to `out`.
void GenerateCase(int number, Grid& grid, RandomState& random, rt::TextWriter& out);

// Appends all eleven cases and the terminator record to `out`, which stays open.
void GenerateTestFile(Grid& grid, RandomState& random, rt::TextWriter& out);

// gridgen's run between start-up and the normal end: creates "trel.inp" through a stream over
// `buffer` and writes the whole test file to it. A failure ends the run with its report.
void WriteTestFile(Grid& grid, char* buffer, std::size_t size);

}  // namespace gridgen

#endif  // GRIDGEN_GENERATE_H_
