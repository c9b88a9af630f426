// The fault-injecting operating-system layer, linked only into test builds in place of the
// production binding of the file calls (os.cc). It passes each to the platform layer this
// build has (os_native.h), counts the calls of each kind, and fails the Nth call of one kind
// with a chosen code. The fault comes from the environment variable GRIDTOOLS_FAULT, "KIND:N:CODE"
// (KIND one of open, create, read, write, close; N counted from 1; CODE in the runtime's
// numbering), or from SetFault. With GRIDTOOLS_FAULT_COUNTS naming a file, the counts of a
// run are written there as it ends, as "open=1 create=1 ...". With ThrowOnExit on, Exit
// throws testutil::ExitCalled.
#ifndef TESTS_FAULT_INJECTING_OS_H_
#define TESTS_FAULT_INJECTING_OS_H_

namespace os {
namespace fault {

enum Kind { kOpen, kCreate, kRead, kWrite, kClose, kKindCount };

// The names used in GRIDTOOLS_FAULT and in the counts file, indexed by Kind.
extern const char* const kKindNames[kKindCount];

// Fails the `nth` call of `kind` from now on with `code`; nth = 0 fails nothing.
void SetFault(Kind kind, long nth, int code);
// Calls of `kind` made since the start or the last SetFault.
long Count(Kind kind);

// Whether Exit throws testutil::ExitCalled rather than ending the process: a test's way to
// see a run end.
void ThrowOnExit(bool on);

}  // namespace fault
}  // namespace os

#endif  // TESTS_FAULT_INJECTING_OS_H_
