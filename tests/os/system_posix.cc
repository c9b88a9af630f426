#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "runtime/error_codes.h"
#include "tests/os/system.h"

namespace testutil {

// ENOENT, as for a missing file: POSIX does not tell the two apart.
const int kErrMissingFolder = rt::kErrFileNotFound;

void CloseDescriptorsFrom(int first) {
#if defined(GRIDTOOLS_HAVE_CLOSEFROM)
  closefrom(first);
#else
  // Every open descriptor lies below the limit on open descriptors. Where the system does not
  // say what that limit is, a typical one serves.
  constexpr long kTypicalLimit = 1024;
  long end = sysconf(_SC_OPEN_MAX);
  if (end < 0) end = kTypicalLimit;
  for (long fd = first; fd < end; ++fd) close(static_cast<int>(fd));
#endif
}

bool HasDevFull() {
  int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool full = write(fd, "x", 1) < 0 && errno == ENOSPC;
  close(fd);
  return full;
}

}  // namespace testutil
