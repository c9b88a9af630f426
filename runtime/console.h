// Start-up and shut-down of a program, and its console: the buffered stream over standard
// output that progress lines, header echoes and failure reports share.
#ifndef RUNTIME_CONSOLE_H_
#define RUNTIME_CONSOLE_H_

#include "runtime/text_writer.h"

namespace rt {

// Prepares the process and binds the console to standard output. Call first in main.
void Start();
// The normal end of a run: writes out what the console holds and exits with status 0. If
// that write-out fails the run has not fully succeeded, and it ends as a failed I/O test.
[[noreturn]] void Finish();

TextWriter& Console();

}  // namespace rt

#endif  // RUNTIME_CONSOLE_H_
