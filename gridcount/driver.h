// The counter driver: reads "trel.inp" case by case, writes one occurrence count per case to
// "trel.sol" and echoes each later case header on the console.
#ifndef GRIDCOUNT_DRIVER_H_
#define GRIDCOUNT_DRIVER_H_

#include "gridcount/count_case.h"
#include "gridcount/grid.h"
#include "gridcount/kernels/kernel.h"
#include "runtime/text_reader.h"
#include "runtime/text_writer.h"

namespace gridcount {

// The streams and storage a run works on; all of it lives for the whole run.
struct CounterRun {
  Grids& grids;
  CaseScratch& scratch;  // the counting kernels' own, beside the grids
  rt::TextReader& test_file;
  rt::TextWriter& solution_file;
  rt::TextWriter& console;
  KernelChooser choose_kernel;  // gives each case's kernel
};

// Runs the whole counter from opening the test file to closing the solution file. The case
// loop ends after echoing a header whose H1 is 0.
void RunCounter(const CounterRun& run);

}  // namespace gridcount

#endif  // GRIDCOUNT_DRIVER_H_
