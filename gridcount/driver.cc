#include "gridcount/driver.h"

#include "gridcount/count_case.h"
#include "gridcount/kernels/table.h"
#include "gridcount/load.h"
#include "runtime/failure.h"

namespace gridcount {
namespace {

constexpr int kEchoWidth = 5;

void EchoHeader(rt::TextWriter& console, const CaseShape& shape) {
  console.WriteInt(shape.w1, kEchoWidth);
  console.WriteInt(shape.h1, kEchoWidth);
  console.WriteInt(shape.w2, kEchoWidth);
  console.WriteInt(shape.h2, kEchoWidth);
  console.EndLine();
}

}  // namespace

void RunCounter(const CounterRun& run) {
  run.test_file.Open("trel.inp");
  rt::IoTest();
  run.solution_file.Create("trel.sol");
  rt::IoTest();
  CaseShape shape{};
  // The first header is neither echoed nor tested: the loop runs at least once.
  ReadHeader(run.test_file, &shape);
  rt::IoTest();
  for (;;) {
    LoadCase(shape, run.grids, run.test_file);
    const std::int32_t count =
        CountCase(run.grids, shape, run.choose_kernel, run.prepared, run.console);
    run.solution_file.WriteInt(count);
    run.solution_file.EndLine();
    // A completed case's line goes to the disk at once, so that no later failure can lose it.
    run.solution_file.Flush();
    rt::IoTest();
    ReadHeader(run.test_file, &shape);
    rt::IoTest();
    EchoHeader(run.console, shape);
    rt::IoTest();
    if (shape.h1 == 0) break;
  }
  run.test_file.Close();
  rt::IoTest();
  run.solution_file.Close();
  rt::IoTest();
}

void RunCounterOnThisCpu(const CounterStorage& storage) {
  rt::TextReader test_file(storage.test_file_buffer, storage.test_file_capacity,
                           ChooseCellReader().scan);
  rt::TextWriter solution_file(storage.solution_file_buffer, storage.solution_file_capacity);
  RunCounter(
      {storage.grids, storage.prepared, test_file, solution_file, storage.console, ChooseKernel});
}

}  // namespace gridcount
