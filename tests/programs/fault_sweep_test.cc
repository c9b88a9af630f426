// Every I/O call of a whole run failed in turn, one per run, over the fault-injecting OS
// layer. A clean run counts the calls of each kind; then each call fails with a code from a
// rotating list, and each run must end with exactly the report for that code, status 1 and
// nothing after the report, leaving the test file as it was (gridcount) and no more output
// than a prefix of the clean run's. A write fails in two ways: refused outright, or cut short
// with the rest refused, which leaves part of it in the file. The runs are the programs' own
// runs called inside this process, the end of a run caught as it leaves; for each kind of
// call the first fault is injected once more into the programs built over the layer, in a
// process of their own, which proves the real end: status, report and files.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gridcount/driver.h"
#include "gridgen/generate.h"
#include "runtime/console.h"
#include "runtime/os.h"
#include "runtime/program.h"
#include "tests/os/fault_injecting_os.h"
#include "tests/support/runtime_test_hooks.h"
#include "tests/support/test_util.h"

namespace {

using os::fault::kKindCount;
using os::fault::kKindNames;

const char kGridgenFaults[] = GRIDGEN_FAULTS_PATH;
const char kGridcountFaults[] = GRIDCOUNT_FAULTS_PATH;

// Codes with a text of their own and codes without one, tried in turn.
const int kCodes[] = {2, 3, 4, 5, 32, 112, 1117, 0x20000000 | 71};

std::string MessageFor(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    default:
      return "I/O error " + std::to_string(code);
  }
}

bool IsPrefix(const std::string& prefix, const std::string& whole) {
  return prefix.size() <= whole.size() && whole.compare(0, prefix.size(), prefix) == 0;
}

std::string Tail(const std::string& text) {
  return text.size() > 300 ? "..." + text.substr(text.size() - 300) : text;
}

bool IsPlace(const std::string& text) {
  return text.size() == 8 && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Splits `output` into what came before the failure report and the report's place; fails
// the test unless the output ends with exactly one report for `message`.
bool SplitReport(const std::string& output, const std::string& program, const std::string& message,
                 std::string* before) {
  const std::string head = "Exception EInOutError in module " + program + " at ";
  const std::string tail = ".\n" + message + ".\r\n";
  std::size_t at = output.rfind(head);
  if (at == std::string::npos || output.size() != at + head.size() + 8 + tail.size() ||
      !IsPlace(output.substr(at + head.size(), 8)) ||
      output.compare(at + head.size() + 8, std::string::npos, tail) != 0) {
    return false;
  }
  *before = output.substr(0, at);
  return before->find("Exception ") == std::string::npos;
}

std::size_t LineCount(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// gridcount's header echoes in `console`: the lines of four fields of width 5 (the sweep's
// headers have no wider value; progress lines are shorter).
std::size_t EchoCount(const std::string& console) {
  constexpr std::size_t kEchoLength = 20;
  std::size_t echoes = 0;
  for (std::size_t start = 0, end; (end = console.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    echoes += end - start == kEchoLength;
  }
  return echoes;
}

// The programs' fixed storage, as their main routines hold it.
gridgen::Grid generator_grid;
char generator_buffer[1024 * 1024];
alignas(64) gridcount::Grids counter_grids;
gridcount::PreparedCase counter_prepared;
char counter_test_file_buffer[256 * 1024];
char counter_solution_file_buffer[16 * 1024];

void RunGridgen() {
  gridgen::WriteTestFile(generator_grid, generator_buffer, sizeof(generator_buffer));
}

void RunGridcount() {
  gridcount::RunCounterOnThisCpu({counter_grids, counter_prepared, counter_test_file_buffer,
                                  sizeof(counter_test_file_buffer), counter_solution_file_buffer,
                                  sizeof(counter_solution_file_buffer), rt::Console()});
}

struct Program {
  const char* name;
  const char* path;   // the program built over the fault-injecting layer
  void (*run)();      // its run between start-up and the normal end, in this process
  std::string input;  // trel.inp before the run; empty for gridgen
  const char* output_file;
  // Whether the output file may only ever hold whole lines; each write is then failed in
  // both ways, while otherwise the two ways take turns.
  bool whole_lines;
};

// What one run did and left behind.
struct Outcome {
  int status;
  std::string console;
  bool exists;       // whether the output file exists afterwards
  std::string file;  // its bytes
  bool input_changed;
  std::vector<long> counts;  // calls made, by kind
};

// What a fault is: the nth call of kind `kind` fails with `code` in the way `how`; nth 0 for
// none.
struct FaultSpec {
  int kind;
  long nth;
  int code;
  os::fault::How how;

  // As GRIDTOOLS_FAULT takes it, "" for none.
  std::string Setting() const {
    if (nth == 0) return "";
    return std::string(kKindNames[kind]) + ":" + std::to_string(nth) + ":" + std::to_string(code) +
           (how == os::fault::How::kShort ? ":short" : "");
  }
};

// What the run left in its folder.
void ReadWhatIsLeft(const Program& program, Outcome* out) {
  out->exists = testutil::FileExists(program.output_file);
  out->file = testutil::ReadFile(program.output_file);
  out->input_changed = !program.input.empty() && testutil::ReadFile("trel.inp") != program.input;
}

// Runs `program` inside this process in a fresh folder with `fault`.
Outcome RunInProcess(const Program& program, const FaultSpec& fault) {
  testutil::ScopedTempDir dir;
  if (!program.input.empty()) testutil::WriteFile("trel.inp", program.input);
  Outcome out{-1, {}, false, {}, false, std::vector<long>(kKindCount, -1)};
  os::fault::SetFault(static_cast<os::fault::Kind>(fault.kind), fault.nth, fault.code, fault.how);
  os::fault::CaptureStandardOutput(&out.console);
  // Left on for the whole test process (tests/support/unit_main.cc), so that a run's end reaches
  // the catch.
  os::fault::ThrowOnExit(true);
  testutil::TakePendingError();
  try {
    rt::Start();
    program.run();
    rt::Finish();
  } catch (const testutil::ExitCalled& exit) {
    out.status = exit.status;
  }
  os::fault::CaptureStandardOutput(nullptr);
  os::fault::CloseLeftOpen();
  for (int k = 0; k < kKindCount; ++k) {
    out.counts[static_cast<std::size_t>(k)] = os::fault::Count(static_cast<os::fault::Kind>(k));
  }
  os::fault::SetFault(os::fault::kOpen, 0, 0);
  testutil::TakePendingError();
  ReadWhatIsLeft(program, &out);
  return out;
}

// Runs `program` built over the fault-injecting layer as a process of its own, in a fresh
// folder, with `fault`.
Outcome RunAsProcess(const Program& program, const FaultSpec& fault) {
  testutil::ScopedTempDir dir;
  if (!program.input.empty()) testutil::WriteFile("trel.inp", program.input);
  const std::string counts_path = dir.path() + "/counts";
  std::vector<std::string> environment = {"GRIDTOOLS_FAULT_COUNTS=" + counts_path};
  if (fault.nth != 0) environment.push_back("GRIDTOOLS_FAULT=" + fault.Setting());
  testutil::RunResult run = testutil::Run(program.path, false, environment);
  Outcome out{run.exit_status, run.output, false, {}, false, std::vector<long>(kKindCount, -1)};
  ReadWhatIsLeft(program, &out);
  const std::string text = testutil::ReadFile(counts_path);
  for (int k = 0; k < kKindCount; ++k) {
    const std::string key = std::string(kKindNames[k]) + "=";
    std::size_t at = text.find(key);
    if (at != std::string::npos) {
      out.counts[static_cast<std::size_t>(k)] = std::stol(text.substr(at + key.size()));
    }
  }
  return out;
}

// Whether the sweep fails the nth call of kind `k` in the way `how`. Only writes fail short;
// where whole lines are at stake every write fails both ways, elsewhere the ways take turns.
bool Tried(const Program& program, int k, long n, os::fault::How how) {
  if (k != os::fault::kWrite) return how == os::fault::How::kRefused;
  return program.whole_lines || (how == os::fault::How::kShort) == (n % 2 == 0);
}

// Checks what the run `left` with `fault` left against the clean run `good`; `module` is the
// program name its report must give.
void CheckFault(const Program& program, const Outcome& good, const FaultSpec& fault,
                const Outcome& left, const std::string& module, const std::string& where) {
  const int k = fault.kind;
  const long n = fault.nth;
  const int code = fault.code;
  EXPECT_EQ(left.status, 1) << where;
  EXPECT_GE(left.counts[static_cast<std::size_t>(k)], n) << where << ": never reached";
  std::string before;
  EXPECT_TRUE(SplitReport(left.console, module, MessageFor(code), &before))
      << where << ": output ends\n"
      << Tail(left.console);
  EXPECT_TRUE(IsPrefix(before, good.console)) << where << ": console ends\n" << Tail(before);
  EXPECT_FALSE(left.input_changed) << where << ": the test file changed";
  // The output file is created by the create call, or never.
  EXPECT_EQ(left.exists,
            kKindNames[k] != std::string("create") &&
                (program.input.empty() || kKindNames[k] != std::string("open") || n > 1))
      << where;
  EXPECT_TRUE(IsPrefix(left.file, good.file))
      << where << ": " << program.output_file << " is no prefix of the clean run's";
  if (program.whole_lines && !left.file.empty()) {
    EXPECT_EQ(left.file.substr(left.file.size() - 2), "\r\n")
        << where << ": " << program.output_file << " ends in part of a line";
  }
  if (program.whole_lines) {
    // Each header echo follows the solution line of the case before it, which is on the
    // disk by then: no failure after it may lose that line.
    EXPECT_GE(LineCount(left.file), EchoCount(before))
        << where << ": " << program.output_file << " lost the line of a completed case";
  }
}

// Whether the runs go inside this process. Not on Windows: there a run's end thrown out
// through the runtime's calls that never return came back to the catch with the sweep's own
// registers wrong (a crash in gridgen's sweep, files seen missing in gridcount's), so each
// run is a process of its own, as every run was before.
#if defined(_WIN32)
constexpr bool kInProcess = false;
#else
constexpr bool kInProcess = true;
#endif

// The module name of the programs' reports: the program's file name, for a run inside this
// process the test's own.
std::string ModuleOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Returns the number of faults injected inside this process; each kind's first is injected
// again into the program as a process of its own.
int Sweep(const Program& program) {
  const FaultSpec none = {os::fault::kOpen, 0, 0, os::fault::How::kRefused};
  const Outcome good = kInProcess ? RunInProcess(program, none) : RunAsProcess(program, none);
  EXPECT_EQ(good.status, 0) << program.name << ": the clean run failed";
  EXPECT_TRUE(good.exists && !good.input_changed) << program.name;
  const Outcome good_process = kInProcess ? RunAsProcess(program, none) : good;
  EXPECT_EQ(good_process.status, 0) << program.name << ": the clean process failed";
  EXPECT_EQ(good_process.file, good.file) << program.name << ": " << program.output_file;
  int injected = 0;
  for (int k = 0; k < kKindCount; ++k) {
    const long calls = good.counts[static_cast<std::size_t>(k)];
    EXPECT_GE(calls, 0) << program.name << ": no counts";
    for (long n = 1; n <= calls; ++n) {
      for (os::fault::How how : {os::fault::How::kRefused, os::fault::How::kShort}) {
        if (!Tried(program, k, n, how)) continue;
        const int code =
            kCodes[static_cast<std::size_t>(injected++) % (sizeof(kCodes) / sizeof(int))];
        const FaultSpec fault{k, n, code, how};
        const std::string where = std::string(program.name) + " with " + fault.Setting();
        if (!kInProcess) {
          CheckFault(program, good, fault, RunAsProcess(program, fault), ModuleOf(program.path),
                     where);
          continue;
        }
        CheckFault(program, good, fault, RunInProcess(program, fault), os::ProgramName(), where);
        if (n == 1 && how == os::fault::How::kRefused) {
          CheckFault(program, good_process, fault, RunAsProcess(program, fault),
                     ModuleOf(program.path), where + ", in a process of its own");
        }
      }
    }
  }
  return injected;
}

// A case large enough for several reads of the test file, then cases of many progress lines
// each, so that the console is written out several times before the end and trel.sol once
// per case.
std::string SweepInput() {
  std::string text = testutil::Lines({"1 1 1 1", "33", "33", "2 2 500 600", "7 7", "7 7"});
  const std::string image_row = [] {
    std::string row = "7";
    for (int c = 2; c <= 500; ++c) row += c % 97 ? " 7" : " 8";
    return row + "\r\n";
  }();
  for (int r = 0; r < 600; ++r) text += image_row;
  constexpr int kTallCases = 60;
  constexpr int kTallRows = 1000;
  for (int i = 0; i < kTallCases; ++i) {
    text += "1 1 1 " + std::to_string(kTallRows) + "\r\n5\r\n";
    // A different count for each case: i + 1 cells that differ from the Pattern.
    for (int r = 0; r < kTallRows; ++r) text += r <= i ? "6\r\n" : "5\r\n";
  }
  return text + "0 0 0 0\r\n";
}

TEST(FaultSweep, EveryCallOfGridgenFailedInTurn) {
  int injected = Sweep({"gridgen", kGridgenFaults, RunGridgen, "", "trel.inp", false});
  std::printf("gridgen: %d injected faults\n", injected);
}

TEST(FaultSweep, EveryCallOfGridcountFailedInTurn) {
  const std::string kTwoCases = testutil::Lines({"1 1 1 1", "33", "33", "2 2 3 4", "1 2", "2 1",
                                                 "1 2 2", "1 2 1", "2 1 2", "1 2 1", "0 0 0 0"});
  int injected = Sweep({"gridcount", kGridcountFaults, RunGridcount, kTwoCases, "trel.sol", true});
  injected += Sweep({"gridcount", kGridcountFaults, RunGridcount, SweepInput(), "trel.sol", true});
  std::printf("gridcount: %d injected faults\n", injected);
}

}  // namespace
