// The fault-injecting layer keeps every fault it is given, each failing its own call in its
// own way, whatever the order they come in, and refuses more than it has room for: inside
// this process through AddFault, and in the programs built over it through GRIDTOOLS_FAULT.
#include "tests/os/fault_injecting_os.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/error_codes.h"
#include "runtime/os.h"
#include "tests/support/runtime_test_hooks.h"
#include "tests/support/test_util.h"

namespace {

using os::fault::How;
using os::fault::kMostFaults;
using os::fault::kWrite;

struct Given {
  os::fault::Kind kind;
  long nth;
  int code;
  How how;
};

// Each write of the calls below writes its own bytes: write n writes "n:" and n times 'x'.
std::string WriteBytes(int n) {
  return std::to_string(n) + ":" + std::string(static_cast<std::size_t>(n), 'x');
}

TEST(FaultLayer, EveryFaultFailsItsOwnCall) {
  struct Row {
    const char* name;
    std::vector<Given> faults;  // in the order given
    std::vector<int> codes;     // what writes 1, 2, ... return
    std::string file;           // what they leave
  };
  const std::string w1 = WriteBytes(1), w2 = WriteBytes(2), w3 = WriteBytes(3), w4 = WriteBytes(4);
  std::vector<Row> rows = {
      {"two writes, the first given first",
       {{kWrite, 1, rt::kErrAccessDenied, How::kRefused},
        {kWrite, 3, rt::kErrDiskFull, How::kRefused}},
       {rt::kErrAccessDenied, rt::kOk, rt::kErrDiskFull, rt::kOk},
       w2 + w4},
      {"two writes, the later given first",
       {{kWrite, 3, rt::kErrDiskFull, How::kRefused},
        {kWrite, 1, rt::kErrAccessDenied, How::kRefused}},
       {rt::kErrAccessDenied, rt::kOk, rt::kErrDiskFull, rt::kOk},
       w2 + w4},
      {"each fails in its own way",
       {{kWrite, 4, rt::kErrDiskFull, How::kShort},
        {kWrite, 2, rt::kErrAccessDenied, How::kRefused},
        {kWrite, 3, rt::kErrSharingViolation, How::kShort}},
       {rt::kOk, rt::kErrAccessDenied, rt::kErrSharingViolation, rt::kErrDiskFull},
       w1 + w3.substr(0, w3.size() - 1) + w4.substr(0, w4.size() - 1)},
      {"a fault of another kind at the same count",
       {{os::fault::kClose, 2, rt::kErrIoDevice, How::kRefused},
        {kWrite, 2, rt::kErrAccessDenied, How::kRefused}},
       {rt::kOk, rt::kErrAccessDenied, rt::kOk, rt::kOk},
       w1 + w3 + w4},
  };
  // As many faults as there is room for, the last call's first: each fails its call with a
  // code of its own.
  Row full{"every room taken, the last call first", {}, {}, {}};
  for (int n = kMostFaults; n >= 1; --n)
    full.faults.push_back({kWrite, n, 1000 + n, How::kRefused});
  for (int n = 1; n <= kMostFaults; ++n) full.codes.push_back(1000 + n);
  full.codes.push_back(rt::kOk);
  full.file = WriteBytes(kMostFaults + 1);
  rows.push_back(full);

  for (const Row& row : rows) {
    testutil::ScopedTempDir dir;
    os::File file;
    ASSERT_EQ(os::CreateForWriting("out", &file), rt::kOk);
    os::fault::SetFault(kWrite, 0, 0);
    for (const Given& fault : row.faults)
      os::fault::AddFault(fault.kind, fault.nth, fault.code, fault.how);
    std::vector<int> codes;
    for (int n = 1; n <= static_cast<int>(row.codes.size()); ++n) {
      const std::string bytes = WriteBytes(n);
      codes.push_back(os::Write(file, bytes.data(), bytes.size()));
    }
    EXPECT_EQ(os::Close(file), rt::kOk) << row.name;
    os::fault::SetFault(kWrite, 0, 0);
    EXPECT_EQ(codes, row.codes) << row.name;
    EXPECT_EQ(testutil::ReadFile("out"), row.file) << row.name;
  }
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// The report a program's run ends with, its place masked, cut as a short write of it leaves
// it: all but its last byte.
std::string CutReport(const std::string& program, const char* message) {
  const std::string report = testutil::MaskedReport(BaseName(program), "EInOutError", message);
  return report.substr(0, report.size() - 1);
}

// Two faults of one kind, given in GRIDTOOLS_FAULT either way round: the run meets the first,
// and its failure report is the call the second fails, cut short. With either fault alone the
// report would be whole, and its message or what the output file holds would differ.
TEST(FaultLayer, TwoFaultsOfOneKindFromTheEnvironmentInEitherOrder) {
  const std::string kTwoCases = testutil::Lines({"1 1 1 1", "33", "33", "2 2 3 4", "1 2", "2 1",
                                                 "1 2 2", "1 2 1", "2 1 2", "1 2 1", "0 0 0 0"});
  struct Row {
    const char* name;
    std::string program;
    std::string input;  // trel.inp before the run; empty for gridgen
    const char* first;  // the fault the run meets
    const char* second;
    std::string console;  // with the report's place masked
    const char* output_file;
    const char* file;  // what it holds afterwards, nullptr: the same either way round
  };
  const Row kRows[] = {
      {"gridcount: its first line refused, then its report cut", GRIDCOUNT_FAULTS_PATH, kTwoCases,
       "write:1:5", "write:2:112:short", CutReport(GRIDCOUNT_FAULTS_PATH, "File access denied."),
       "trel.sol", ""},
      {"gridgen: its second buffer refused, then its report cut", GRIDGEN_FAULTS_PATH, "",
       "write:2:112", "write:3:5:short", CutReport(GRIDGEN_FAULTS_PATH, "I/O error 112."),
       "trel.inp", nullptr},
  };
  for (const Row& row : kRows) {
    std::vector<std::string> outputs;
    for (const std::string& setting :
         {std::string(row.first) + "," + row.second, std::string(row.second) + "," + row.first}) {
      const std::string where = std::string(row.name) + ", GRIDTOOLS_FAULT=" + setting;
      testutil::ScopedTempDir dir;
      if (!row.input.empty()) testutil::WriteFile("trel.inp", row.input);
      testutil::RunResult run = testutil::Run(row.program, false, {"GRIDTOOLS_FAULT=" + setting});
      EXPECT_EQ(run.exit_status, 1) << where;
      EXPECT_EQ(testutil::MaskPlace(run.output), row.console) << where;
      outputs.push_back(testutil::ReadFile(row.output_file));
    }
    EXPECT_EQ(outputs[0], outputs[1]) << row.name << ": " << row.output_file;
    if (row.file != nullptr) {
      EXPECT_EQ(outputs[0], row.file) << row.name << ": " << row.output_file;
    }
  }
}

// A setting with more faults than the room, or two for one call, is a mistake in the test that
// gave it: the run stops before it starts, with its own status. As many as the room holds run.
TEST(FaultLayer, MoreFaultsThanTheRoomAreRefused) {
  // Faults at calls that a run of one case never reaches.
  auto unreached = [](int faults) {
    std::string setting;
    for (int n = 1; n <= faults; ++n)
      setting += (n > 1 ? ",close:" : "close:") + std::to_string(100 + n) + ":5";
    return setting;
  };
  struct Row {
    const char* name;
    std::string setting;
    int status;
  };
  const Row kRows[] = {
      {"as many faults as the room holds", unreached(kMostFaults), 0},
      {"one more", unreached(kMostFaults + 1), os::fault::kMistake},
      {"two faults for one call", "write:1:5,write:1:112", os::fault::kMistake},
      {"two faults for one call, apart", "write:1:5,read:1:5,write:1:5", os::fault::kMistake},
  };
  for (const Row& row : kRows) {
    testutil::ScopedTempDir dir;
    testutil::WriteFile("trel.inp", testutil::Lines({"1 1 1 1", "1", "1", "0 0 0 0"}));
    testutil::RunResult run =
        testutil::Run(GRIDCOUNT_FAULTS_PATH, false, {"GRIDTOOLS_FAULT=" + row.setting});
    EXPECT_EQ(run.exit_status, row.status) << row.name;
    EXPECT_EQ(testutil::FileExists("trel.sol"), row.status == 0) << row.name;
  }
}

}  // namespace
