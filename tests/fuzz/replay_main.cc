// Replays files through the fuzz target without libFuzzer: every file named, and every file
// in each folder named, runs as one input. A failing input aborts with its name on stderr.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int ReplayFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string input = bytes.str();
  std::fprintf(stderr, "%s\n", path.c_str());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  return 1;
}

int Replay(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "missing: %s\n", path.c_str());
    return -1;
  }
  if (!S_ISDIR(st.st_mode)) return ReplayFile(path);
  int count = 0;
  DIR* dir = opendir(path.c_str());
  for (dirent* e; dir && (e = readdir(dir)) != nullptr;) {
    if (e->d_name[0] != '.') count += ReplayFile(path + "/" + e->d_name);
  }
  if (dir) closedir(dir);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    int n = Replay(argv[i]);
    if (n < 0) return 1;
    count += n;
  }
  std::printf("%d inputs replayed\n", count);
  return count > 0 ? 0 : 1;
}
