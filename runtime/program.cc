#include "runtime/program.h"

#include "runtime/console.h"
#include "runtime/failure.h"
#include "runtime/os.h"

namespace rt {

void Start() {
  os::Start();
  Console().Attach(os::StandardOutput());
}

void Finish() {
  Console().Flush();
  IoTest();
  os::Exit(0);
}

}  // namespace rt
