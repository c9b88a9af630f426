// What a program is asked on its command line. Help and the version are answered on the
// console without touching a file; every other argument is ignored, so that a bare call (and
// any script that passes something stray) still does the program's job.
#ifndef RUNTIME_COMMAND_LINE_H_
#define RUNTIME_COMMAND_LINE_H_

namespace rt {

enum class Request { kRun, kHelp, kVersion };

// The first of "--help", "-h" and "--version" among the arguments decides; "--" ends the
// options. REQUIRES: argv[1 .. argc - 1] are strings (argv[0], the program's name, is not
// looked at).
Request ReadRequest(int argc, const char* const* argv);

// The project's version, as the build names it ("1.0.0").
const char* Version();

// Writes the answer to `request` on the console: `usage` for help (lines separated by LF, each
// written as a console line), "<program> <version>" for the version. Then ends the run as a
// complete one. REQUIRES: request is kHelp or kVersion.
[[noreturn]] void Answer(Request request, const char* program, const char* usage);

}  // namespace rt

#endif  // RUNTIME_COMMAND_LINE_H_
