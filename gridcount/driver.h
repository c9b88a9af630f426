// The counter driver: reads "trel.inp" case by case, writes one occurrence count per case to
// "trel.sol" and echoes each later case header on the console.
#ifndef GRIDCOUNT_DRIVER_H_
#define GRIDCOUNT_DRIVER_H_

#include <cstddef>

#include "gridcount/count_case.h"
#include "gridcount/grid.h"
#include "gridcount/kernels/kernel.h"
#include "runtime/text_reader.h"
#include "runtime/text_writer.h"

namespace gridcount {

// The streams and storage a run works on; all of it lives for the whole run.
struct CounterRun {
  Grids& grids;
  PreparedCase& prepared;  // the counting kernels' own, beside the grids
  rt::TextReader& test_file;
  rt::TextWriter& solution_file;
  rt::TextWriter& console;
  KernelChooser choose_kernel;  // gives each case's kernel
};

// Runs the whole counter from opening the test file to closing the solution file. The case
// loop ends after echoing a header whose H1 is 0.
void RunCounter(const CounterRun& run);

// The fixed storage the program owns for a run.
struct CounterStorage {
  Grids& grids;
  PreparedCase& prepared;
  char* test_file_buffer;
  std::size_t test_file_capacity;
  char* solution_file_buffer;
  std::size_t solution_file_capacity;
  rt::TextWriter& console;
};

// Runs the counter as the program does: the test file read with the cell reader that the
// table chooses for this CPU, each case counted with the kernel that it chooses for the case.
// Kept out of main so that the tests run the very choices the program makes.
void RunCounterOnThisCpu(const CounterStorage& storage);

}  // namespace gridcount

#endif  // GRIDCOUNT_DRIVER_H_
