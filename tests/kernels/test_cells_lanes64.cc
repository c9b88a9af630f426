#include "tests/kernels/test_cells_lanes64.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/text_reader.h"
#include "tests/kernels/simde/simde_kernels.h"

namespace gridcount {
namespace {

// The test scanner's own copy of the 64-byte scanner (gridcount/kernels/ops.h).
#include "gridcount/kernels/generic/blank.h"
#include "gridcount/kernels/generic/cell_scan64.h"

// Windows packed, as TakePackedWindows hands them out.
std::int64_t packed_windows = 0;

// Each operation lane by lane, as the instruction the AVX-512 op struct uses defines it: the
// index's low six bits for the permute and seven for the two-vector one, zeros after the
// packed lanes of the compress, and only the masked bytes written by the store.
struct Lanes64 {
  static constexpr int kLanes = kWindow;
  struct Vec {
    std::uint8_t lane[kLanes];
  };
  static bool Bit(std::uint64_t m, int t) { return (m >> t & 1) != 0; }

  static Vec Load(const unsigned char* p) {
    Vec v;
    for (int t = 0; t < kLanes; ++t) v.lane[t] = p[t];
    return v;
  }
  static Vec Broadcast(std::uint8_t b) {
    Vec v;
    for (int t = 0; t < kLanes; ++t) v.lane[t] = b;
    return v;
  }
  static Vec Add(Vec a, Vec b) {
    for (int t = 0; t < kLanes; ++t) a.lane[t] = static_cast<std::uint8_t>(a.lane[t] + b.lane[t]);
    return a;
  }
  static Vec Sub(Vec a, Vec b) {
    for (int t = 0; t < kLanes; ++t) a.lane[t] = static_cast<std::uint8_t>(a.lane[t] - b.lane[t]);
    return a;
  }
  static std::uint64_t AtMost(Vec a, Vec b) {
    std::uint64_t m = 0;
    for (int t = 0; t < kLanes; ++t) m |= std::uint64_t{a.lane[t] <= b.lane[t]} << t;
    return m;
  }
  static std::uint64_t Equal(Vec a, Vec b) {
    std::uint64_t m = 0;
    for (int t = 0; t < kLanes; ++t) m |= std::uint64_t{a.lane[t] == b.lane[t]} << t;
    return m;
  }
  static Vec ZeroUnless(std::uint64_t m, Vec v) {
    for (int t = 0; t < kLanes; ++t) v.lane[t] = Bit(m, t) ? v.lane[t] : 0;
    return v;
  }
  static Vec Permute(Vec index, Vec v) {
    Vec r;
    for (int t = 0; t < kLanes; ++t) r.lane[t] = v.lane[index.lane[t] & (kLanes - 1)];
    return r;
  }
  static Vec Permute2(Vec index, Vec v, Vec before) {
    Vec r;
    for (int t = 0; t < kLanes; ++t) {
      const int i = index.lane[t] & (2 * kLanes - 1);
      r.lane[t] = i < kLanes ? v.lane[i] : before.lane[i - kLanes];
    }
    return r;
  }
  static Vec Compress(std::uint64_t m, Vec v) {
    ++packed_windows;
    Vec r{};
    int to = 0;
    for (int t = 0; t < kLanes; ++t) {
      if (Bit(m, t)) r.lane[to++] = v.lane[t];
    }
    return r;
  }
  static void Store(std::uint8_t* out, std::uint64_t m, Vec v) {
    for (int t = 0; t < kLanes; ++t) {
      if (Bit(m, t)) out[t] = v.lane[t];
    }
  }
};

}  // namespace

std::size_t ScanCellsLanes64(const unsigned char** pos, const unsigned char* end, std::uint8_t* out,
                             std::size_t count) {
  return ScanCells<Lanes64>(pos, end, out, count);
}

std::int64_t TakePackedWindows(const CellReader& reader) {
  if (std::strcmp(reader.name, kLanes64CellReader.name) == 0) {
    const std::int64_t made = packed_windows;
    packed_windows = 0;
    return made;
  }
#ifdef GRIDTOOLS_SIMDE_KERNELS
  if (std::strcmp(reader.name, SimdeAvx512CellReader().name) == 0) {
    return TakeSimdeAvx512PackedWindows();
  }
#endif
  return -1;
}

std::vector<CellReader> CellReadersUnderTest() {
  std::vector<CellReader> readers;
  for (const CellReader* reader : AvailableCellReaders()) readers.push_back(*reader);
  readers.insert(readers.end() - 1, kLanes64CellReader);
#ifdef GRIDTOOLS_SIMDE_KERNELS
  readers.insert(readers.end() - 1, SimdeAvx512CellReader());
#endif
  return readers;
}

}  // namespace gridcount
