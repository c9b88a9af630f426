// The fault-injecting operating-system layer, linked only into test builds in place of the
// production binding of the file calls (os.cc). It passes each to the platform layer this
// build has (os_native.h), counts the calls of each kind, and fails the Nth call of a kind
// with a chosen code. The faults come from the environment variable GRIDTOOLS_FAULT, one or
// more of "KIND:N:CODE" joined by commas (KIND one of open, create, read, write, close,
// truncate; N counted from 1; CODE in the runtime's numbering; "write:N:CODE:short" for a
// short write), or from SetFault and AddFault; every fault is kept, each failing its own call,
// whatever the order they are given in. With GRIDTOOLS_FAULT_COUNTS naming a file, the
// counts of a run are written there as it ends, as "open=1 create=1 ...". With ThrowOnExit
// on, Exit throws testutil::ExitCalled.
#ifndef TESTS_OS_FAULT_INJECTING_OS_H_
#define TESTS_OS_FAULT_INJECTING_OS_H_

#include <string>

namespace os {
namespace fault {

enum Kind { kOpen, kCreate, kRead, kWrite, kClose, kTruncate, kKindCount };

// The names used in GRIDTOOLS_FAULT and in the counts file, indexed by Kind.
extern const char* const kKindNames[kKindCount];

// How a failed call fails. kRefused: the system never sees it. kShort, for writes: all but
// the write's last byte reach the file, then the rest is refused, as when the system takes
// part of a write and refuses the next attempt (a disk that fills up, a file size limit).
enum class How { kRefused, kShort };

// The faults a run can hold at once, in fixed storage. One more, or a second fault for a call
// that already has one, is a mistake in the test that set it: it stops the process with
// status kMistake and says so on standard error.
constexpr int kMostFaults = 16;
constexpr int kMistake = 125;

// Fails the `nth` call of `kind` from now on with `code`, and no other call; nth = 0 fails
// nothing. The counts start again.
void SetFault(Kind kind, long nth, int code, How how = How::kRefused);
// Fails the `nth` call of `kind` too, beside the faults already set; the counts go on.
// nth = 0 adds nothing.
void AddFault(Kind kind, long nth, int code, How how = How::kRefused);
// Calls of `kind` made since the start or the last SetFault.
long Count(Kind kind);

// Whether Exit throws testutil::ExitCalled rather than ending the process: a test's way to
// see a run end.
void ThrowOnExit(bool on);

// With `into` set, what is written to standard output is appended there instead, faults
// included (a short write leaves all but its last byte); nullptr writes it out again. For a
// run inside the test's process, whose console the test reads.
void CaptureStandardOutput(std::string* into);

// Closes every file a run opened or created and left open, as the end of a process would,
// without counting the closes. A run inside the test's process that a failure ended leaves
// its files open.
void CloseLeftOpen();

}  // namespace fault
}  // namespace os

#endif  // TESTS_OS_FAULT_INJECTING_OS_H_
