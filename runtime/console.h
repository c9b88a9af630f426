// The console: the buffered stream over standard output that progress lines, header echoes
// and failure reports share.
#ifndef RUNTIME_CONSOLE_H_
#define RUNTIME_CONSOLE_H_

#include "runtime/text_writer.h"

namespace rt {

TextWriter& Console();

}  // namespace rt

#endif  // RUNTIME_CONSOLE_H_
