// The counting step alone, with a kernel that writes down what it is asked: the bands it hands
// a kernel, the progress lines around them, and what it counts without one.
#include "gridcount/count_case.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/test_util.h"

namespace gridcount {
namespace {

// The console the recording kernel writes to, between the counting step's progress lines.
rt::TextWriter* console_seen_by_kernel = nullptr;
const Kernel* kernel_prepared = nullptr;

// Writes "[first..last]" and counts one match per anchor row; a case's prepared prepared
// shows as its policy having learnt nothing, which the kernel records as "+" once per case.
std::int32_t RecordRows(const Grids&, const CaseShape&, AnchorRows rows, PreparedCase& prepared) {
  if (!prepared.any_foreign_failed) {
    console_seen_by_kernel->WriteString("+");
    prepared.any_foreign_failed = true;  // so that the next band of the case records no "+"
  }
  console_seen_by_kernel->WriteString(
      ("[" + std::to_string(rows.first) + ".." + std::to_string(rows.last) + "]").c_str());
  console_seen_by_kernel->EndLine();
  return rows.last - rows.first + 1;
}

const Kernel kRecorder = {"recorder", RecordRows, nullptr, 0, 1, 1};

const Kernel& ChooseRecorder(const CaseShape&) {
  kernel_prepared = &kRecorder;
  return kRecorder;
}

struct Counted {
  std::int32_t count;
  std::string console;  // CR LF lines shown as "|"
};

Counted Count(const CaseShape& shape) {
  static const auto grids = std::make_unique<Grids>();
  static const auto prepared = std::make_unique<PreparedCase>();
  testutil::ScopedTempDir dir;
  char buffer[4096];
  rt::TextWriter console(buffer, sizeof buffer);
  console.Create("console.txt");
  console_seen_by_kernel = &console;
  kernel_prepared = nullptr;
  // As a case before this one might have left it: PrepareCase must clear it.
  prepared->any_foreign_failed = true;
  const std::int32_t count = CountCase(*grids, shape, ChooseRecorder, *prepared, console);
  console.Close();
  std::string text = testutil::ReadFile("console.txt");
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      shown += '|';
      ++i;
    } else {
      shown += text[i];
    }
  }
  return {count, shown};
}

// The fitting anchor rows go to the kernel band by band, each band right after its progress
// line; the rows below them, which no Pattern fits, still get theirs.
TEST(CountCase, HandsTheKernelBandsBetweenProgressLines) {
  struct Row {
    const char* name;
    CaseShape shape;  // w1, h1, w2, h2
    std::int32_t count;
    const char* console;
  };
  const Row kRows[] = {
      {"one anchor row", {1, 1, 5, 1}, 1, "+[1..1]|"},
      {"nine rows, no progress line", {1, 1, 5, 9}, 9, "+[1..9]|"},
      {"ten rows", {1, 1, 5, 10}, 10, "+[1..9]|10|[10..10]|"},
      {"bands end at the last fitting row", {3, 4, 5, 25}, 22, "+[1..9]|10|[10..19]|20|[20..22]|"},
      {"rows past the last fitting one get progress lines",
       {2, 15, 2, 30},
       16,
       "+[1..9]|10|[10..16]|20|30|"},
      {"a Pattern wider than the Image: no kernel", {6, 1, 5, 20}, 0, "10|20|"},
      {"a Pattern taller than the Image: no kernel", {1, 21, 5, 20}, 0, "10|20|"},
      {"a Pattern without cells: every anchor, no kernel", {0, 3, 4, 12}, 48, "10|"},
      {"negative dimensions", {-1, 3, -4, 11}, 0, "10|"},
  };
  for (const Row& row : kRows) {
    const Counted counted = Count(row.shape);
    EXPECT_EQ(counted.count, row.count) << row.name;
    EXPECT_EQ(counted.console, row.console) << row.name;
    EXPECT_EQ(kernel_prepared != nullptr, std::string(row.console).find('+') != std::string::npos)
        << row.name << ": a kernel is chosen exactly where one counts";
  }
}

}  // namespace
}  // namespace gridcount
