// Start-up and shut-down of a program: the first and the last thing its main routine does.
#ifndef RUNTIME_PROGRAM_H_
#define RUNTIME_PROGRAM_H_

namespace rt {

// Prepares the process and binds the console to standard output. Call first in main.
void Start();
// The normal end of a run: writes out what the console holds and exits with status 0. If
// that write-out fails the run has not fully succeeded, and it ends as a failed I/O test.
[[noreturn]] void Finish();

}  // namespace rt

#endif  // RUNTIME_PROGRAM_H_
