#include "tests/system.h"

namespace testutil {

// NUL takes every write; Windows has no device that refuses them as a full disk does.
bool HasDevFull() { return false; }

}  // namespace testutil
