// An in-memory operating-system layer for harnesses that run a program's code many times in
// one process: files live in a table, standard output is a string with a size budget, and
// Exit throws testutil::ExitCalled instead of ending the process. Linked only into those
// harnesses.
#ifndef TESTS_FUZZ_IN_MEMORY_OS_H_
#define TESTS_FUZZ_IN_MEMORY_OS_H_

#include <cstddef>
#include <string>

namespace os {
namespace memory {

// Starts afresh: the only file is `name` holding `bytes`, nothing is open, and standard
// output is empty. The first write to standard output beyond `console_budget` bytes fails
// as on a full disk, so that a run cannot print without end; later writes (the failure
// report) go through.
void Reset(const std::string& name, const std::string& bytes, std::size_t console_budget);

// The bytes of file `name`, or nullptr if there is none.
const std::string* FileBytes(const std::string& name);
const std::string& ConsoleBytes();

}  // namespace memory
}  // namespace os

#endif  // TESTS_FUZZ_IN_MEMORY_OS_H_
