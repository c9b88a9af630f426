#include "bench/bench_environment.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench_source.h"  // GRIDTOOLS_BENCH_SOURCE, written at every build (source_id.cmake)

namespace gridcount {
namespace {

// The flags of /proc/cpuinfo that the kernels choose by, in the order bench/common.sh
// prints them.
constexpr const char* kSets[] = {"sse2", "popcnt", "bmi1", "bmi2", "avx2", "avx512f", "avx512bw",
                                 "avx512vl", "avx512vbmi", "avx512_vbmi2", "asimd"};

// The value of the first line of /proc/cpuinfo whose name is NAME, or nothing.
std::string CpuInfo(const std::string& name) {
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    auto key = line.substr(0, colon);
    key.erase(key.find_last_not_of(" \t") + 1);
    if (key == name) return colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
  }
  return {};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> BenchEnvironment() {
  std::vector<std::pair<std::string, std::string>> facts;
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  facts.emplace_back("date", date);
  std::string cpu = CpuInfo("model name");
  if (cpu.empty()) cpu = "unknown";
  const std::string family = CpuInfo("cpu family");
  if (!family.empty()) cpu += ", family " + family + " model " + CpuInfo("model");
  facts.emplace_back("cpu", cpu);
  std::string flags = CpuInfo("flags");
  if (flags.empty()) flags = CpuInfo("Features");
  std::istringstream words(flags);
  std::vector<std::string> present;
  for (std::string word; words >> word;) present.push_back(word);
  std::string sets;
  for (const char* set : kSets) {
    for (const auto& word : present) {
      if (word == set) sets += (sets.empty() ? "" : " ") + word;
    }
  }
  facts.emplace_back("sets", sets.empty() ? "none of those the kernels choose by" : sets);
  facts.emplace_back("cores", std::to_string(std::thread::hardware_concurrency()));
  facts.emplace_back("source", GRIDTOOLS_BENCH_SOURCE);
  facts.emplace_back("build", std::string(GRIDTOOLS_BENCH_BUILD_TYPE) + ", " + GRIDTOOLS_BENCH_COMPILER);
  if (std::string(GRIDTOOLS_BENCH_BUILD_TYPE) != "Release") {
    facts.emplace_back("warning", "not a Release build: its figures are not the programs'");
  }
  return facts;
}

void PrintBenchEnvironment() {
  std::printf("== environment\n");
  for (const auto& [name, value] : BenchEnvironment()) {
    std::printf("%s: %s\n", name == "warning" ? "WARNING" : name.c_str(), value.c_str());
  }
  std::printf("==\n");
  std::fflush(stdout);
}

}  // namespace gridcount
