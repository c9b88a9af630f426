#include "runtime/console.h"

#include "runtime/os.h"
#include "runtime/pending_error.h"

namespace rt {
namespace {

constexpr std::size_t kConsoleBuffer = 16 * 1024;
char console_buffer[kConsoleBuffer];
TextWriter console(console_buffer, sizeof(console_buffer));

}  // namespace

void Start() {
  os::Start();
  console.Attach(os::StandardOutput());
}

void Finish() {
  console.Flush();
  IoTest();
  os::Exit(0);
}

TextWriter& Console() { return console; }

}  // namespace rt
