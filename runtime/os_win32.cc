// The operating-system layer for Windows, os.h's calls as os::win32, straight on the Win32
// API. Error codes are the system's own (GetLastError), which is the numbering the failure
// report uses, so they pass through unchanged. Standard output is written with WriteFile,
// never through the C runtime, so no text mode can turn LF into CR LF behind our back.
#include <windows.h>

#include "runtime/base_name.h"
#include "runtime/os_native.h"

namespace os {
namespace win32 {
namespace {

// The program's path may be as long as Windows allows, far past MAX_PATH; its last part,
// the name a report shows, is one file name.
constexpr DWORD kLongestPath = 32768;
char program_name[MAX_PATH + 1] = "?";

// One call's worth at most: ReadFile and WriteFile take a DWORD count. Larger requests are
// looped over by the callers.
constexpr std::size_t kMaxChunk = 1u << 30;

HANDLE ToHandle(File file) { return reinterpret_cast<HANDLE>(file); }
File FromHandle(HANDLE handle) { return reinterpret_cast<File>(handle); }

int LastError() {
  DWORD e = GetLastError();
  // A failed call that leaves no code is still a failure.
  return e == 0 ? rt::kErrIoDevice : static_cast<int>(e);
}

int Open(const char* name, DWORD access, DWORD share, DWORD disposition, File* file) {
  HANDLE h = CreateFileA(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  *file = FromHandle(h);
  return rt::kOk;
}

}  // namespace
}  // namespace win32

void win32::Start() {
  // No error boxes: a failure is reported on the console and nowhere else.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The wide call is the one that gives paths past MAX_PATH whole; the name is then shown in
  // the ANSI code page, as the narrow call would have given it.
  static wchar_t wide_path[kLongestPath];
  static char path[kLongestPath * 2];
  DWORD n = GetModuleFileNameW(nullptr, wide_path, kLongestPath);
  if (n > 0 && n < kLongestPath &&
      WideCharToMultiByte(CP_ACP, 0, wide_path, -1, path, static_cast<int>(sizeof(path)), nullptr,
                          nullptr) > 0) {
    CopyBaseName(path, "\\/:", program_name, sizeof(program_name));
  }
}

int win32::OpenForReading(const char* name, File* file) {
  // Others may read the test file meanwhile, but nobody may change it under the reader.
  return Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, file);
}

int win32::CreateForWriting(const char* name, File* file) {
  // Nobody else writes the file while it is being written; readers are welcome.
  return Open(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, file);
}

int win32::Read(File file, void* buffer, std::size_t size, std::size_t* got) {
  if (size > kMaxChunk) size = kMaxChunk;
  DWORD n = 0;
  if (!ReadFile(ToHandle(file), buffer, static_cast<DWORD>(size), &n, nullptr)) {
    *got = 0;
    // A pipe whose writer has gone ends like a file.
    if (GetLastError() == ERROR_BROKEN_PIPE) return rt::kOk;
    return LastError();
  }
  *got = n;
  return rt::kOk;
}

int win32::Write(File file, const void* buffer, std::size_t size) {
  const char* p = static_cast<const char*>(buffer);
  while (size > 0) {
    std::size_t chunk = size < kMaxChunk ? size : kMaxChunk;
    DWORD n = 0;
    if (!WriteFile(ToHandle(file), p, static_cast<DWORD>(chunk), &n, nullptr)) {
      return LastError();
    }
    if (n == 0) return rt::kErrIoDevice;  // no progress and no reason: do not spin
    p += n;
    size -= n;
  }
  return rt::kOk;
}

int win32::Truncate(File file, std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(MAXLONGLONG)) return rt::kErrInvalidParameter;
  // The end of a file is wherever its pointer stands when SetEndOfFile is called.
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(ToHandle(file), at, nullptr, FILE_BEGIN) || !SetEndOfFile(ToHandle(file))) {
    return LastError();
  }
  return rt::kOk;
}

int win32::Close(File file) { return CloseHandle(ToHandle(file)) ? rt::kOk : LastError(); }

File win32::StandardOutput() {
  HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  // A process started without standard output has none; writes to it then fail with
  // "invalid handle" like writes to any closed handle.
  return h == nullptr ? kNoFile : FromHandle(h);
}

bool win32::IsTerminal(File file) {
  // Only a console has a console mode; NUL and other character devices do not.
  DWORD mode;
  return GetConsoleMode(ToHandle(file), &mode) != 0;
}

void win32::PreferLargePages(void* storage, std::size_t size) {
  // Large pages need a privilege that ordinary processes lack; ordinary pages work the same.
  (void)storage;
  (void)size;
}

void win32::ReserveSpace(File file, std::uint64_t size) {
  if (size > static_cast<std::uint64_t>(MAXLONGLONG)) return;
  // An allocation size leaves the end of the file where it is, as long as it is no less.
  FILE_ALLOCATION_INFO info;
  info.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
  (void)SetFileInformationByHandle(ToHandle(file), FileAllocationInfo, &info, sizeof(info));
}

const char* win32::ProgramName() { return program_name; }

std::uint32_t win32::CodeOffset(const void* address) {
  const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - base);
}

void win32::Exit(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace os
