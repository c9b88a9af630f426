// The last component of a path, for the program name that a failure report shows. Shared by
// the OS layers, which differ only in what separates path components.
#ifndef RUNTIME_BASE_NAME_H_
#define RUNTIME_BASE_NAME_H_

#include <cstddef>
#include <cstring>

namespace os {

// Copies what follows the last of `separators` in `path` into `out`, cut to fit with its NUL.
// Leaves `out` as it was when that part is empty.
// REQUIRES: capacity >= 1.
inline void CopyBaseName(const char* path, const char* separators, char* out,
                         std::size_t capacity) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (std::strchr(separators, *p) != nullptr) base = p + 1;
  }
  std::size_t n = std::strlen(base);
  if (n == 0) return;
  if (n >= capacity) n = capacity - 1;
  std::memcpy(out, base, n);
  out[n] = '\0';
}

}  // namespace os

#endif  // RUNTIME_BASE_NAME_H_
