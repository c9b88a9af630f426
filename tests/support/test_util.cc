// The portable helpers: temporary folders, whole files, expected texts.
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testutil {

ScopedTempDir::ScopedTempDir() {
  previous_ = fs::current_path().string();
  const char* base = std::getenv("TMPDIR");
  const fs::path parent = base && *base ? fs::path(base) : fs::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 rng(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = parent / ("gridtools-test-" + std::to_string(rng() % 1000000000));
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      fs::current_path(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code error;
  fs::current_path(previous_, error);
  if (error) return;
  // Tests may leave read-only files and folders behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(path_, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_symlink()) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
  }
  fs::remove_all(path_, error);
  if (error) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

void RecordFact(const std::string& name, const std::string& value) {
  ::testing::Test::RecordProperty(name, value);
  const char* folder = std::getenv("GRIDTOOLS_TEST_FACTS");
  if (folder == nullptr || *folder == '\0') return;
  fs::create_directories(folder);
  WriteFile((fs::path(folder) / name).string(), value);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

std::string MaskPlace(const std::string& output) {
  constexpr std::size_t kDigits = 8;
  const std::string at = " at ";
  std::string masked;
  std::size_t from = 0;
  for (std::size_t p = output.find(at); p != std::string::npos; p = output.find(at, p + 1)) {
    const std::size_t digits = p + at.size();
    if (output.size() < digits + kDigits + 2 || output.compare(digits + kDigits, 2, ".\n") != 0) {
      continue;
    }
    if (!std::all_of(output.begin() + static_cast<std::ptrdiff_t>(digits),
                     output.begin() + static_cast<std::ptrdiff_t>(digits + kDigits),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); })) {
      continue;
    }
    masked += output.substr(from, digits - from) + "PLACE";
    from = digits + kDigits;
  }
  return masked + output.substr(from);
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string MaskedReport(const std::string& program, const char* exception, const char* message) {
  return "Exception " + std::string(exception) + " in module " + program + " at PLACE.\n" +
         message + "\r\n";
}

std::string Progress(int last) {
  std::string text;
  for (int r = 10; r <= last; r += 10) text += std::to_string(r) + "\r\n";
  return text;
}

}  // namespace testutil
