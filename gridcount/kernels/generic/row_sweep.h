// The row sweep: one anchor row at a time, Pattern row by Pattern row, written once over an
// op struct `V` (gridcount/kernels/ops.h) that supplies what ops::RowSweepOps checks.
// A generic file (gridcount/kernels/ops.h), included after <cstddef>, <cstdint>,
// gridcount/grid.h, gridcount/kernels/kernel.h and ops.h.

constexpr int kWordBits = 64;
constexpr int kMaxAliveWords = (kImageSide + kWordBits - 1) / kWordBits;

template <class V>
constexpr int kMaxChunks = (kPatternSide + V::kLanes - 1) / V::kLanes;

// Chunks at 0, L, 2L, ..., and the last at w1 - L, overlapping its predecessor: no chunk
// needs a mask and none reads past the Pattern row.
template <class V, int kChunks>
struct Chunks {
  explicit Chunks(std::int32_t w1) {
    for (int k = 0; k < kChunks - 1; ++k) at[k] = static_cast<std::size_t>(k * V::kLanes);
    at[kChunks - 1] = static_cast<std::size_t>(w1 - V::kLanes);
  }
  std::size_t at[kChunks];
};

// For Patterns at least one vector wide. Pattern row by Pattern row, every anchor still
// matching compares that row, chunk by chunk, and leaves the set at its first mismatching
// row. The row's chunks stay in registers for the whole sweep, so the only loads are the
// Image's, and the Image row is read front to back.
// Bit t of alive[w] stands for anchor column 64 w + t + 1.
template <class V, int kChunks>
std::int32_t CountRowSweep(const Grids& grids, const CaseShape& shape, std::int32_t r) {
  const Chunks<V, kChunks> chunks(shape.w1);
  const std::int32_t anchors = shape.w2 - shape.w1 + 1;
  const int words = (anchors + kWordBits - 1) / kWordBits;
  std::uint64_t alive[kMaxAliveWords];
  for (int w = 0; w < words; ++w) alive[w] = ~std::uint64_t{0};
  if (anchors % kWordBits != 0) alive[words - 1] = (std::uint64_t{1} << (anchors % kWordBits)) - 1;

  const std::uint8_t* pattern_row = grids.pattern;
  const std::uint8_t* image_row = grids.image + static_cast<std::size_t>(r - 1) * kImageSide;
  for (std::int32_t i = 0; i < shape.h1;
       ++i, pattern_row += kPatternSide, image_row += kImageSide) {
    typename V::Vec pattern_chunk[kChunks];
#pragma GCC unroll 16
    for (int k = 0; k < kChunks; ++k) pattern_chunk[k] = V::Load(pattern_row + chunks.at[k]);
    std::uint64_t any_alive = 0;
    for (int w = 0; w < words; ++w) {
      std::uint64_t still = alive[w];
      const std::uint8_t* word_cells = image_row + w * kWordBits;
      for (std::uint64_t pending = still; pending != 0; pending &= pending - 1) {
        const auto t = static_cast<unsigned>(__builtin_ctzll(pending));
        const std::uint8_t* cells = word_cells + t;
        typename V::Vec eq = V::Equal(pattern_chunk[0], V::Load(cells + chunks.at[0]));
#pragma GCC unroll 16
        for (int k = 1; k < kChunks; ++k) {
          eq = V::And(eq, V::Equal(pattern_chunk[k], V::Load(cells + chunks.at[k])));
        }
        // Without a branch: where the anchors fail is data, not a pattern to predict.
        const auto mismatch = static_cast<std::uint64_t>(!V::AllLanes(eq));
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

// For Patterns narrower than a vector (and any wider, for SweepNarrowRows): one lane per
// anchor, a broadcast Pattern cell against the Image cells under it. Lane t of `alive` stands
// for anchor c + t. Loads may run up to kLanes - 1 cells past w2 (into the next row or the
// slack); only the lanes of anchors past the row's last read those cells, and they start dead.
template <class V>
std::int32_t CountRowNarrow(const Grids& grids, const CaseShape& shape, std::int32_t r) {
  const std::int32_t anchors = shape.w2 - shape.w1 + 1;
  const std::uint8_t* image_top = grids.image + static_cast<std::size_t>(r - 1) * kImageSide;
  std::int32_t count = 0;
  for (std::int32_t c = 0; c < anchors; c += V::kLanes) {
    const std::int32_t left = anchors - c;
    typename V::Vec alive = V::FirstLanes(left < V::kLanes ? left : V::kLanes);
    const std::uint8_t* pattern_row = grids.pattern;
    const std::uint8_t* image_row = image_top + c;
    for (std::int32_t i = 0; i < shape.h1; ++i) {
      for (std::int32_t j = 0; j < shape.w1; ++j) {
        alive = V::And(alive, V::Equal(V::Broadcast(pattern_row[j]), V::Load(image_row + j)));
      }
      if (V::NoLane(alive)) break;
      pattern_row += kPatternSide;
      image_row += kImageSide;
    }
    count += V::CountLanes(alive);
  }
  return count;
}

template <class V, int kChunks>
std::int32_t CountRowWide(const Grids& grids, const CaseShape& shape, std::int32_t r) {
  if constexpr (kChunks < kMaxChunks<V>) {
    if (shape.w1 > kChunks * V::kLanes) return CountRowWide<V, kChunks + 1>(grids, shape, r);
  }
  return CountRowSweep<V, kChunks>(grids, shape, r);
}

template <class V>
std::int32_t SweepRow(const Grids& grids, const CaseShape& shape, std::int32_t r) {
  if (shape.w1 < V::kLanes) return CountRowNarrow<V>(grids, shape, r);
  return CountRowWide<V, 1>(grids, shape, r);
}

// The row sweep's AnchorRowCounter for V (gridcount/kernels/kernel.h); it uses no prepared.
template <class V>
std::int32_t SweepRows(const Grids& grids, const CaseShape& shape, AnchorRows rows, PreparedCase&) {
  static_assert(ops::RowSweepOps<V>());
  std::int32_t count = 0;
  for (std::int32_t r = rows.first; r <= rows.last; ++r) count += SweepRow<V>(grids, shape, r);
  return count;
}

// The row sweep's AnchorRowCounter for a V whose list gives it only Patterns narrower than a
// vector, a blocked kernel of the same needs before it taking every wider one: a lane per
// anchor at any width, so that no copy is compiled for the chunked sweeps that no run reaches.
// A wider Pattern (as the tests give every kernel) is still counted right.
template <class V>
std::int32_t SweepNarrowRows(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                             PreparedCase&) {
  static_assert(ops::RowSweepOps<V>());
  std::int32_t count = 0;
  for (std::int32_t r = rows.first; r <= rows.last; ++r) {
    count += CountRowNarrow<V>(grids, shape, r);
  }
  return count;
}
