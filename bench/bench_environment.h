// Where a benchmark program runs, before its figures, as bench/common.sh prints it for the
// whole-program benchmarks: the date, the CPU and the instruction sets the kernels choose by,
// the cores, the source measured (git describe when the program was built, -dirty with
// changes not committed), the compiler and the build type, and a warning for a build that
// is not Release.
#ifndef GRIDTOOLS_BENCH_BENCH_ENVIRONMENT_H_
#define GRIDTOOLS_BENCH_BENCH_ENVIRONMENT_H_

#include <string>
#include <utility>
#include <vector>

namespace gridcount {

// Each fact as a name and its value, "warning" last for a build that is not Release.
std::vector<std::pair<std::string, std::string>> BenchEnvironment();

// The facts on standard output, one "name: value" a line between "== environment" and "==".
void PrintBenchEnvironment();

}  // namespace gridcount

#endif  // GRIDTOOLS_BENCH_BENCH_ENVIRONMENT_H_
