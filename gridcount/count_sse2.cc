// The SSE2 row counter, the AVX2 one's design at 16 lanes. Patterns at least 16 cells wide:
// each anchor's Pattern rows are compared in 16-byte chunks, one Pattern row at a time for
// all anchors still matching. Narrower Patterns: 16 adjacent anchors at once, a broadcast
// Pattern cell against the 16 Image cells under it.
//
// Everything here but the entry point has internal linkage, and no inline function of a
// shared header is called, so that no out-of-line copy compiled with this file's flags can
// stand in for another's.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "gridcount/count_kernels.h"

namespace gridcount {
namespace {

constexpr std::int32_t kLanes = 16;
constexpr std::int32_t kMaxChunks = (kPatternSide + kLanes - 1) / kLanes;
constexpr int kAllLanes = 0xFFFF;
constexpr int kWordBits = 64;
constexpr int kMaxAliveWords = (kImageSide + kWordBits - 1) / kWordBits;

__m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

const std::uint8_t* ImageRowStart(const Grids& grids, std::int32_t r) {
  return grids.image + static_cast<std::size_t>(r - 1) * kImageSide;
}

// Chunks at 0, 16, ..., and the last at w1 - 16, overlapping its predecessor: no chunk needs a
// mask and none reads past the Pattern row.
template <int kChunks>
struct Chunks {
  explicit Chunks(std::int32_t w1) {
    for (int k = 0; k < kChunks - 1; ++k) at[k] = static_cast<std::size_t>(k * kLanes);
    at[kChunks - 1] = static_cast<std::size_t>(w1 - kLanes);
  }
  std::size_t at[kChunks];
};

// Pattern row by Pattern row, every anchor still matching compares that row, chunk by chunk,
// and leaves the set at its first mismatching row. The row's chunks stay in registers for the
// whole sweep, so the only loads are the Image's, and the Image row is read front to back.
// Bit t of alive[w] stands for anchor column 64 w + t + 1.
template <int kChunks>
std::int32_t CountRowSweep(const Grids& grids, const CaseShape& shape, std::int32_t r) {
  const Chunks<kChunks> chunks(shape.w1);
  const std::int32_t anchors = shape.w2 - shape.w1 + 1;
  const int words = (anchors + kWordBits - 1) / kWordBits;
  std::uint64_t alive[kMaxAliveWords];
  for (int w = 0; w < words; ++w) alive[w] = ~std::uint64_t{0};
  if (anchors % kWordBits != 0) alive[words - 1] = (std::uint64_t{1} << (anchors % kWordBits)) - 1;

  const std::uint8_t* pattern_row = grids.pattern;
  const std::uint8_t* image_row = ImageRowStart(grids, r);
  for (std::int32_t i = 0; i < shape.h1;
       ++i, pattern_row += kPatternSide, image_row += kImageSide) {
    __m128i pattern_chunk[kChunks];
#pragma GCC unroll 16
    for (int k = 0; k < kChunks; ++k) pattern_chunk[k] = Load(pattern_row + chunks.at[k]);
    std::uint64_t any_alive = 0;
    for (int w = 0; w < words; ++w) {
      std::uint64_t still = alive[w];
      const std::uint8_t* word_cells = image_row + w * kWordBits;
      for (std::uint64_t pending = still; pending != 0; pending &= pending - 1) {
        const auto t = static_cast<unsigned>(__builtin_ctzll(pending));
        const std::uint8_t* cells = word_cells + t;
        __m128i eq = _mm_cmpeq_epi8(pattern_chunk[0], Load(cells + chunks.at[0]));
#pragma GCC unroll 16
        for (int k = 1; k < kChunks; ++k) {
          eq = _mm_and_si128(eq, _mm_cmpeq_epi8(pattern_chunk[k], Load(cells + chunks.at[k])));
        }
        // Without a branch: where the anchors fail is data, not a pattern to predict.
        const auto mismatch = static_cast<std::uint64_t>(_mm_movemask_epi8(eq) != kAllLanes);
        still &= ~(mismatch << t);
      }
      alive[w] = still;
      any_alive |= still;
    }
    if (any_alive == 0) return 0;
  }
  std::int32_t count = 0;
  for (int w = 0; w < words; ++w) count += __builtin_popcountll(alive[w]);
  return count;
}

// Lane t of `alive` stands for anchor c + t. Loads may run up to 15 cells past w2 (into the
// next row or the slack); only the lanes of anchors past the row's last read those cells,
// and they start dead.
std::int32_t CountRowNarrow(const Grids& grids, const CaseShape& shape, std::int32_t r) {
  const __m128i lane_index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const std::int32_t anchors = shape.w2 - shape.w1 + 1;
  const std::uint8_t* image_top = ImageRowStart(grids, r);
  std::int32_t count = 0;
  for (std::int32_t c = 0; c < anchors; c += kLanes) {
    const std::int32_t left = anchors - c;
    __m128i alive = left >= kLanes
                        ? _mm_set1_epi8(-1)
                        : _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(left)), lane_index);
    const std::uint8_t* pattern_row = grids.pattern;
    const std::uint8_t* image_row = image_top + c;
    for (std::int32_t i = 0; i < shape.h1; ++i) {
      for (std::int32_t j = 0; j < shape.w1; ++j) {
        const __m128i cell = _mm_set1_epi8(static_cast<char>(pattern_row[j]));
        alive = _mm_and_si128(alive, _mm_cmpeq_epi8(cell, Load(image_row + j)));
      }
      if (_mm_movemask_epi8(alive) == 0) break;
      pattern_row += kPatternSide;
      image_row += kImageSide;
    }
    // SSE2 has no popcount: clear the lowest set bit until none is left.
    for (unsigned lanes = static_cast<unsigned>(_mm_movemask_epi8(alive)); lanes != 0;
         lanes &= lanes - 1) {
      ++count;
    }
  }
  return count;
}

}  // namespace

std::int32_t CountRowSse2(const Grids& grids, const CaseShape& shape, std::int32_t r) {
  static_assert(kMaxChunks == 10, "the switch below covers every Pattern width");
  switch ((shape.w1 + kLanes - 1) / kLanes) {
    case 1:
      return shape.w1 < kLanes ? CountRowNarrow(grids, shape, r)
                               : CountRowSweep<1>(grids, shape, r);
    case 2:
      return CountRowSweep<2>(grids, shape, r);
    case 3:
      return CountRowSweep<3>(grids, shape, r);
    case 4:
      return CountRowSweep<4>(grids, shape, r);
    case 5:
      return CountRowSweep<5>(grids, shape, r);
    case 6:
      return CountRowSweep<6>(grids, shape, r);
    case 7:
      return CountRowSweep<7>(grids, shape, r);
    case 8:
      return CountRowSweep<8>(grids, shape, r);
    case 9:
      return CountRowSweep<9>(grids, shape, r);
    default:
      return CountRowSweep<10>(grids, shape, r);
  }
}

}  // namespace gridcount
