#include "runtime/console.h"

namespace rt {
namespace {

constexpr std::size_t kConsoleBuffer = 16 * 1024;
char console_buffer[kConsoleBuffer];
TextWriter console(console_buffer, sizeof(console_buffer));

}  // namespace

TextWriter& Console() { return console; }

}  // namespace rt
