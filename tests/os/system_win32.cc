#include "runtime/error_codes.h"
#include "tests/os/system.h"

namespace testutil {

// Windows tells a missing folder from a missing file.
const int kErrMissingFolder = rt::kErrPathNotFound;

// NUL takes every write; Windows has no device that refuses them as a full disk does.
bool HasDevFull() { return false; }

}  // namespace testutil
