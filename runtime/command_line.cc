#include "runtime/command_line.h"

#include <cstring>

#include "runtime/console.h"
#include "runtime/program.h"

#ifndef GRIDTOOLS_VERSION
#error "the build names the version (GRIDTOOLS_VERSION)"
#endif

namespace rt {

Request ReadRequest(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) break;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return Request::kHelp;
    if (std::strcmp(arg, "--version") == 0) return Request::kVersion;
  }
  return Request::kRun;
}

const char* Version() { return GRIDTOOLS_VERSION; }

void Answer(Request request, const char* program, const char* usage) {
  TextWriter& console = Console();
  if (request == Request::kVersion) {
    console.WriteString(program);
    console.WriteChar(' ');
    console.WriteString(Version());
    console.EndLine();
  } else {
    // Console lines end in CR LF like every other line the programs write.
    for (const char* line = usage; *line != '\0';) {
      const char* end = std::strchr(line, '\n');
      if (end == nullptr) end = line + std::strlen(line);
      console.Write(line, static_cast<std::size_t>(end - line));
      console.EndLine();
      line = *end == '\n' ? end + 1 : end;
    }
  }
  Finish();
}

}  // namespace rt
