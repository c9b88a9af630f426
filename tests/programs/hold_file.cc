// A program for the Windows checks: opens the named file, says "held" on standard output,
// and keeps it open for the given seconds. By default it reads and shares only reading;
// with "write" it writes and shares both reading and writing, as a writer that lets others
// in would.
//   hold_file NAME SECONDS [write]
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const bool write = argc == 4 && std::strcmp(argv[3], "write") == 0;
  if (argc == 4 && !write) return 2;
  HANDLE h = write ? CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                   : CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held\r\n", 6, &written, nullptr);
  Sleep(static_cast<DWORD>(std::atoi(argv[2])) * 1000);
  CloseHandle(h);
  return 0;
}
