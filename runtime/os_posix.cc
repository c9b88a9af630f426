// The operating-system layer for POSIX systems: os.h's calls as os::posix.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/os_native.h"
#if defined(GRIDTOOLS_HAVE_GETPROGNAME)
#include <stdlib.h>
#endif
#if !defined(GRIDTOOLS_HAVE_EHDR_START) && defined(GRIDTOOLS_HAVE_DLADDR)
#include <dlfcn.h>
#endif

#include <climits>
#include <cstring>
#include <limits>

#include "runtime/base_name.h"

// Where the program's image starts. The build finds out which way this system offers.
#if defined(GRIDTOOLS_HAVE_EHDR_START)
// Placed by the ELF linkers (GNU ld, gold, lld) at the image's first byte; known at link
// time, so it holds in static programs too, which have no loader to ask.
extern "C" const char __ehdr_start[] __attribute__((visibility("hidden")));
#elif !defined(GRIDTOOLS_HAVE_DLADDR)
#error "no way to find the program image's start: neither __ehdr_start nor dladdr"
#endif

namespace os {
namespace posix {
namespace {

char program_name[256] = "?";

// The name the program was started by, as the C library keeps it from argv[0] (a link's
// name when started through one), or nullptr.
const char* StartedName() {
#if defined(GRIDTOOLS_HAVE_GETPROGNAME)
  return getprogname();
#elif defined(GRIDTOOLS_HAVE_PROGRAM_INVOCATION_NAME)
  return program_invocation_name;
#else
  return nullptr;
#endif
}

// The error code in the runtime's numbering for an errno value.
int FromErrno(int e) {
  switch (e) {
    case ENOENT:
      return rt::kErrFileNotFound;
    case ENOTDIR:
      return rt::kErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return rt::kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return rt::kErrAccessDenied;
    case EBADF:
      return rt::kErrInvalidHandle;
    case ENOMEM:
      return rt::kErrNotEnoughMemory;
    case EROFS:
      return rt::kErrWriteProtect;
    case ETXTBSY:
    case EBUSY:
      return rt::kErrSharingViolation;
    case EINVAL:
      return rt::kErrInvalidParameter;
    case EPIPE:
      return rt::kErrBrokenPipe;
    case ENOSPC:
    case EDQUOT:
      return rt::kErrDiskFull;
    case ENAMETOOLONG:
      return rt::kErrFilenameTooLong;
    case EFBIG:
      return rt::kErrFileTooLarge;
    case EIO:
      return rt::kErrIoDevice;
    default:
      return rt::kErrOtherBase | e;
  }
}

// One system call's worth at most; larger requests are looped over by the callers.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace
}  // namespace posix

void posix::Start() {
  // A descriptor 0, 1 or 2 left closed by the parent would be given to the first file the
  // program opens, and the console's text would go into that file. Each is taken by
  // /dev/null instead, for reading only, so that writes to a closed standard output fail.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDONLY) < 0) break;
  }
  // A reader that goes away must show up as a failed write, not kill the process.
  signal(SIGPIPE, SIG_IGN);
  // /proc names the file itself, whatever link it was started through; without /proc (not
  // mounted, or a system that has none) the name it was started by is the next best.
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n > 0) {
    path[n] = '\0';
    CopyBaseName(path, "/", program_name, sizeof(program_name));
  } else if (const char* started = StartedName(); started != nullptr) {
    CopyBaseName(started, "/", program_name, sizeof(program_name));
  }
}

int posix::OpenForReading(const char* name, File* file) {
  int fd;
  do {
    fd = open(name, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FromErrno(errno);
  // A folder opens for reading here but holds no text; it is refused as on other systems.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return rt::kErrAccessDenied;
  }
  *file = fd;
  return rt::kOk;
}

int posix::CreateForWriting(const char* name, File* file) {
  int fd;
  do {
    fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FromErrno(errno);
  *file = fd;
  return rt::kOk;
}

int posix::Read(File file, void* buffer, std::size_t size, std::size_t* got) {
  if (size > kMaxChunk) size = kMaxChunk;
  for (;;) {
    ssize_t n = read(static_cast<int>(file), buffer, size);
    if (n >= 0) {
      *got = static_cast<std::size_t>(n);
      return rt::kOk;
    }
    if (errno != EINTR) {
      *got = 0;
      return FromErrno(errno);
    }
  }
}

int posix::Write(File file, const void* buffer, std::size_t size) {
  const char* p = static_cast<const char*>(buffer);
  while (size > 0) {
    std::size_t chunk = size < kMaxChunk ? size : kMaxChunk;
    ssize_t n = write(static_cast<int>(file), p, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (n == 0) return rt::kErrIoDevice;  // no progress and no reason: do not spin
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return rt::kOk;
}

int posix::Truncate(File file, std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return rt::kErrInvalidParameter;
  }
  while (ftruncate(static_cast<int>(file), static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) return FromErrno(errno);
  }
  return rt::kOk;
}

int posix::Close(File file) {
  // The descriptor is gone even when close reports EINTR, so it is never retried.
  if (close(static_cast<int>(file)) != 0 && errno != EINTR) return FromErrno(errno);
  return rt::kOk;
}

File posix::StandardOutput() { return STDOUT_FILENO; }

bool posix::IsTerminal(File file) { return isatty(static_cast<int>(file)) == 1; }

void posix::PreferLargePages(void* storage, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Rounded up to whole large pages: the advice is only a hint, also for what follows.
  std::size_t whole = (size + kLargePage - 1) / kLargePage * kLargePage;
  (void)madvise(storage, whole, MADV_HUGEPAGE);
#else
  (void)storage;
  (void)size;
#endif
}

void posix::ReserveSpace(File file, std::uint64_t size) {
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
  // Blocks set aside past the length, which the writes then fill. Where the file replaced
  // an older one, a file system that allocates late (ext4) would otherwise allocate them
  // all, and start writing them out, in the close.
  if (size == 0 || size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return;
  (void)fallocate(static_cast<int>(file), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
#else
  // Elsewhere the portable call would write zeros where the system cannot reserve.
  (void)file;
  (void)size;
#endif
}

const char* posix::ProgramName() { return program_name; }

std::uint32_t posix::CodeOffset(const void* address) {
#if defined(GRIDTOOLS_HAVE_EHDR_START)
  std::uintptr_t base = reinterpret_cast<std::uintptr_t>(__ehdr_start);
#else
  // The loader records where it put the image that holds `address`. Should it not know the
  // address, the place is at least the same for every run without address randomization.
  Dl_info info;
  std::uintptr_t base = 0;
  if (dladdr(address, &info) != 0) base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
#endif
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - base);
}

void posix::Exit(int status) { _exit(status); }

}  // namespace os
