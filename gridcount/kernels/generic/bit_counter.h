// The bit counter: one bit per anchor, written over op structs (gridcount/kernels/ops.h,
// ops::BitOps).
//
// A generic file (gridcount/kernels/ops.h), included after <cstddef>, <cstdint>,
// <type_traits>, gridcount/kernels/bit_rows.h, bits_policy.h, foreign.h, kernel.h and ops.h,
// inside the instruction set's namespaces, so that everything here is that set's own copy.
//
// For each distinct Pattern value v and Image row y, the bit row E_v[y] marks the cells equal
// to v, stored in 8 copies shifted by 0..7 bits, so that the bits of Image columns c + j under
// the anchors c of a vector are one unaligned load: copy j % 8 at byte j / 8. The live anchors
// of an anchor row (a bit each, after the foreign-cell rule) are never shifted: each Pattern
// cell (i, j) is one AND of a vector of them with E_{P(i,j)}[r + i] loaded so. An anchor
// counts only after its bit has met the equality bit of every cell of its window, or a byte
// compare of the cells left; it fails at a foreign cell of its window, at a zero AND or at a
// differing byte.
//
// Blocks: R anchor rows by N vectors of anchors, the vectors placed at words that hold a live
// anchor in one of the R rows. Stage t takes Image row r + t for each anchor row a under it
// (Pattern row t - a). Where the Pattern holds one value every row of the block ANDs the same
// loaded vector, so one load serves R rows; with more values R is 1. A zero test after 4, 8,
// 16 and then every 32 columns (every 64 with one value) ends a block whose anchors all died;
// a block with few live anchors finishes them one by one with byte compares. Bit rows are made
// per (Image row, value) at the first stage that reads them, into the ring of BitRows, so a
// block that dies at its first Pattern row makes one Image row's.
//
// Which anchor rows go to bits and which to the folder's byte engine is the bits policy's
// choice (gridcount/kernels/bits_policy.h); this carries it out and measures its samples.

template <class T>
T Least(T a, T b) {
  return a < b ? a : b;
}

// The case as a block sees it.
struct BitCase {
  const Grids* grids;
  BitRows* bits;
  std::int32_t w1, h1, w2;
  std::int32_t anchors;  // anchor columns in a row
  std::int32_t words;    // words of anchors in a row
  std::int32_t chunk;    // columns before a block's first zero test
  std::int32_t chunk_max;
  bool sampling;
  std::int64_t bits_units, bytes_units;  // what a sample cost, and what bytes would have
  // The byte engine compares the anchors that foreign cells decide too (the scalar reference,
  // where the counter finds the foreign cells itself): each costs it one compare at least.
  bool bytes_compare_decided;
};

// Value d's bits of Image row y (from 0) into `slot`: 8 copies, copy s holding bit 8 b + t at
// E[8 b + t + s].
template <class V>
__attribute__((noinline)) void MakeBitRow(BitCase& c, std::int32_t y, int d, std::uint8_t* slot) {
  BitRows& b = *c.bits;
  const std::uint8_t* row = c.grids->image + static_cast<std::ptrdiff_t>(y) * kImageSide;
  const std::int32_t image_words = (c.w2 + 63) / 64;
  const std::int32_t row_words = b.row_bytes / 8;
  const std::uint8_t v = b.values[d];
  for (std::int32_t x = 0; x < image_words; ++x) b.equal[x] = V::EqualMask64(row + 64 * x, v);
  for (std::int32_t x = image_words; x <= row_words + V::kWords; ++x) b.equal[x] = 0;
  std::uint8_t* copies = slot + static_cast<std::ptrdiff_t>(d) * 8 * b.row_bytes;
  for (int s = 0; s < 8; ++s) {
    std::uint8_t* out = copies + s * b.row_bytes;
    for (std::int32_t x = 0; x < row_words; x += V::kWords)
      V::StoreShifted(out + 8 * x, b.equal + x, s);
  }
  if (c.sampling) c.bits_units += b.make_units;
}

template <class V>
std::uint8_t* SlotOf(const BitCase& c, std::int32_t y) {
  return c.bits->ring + static_cast<std::size_t>(y % c.bits->slots) * c.bits->slot_bytes;
}

// Makes value d's bits of Image row y unless its slot holds them.
template <class V>
void EnsureBitRow(BitCase& c, std::int32_t y, int d) {
  std::int32_t& made = c.bits->made[(y % c.bits->slots) * c.bits->value_count + d];
  if (made != y + 1) {
    MakeBitRow<V>(c, y, d, SlotOf<V>(c, y));
    made = y + 1;
  }
}

// Whether anchor (r, col), from 0, matches Pattern rows from .. h1 - 1, by byte compares.
template <class V>
bool BytesMatch(const BitCase& c, std::int32_t r, std::int32_t col, std::int32_t from) {
  for (std::int32_t i = from; i < c.h1; ++i) {
    const std::uint8_t* p = c.grids->pattern + static_cast<std::ptrdiff_t>(i) * kPatternSide;
    const std::uint8_t* q = c.grids->image + static_cast<std::ptrdiff_t>(r + i) * kImageSide + col;
    for (std::int32_t j = 0; j < c.w1; j += V::kFinishBytes) {
      std::uint64_t differ = V::Differ(p + j, q + j);
      if (c.w1 - j < V::kFinishBytes) {
        differ &= (std::uint64_t{1} << (V::kFinishLaneBits * (c.w1 - j))) - 1;
      }
      if (differ != 0) return false;
    }
  }
  return true;
}

// The byte engine's lane groups with a live anchor among a vector's anchors: what it would
// still compare per cell, for a sample's estimate.
template <class V>
std::int64_t LiveGroups(typename V::Vec v, std::int32_t byte_lanes) {
  std::uint64_t w[V::kWords];
  V::StoreWords(w, v);
  std::int64_t n = 0;
  for (int q = 0; q < V::kWords; ++q) {
    if (byte_lanes >= 64) {
      n += w[q] != 0;
    } else if (byte_lanes == 1) {
      n += __builtin_popcountll(w[q]);
    } else {
      const std::uint64_t group = (std::uint64_t{1} << byte_lanes) - 1;
      for (int g = 0; g < 64; g += byte_lanes) n += ((w[q] >> g) & group) != 0;
    }
  }
  return n;
}

// A block's accumulators copied, or stored as words (row a's vector k at
// words + (a * N + k) * V::kWords).
template <class V, int R, int N>
__attribute__((always_inline)) inline void CopyAccumulators(typename V::Vec (&to)[R][N],
                                                            const typename V::Vec (&from)[R][N]) {
#pragma GCC unroll 8
  for (int a = 0; a < R; ++a) {
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) to[a][k] = from[a][k];
  }
}

template <class V, int R, int N>
__attribute__((always_inline)) inline void StoreAccumulators(std::uint64_t* words,
                                                             const typename V::Vec (&acc)[R][N]) {
#pragma GCC unroll 8
  for (int a = 0; a < R; ++a) {
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) V::StoreWords(words + (a * N + k) * V::kWords, acc[a][k]);
  }
}

// Every row of a one-value block ANDs the bits of columns j0 .. j1 - 1 of the slot's row, whose
// copy q is at slot + q * row_bytes: over local copies of the accumulators and the cell
// pointers (as the byte engine's CompareImageRow), so that each accumulator stays in one
// register. Every row ANDs the same bits, so 8 columns' bits are ANDed together first and then
// into each row's anchors: each anchor still meets every cell's bit, in a third of the ANDs.
// Columns 8 m .. 8 m + 7 are the 8 copies at one byte; a run that starts or ends between two
// such groups repeats a column of its own (an AND is idempotent).
template <class V, int R, int N>
__attribute__((always_inline)) inline void AndEveryRow(typename V::Vec (&acc)[R][N],
                                                       const std::uint8_t* slot,
                                                       std::int32_t row_bytes, std::int32_t j0,
                                                       std::int32_t j1,
                                                       const std::int32_t (&byte_at)[N]) {
  using Vec = typename V::Vec;
  Vec sums[R][N];
  CopyAccumulators<V, R, N>(sums, acc);
  const std::uint8_t* cells[N];
#pragma GCC unroll 8
  for (int k = 0; k < N; ++k) cells[k] = slot + byte_at[k];
  for (std::int32_t j = j0; j < j1;) {
    const std::int32_t end = Least(j1, (j | 7) + 1);
    std::int32_t o[8];
    if (end - j == 8) {
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q) o[q] = q * row_bytes + (j >> 3);
    } else {
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q) {
        const std::int32_t col = Least(j + q, end - 1);
        o[q] = (col & 7) * row_bytes + (col >> 3);
      }
    }
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) {
      Vec e = V::Load(cells[k] + o[0]);
#pragma GCC unroll 8
      for (int q = 1; q < 8; ++q) e = V::And(e, V::Load(cells[k] + o[q]));
#pragma GCC unroll 8
      for (int a = 0; a < R; ++a) sums[a][k] = V::And(sums[a][k], e);
    }
    j = end;
  }
  CopyAccumulators<V, R, N>(acc, sums);
}

// The first and last R - 1 stages of a one-value block, under rows a_lo .. a_hi alone: every
// row ANDs, and the others are put back. Out of line, so that the loop of the full stages
// keeps its registers.
template <class V, int R, int N>
__attribute__((noinline)) void AndSomeRows(typename V::Vec (&acc)[R][N], const std::uint8_t* slot,
                                           std::int32_t row_bytes, std::int32_t j0,
                                           std::int32_t j1, const std::int32_t (&byte_at)[N],
                                           int a_lo, int a_hi) {
  using Vec = typename V::Vec;
  Vec kept[R][N];
  CopyAccumulators<V, R, N>(kept, acc);
  AndEveryRow<V, R, N>(acc, slot, row_bytes, j0, j1, byte_at);
#pragma GCC unroll 8
  for (int a = 0; a < R; ++a) {
    if (a >= a_lo && a <= a_hi) continue;
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) acc[a][k] = kept[a][k];
  }
}

// The live anchors of a block's rows from .. to - 1, where it is not in the way of the stages:
// its accumulators stored, and the words counted out of line, one copy per op struct.
__attribute__((noinline)) std::int64_t PopcountWords(const std::uint64_t* w, int n) {
  std::int64_t count = 0;
#pragma GCC unroll 8
  for (int x = 0; x < n; ++x) count += __builtin_popcountll(w[x]);
  return count;
}

template <class V, int R, int N>
std::int64_t LiveAnchors(const typename V::Vec (&acc)[R][N], int from, int to) {
  std::uint64_t w[R * N * V::kWords];
  StoreAccumulators<V, R, N>(w, acc);
  return from < to ? PopcountWords(w + from * N * V::kWords, (to - from) * N * V::kWords) : 0;
}

// The count of a block's live anchors, `words` of them per anchor row a (row a's at
// live + a * words, vector k's words at k * V::kWords, from Image word starts[k]): those of rows
// a < `finished` from their bits, the others by byte compares of their Pattern rows from
// t - a + 1 on (stage t done; t < 0: none). Few anchors reach it: it is one copy per op
// struct, not per block shape.
template <class V>
__attribute__((noinline)) std::int64_t FinishWords(BitCase& c, const std::uint64_t* live,
                                                   std::int32_t words, std::int32_t r, int rows,
                                                   int finished, std::int32_t t,
                                                   const std::int32_t* starts) {
  std::int64_t count = 0;
  const std::int64_t byte_vecs = (c.w1 + V::kFinishBytes - 1) / V::kFinishBytes;
  for (int a = 0; a < rows; ++a) {
    const std::int32_t from = t - a + 1 > 0 ? t - a + 1 : 0;
    for (std::int32_t x = 0; x < words; ++x) {
      const std::uint64_t w = live[a * words + x];
      if (a < finished) {
        count += __builtin_popcountll(w);
        continue;
      }
      const std::int32_t base = 64 * (starts[x / V::kWords] + x % V::kWords);
      for (std::uint64_t left = w; left != 0; left &= left - 1) {
        count += BytesMatch<V>(c, r + a, base + __builtin_ctzll(left), from);
      }
      if (c.sampling) {  // the same finish in both engines
        const std::int64_t finish = __builtin_popcountll(w) * byte_vecs * (c.h1 - from);
        c.bits_units += finish;
        c.bytes_units += finish;
      }
    }
  }
  return count;
}

// FinishWords over a block's accumulators.
template <class V, int R, int N>
std::int64_t FinishByBytes(BitCase& c, const typename V::Vec (&acc)[R][N], std::int32_t r, int rows,
                           int finished, std::int32_t t, const std::int32_t* starts) {
  std::uint64_t live[R * N * V::kWords];
  StoreAccumulators<V, R, N>(live, acc);
  return FinishWords<V>(c, live, N * V::kWords, r, rows, finished, t, starts);
}

// One block: anchor rows r .. r + rows - 1 (from 0), vectors of anchors at words starts[0..N),
// those from `vecs` on empty.
// kOne: the Pattern holds one value, whose bits every row of the block ANDs from one load.
template <class V, int R, int N, bool kOne>
std::int64_t CountBitBlock(BitCase& c, std::int32_t r, int rows, int vecs,
                           const std::int32_t* starts) {
  using Vec = typename V::Vec;
  BitRows& b = *c.bits;
  Vec acc[R][N];
#pragma GCC unroll 8
  for (int a = 0; a < R; ++a) {
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) {
      acc[a][k] = a < rows && k < vecs ? V::LoadWords(b.live[a] + starts[k]) : V::Zero();
    }
  }
  std::int32_t byte_at[N];
#pragma GCC unroll 8
  for (int k = 0; k < N; ++k) byte_at[k] = starts[k] * 8;
  const std::int32_t h1 = c.h1, w1 = c.w1;
  const std::int32_t stages = h1 + rows - 1;
  const std::int64_t byte_vecs = (w1 + V::kFinishBytes - 1) / V::kFinishBytes;
  // Few live anchors: each alone from the start, before any bit row is made.
  // The anchors live in any of the rows' vectors are as many as live anchors at most, so where
  // they are not few the rows' own counts are not needed: one count in place of R * N.
  auto few = [&](int from) {
    const std::int64_t limit = static_cast<std::int64_t>(w1) * (rows - from) * vecs;
    Vec any = V::Zero();
#pragma GCC unroll 8
    for (int a = 0; a < R; ++a) {
      if (a < from || a >= rows) continue;
#pragma GCC unroll 8
      for (int k = 0; k < N; ++k) any = V::Or(any, acc[a][k]);
    }
    if (V::Popcount(any) * byte_vecs * 2 >= limit) return false;
    return LiveAnchors<V, R, N>(acc, from, rows) * byte_vecs * 2 < limit;
  };
  if (few(0)) return FinishByBytes<V, R, N>(c, acc, r, rows, 0, -1, starts);
  std::int64_t groups[R] = {};  // sampling: the byte engine's live lane groups per row
  if (c.sampling) {
#pragma GCC unroll 8
    for (int a = 0; a < R; ++a) {
      groups[a] = 0;
#pragma GCC unroll 8
      for (int k = 0; k < N; ++k) groups[a] += LiveGroups<V>(acc[a][k], b.byte_lanes);
    }
  }
  // The scalar reference compares an anchor up to its first differing cell, not a whole row:
  // its estimate is taken at every zero test, from the first column on.
  const bool per_chunk = c.sampling && b.byte_lanes == 1;
  bool dead = false;
  for (std::int32_t t = 0; t < stages && !dead; ++t) {
    const std::int32_t y = r + t;
    const int a_lo = t - h1 + 1 > 0 ? static_cast<int>(t - h1 + 1) : 0;
    const int a_hi = t < rows - 1 ? static_cast<int>(t) : rows - 1;
    const std::uint8_t* slot = SlotOf<V>(c, y);
    const bool all_started = t >= rows - 1;
    if (kOne) {
      EnsureBitRow<V>(c, y, 0);
    } else {
      const std::uint8_t* values = b.row_values[t];
      for (int q = 0; q < b.row_value_count[t]; ++q) EnsureBitRow<V>(c, y, values[q]);
    }
    std::int32_t gap = per_chunk ? 1 : c.chunk;
    for (std::int32_t j0 = 0, j1; j0 < w1; j0 = j1) {
      j1 = Least(w1, j0 + gap);
      gap = Least(gap * 2, c.chunk_max);
      if (per_chunk) c.bytes_units += LiveAnchors<V, R, N>(acc, a_lo, a_hi + 1) * (j1 - j0);
      if (kOne && (a_lo > 0 || a_hi < R - 1)) {
        AndSomeRows<V, R, N>(acc, slot, b.row_bytes, j0, j1, byte_at, a_lo, a_hi);
      } else if (kOne) {
        // Every row: over local copies of the accumulators and the cell pointers (as the byte
        // engine's CompareImageRow), so that each accumulator stays in one register.
        AndEveryRow<V, R, N>(acc, slot, b.row_bytes, j0, j1, byte_at);
      } else {
        // R is 1: Pattern row t's cells.
        const std::int32_t* offsets = b.offsets + static_cast<std::ptrdiff_t>(t) * w1;
        Vec sums[N];
        const std::uint8_t* cells[N];
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) {
          sums[k] = acc[0][k];
          cells[k] = slot + byte_at[k];
        }
        for (std::int32_t j = j0; j < j1; ++j) {
          const std::int32_t o = offsets[j];
#pragma GCC unroll 8
          for (int k = 0; k < N; ++k) sums[k] = V::And(sums[k], V::Load(cells[k] + o));
        }
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) acc[0][k] = sums[k];
      }
      if (c.sampling) c.bits_units += static_cast<std::int64_t>(j1 - j0) * (kOne ? R : 1) * N;
      if (all_started) {
        Vec any = V::Zero();
#pragma GCC unroll 8
        for (int a = 0; a < R; ++a) {
          if (a < a_lo) continue;
#pragma GCC unroll 8
          for (int k = 0; k < N; ++k) any = V::Or(any, acc[a][k]);
        }
        if (V::IsZero(any)) {
          dead = true;
          break;
        }
      }
    }
    if (c.sampling && !per_chunk) {
      // The byte engine compares a whole Image row before it tests its lanes: its live lane
      // groups at the stage's start, every column.
#pragma GCC unroll 8
      for (int a = 0; a < R; ++a) {
        if (a < a_lo || a > a_hi) continue;
        c.bytes_units += groups[a] * w1;
        groups[a] = 0;
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) groups[a] += LiveGroups<V>(acc[a][k], b.byte_lanes);
      }
    }
    if (dead) break;
    // After stage t, rows a < t - h1 + 2 have met every cell; the rows after them Pattern
    // rows 0 .. t - a. Few live: finish them one by one.
    if (all_started && t + 1 < stages) {
      const int finished = t - h1 + 2 > 0 ? static_cast<int>(t - h1 + 2) : 0;
      if (few(finished)) return FinishByBytes<V, R, N>(c, acc, r, rows, finished, t, starts);
    }
  }
  // A dead block's unfinished rows are all zero; rows that finished before keep their anchors.
  return LiveAnchors<V, R, N>(acc, 0, rows);
}

// CountBitBlock for a block of `vecs` vectors, at most kVecs: a copy for each count up to 3
// (one-value blocks, where a vector more costs R ANDs a cell); beyond, copies for kVecs / 2
// and kVecs vectors alone, a count between taking the next copy up with its vectors past
// `vecs` empty (at word starts[0], no anchor live).
template <class V, int R, int kVecs, bool kOne>
std::int64_t CountBitBlockOf(int vecs, BitCase& c, std::int32_t r, int rows,
                             const std::int32_t* starts) {
  if constexpr (kVecs <= 3) {
    if constexpr (kVecs > 1) {
      if (vecs < kVecs) return CountBitBlockOf<V, R, kVecs - 1, kOne>(vecs, c, r, rows, starts);
    }
    return CountBitBlock<V, R, kVecs, kOne>(c, r, rows, vecs, starts);
  } else {
    constexpr int kMid = kVecs / 2;
    if (vecs == 1) return CountBitBlock<V, R, 1, kOne>(c, r, rows, vecs, starts);
    if (vecs == kVecs) return CountBitBlock<V, R, kVecs, kOne>(c, r, rows, vecs, starts);
    std::int32_t padded[kVecs];
    for (int k = 0; k < kVecs; ++k) padded[k] = k < vecs ? starts[k] : starts[0];
    if (vecs <= kMid) return CountBitBlock<V, R, kMid, kOne>(c, r, rows, vecs, padded);
    return CountBitBlock<V, R, kVecs, kOne>(c, r, rows, vecs, padded);
  }
}

// Anchor rows first .. last (from 0) in blocks of R rows.
template <class V, int R, bool kOne>
std::int64_t CountBitRows(BitCase& c, const PreparedCase& prepared, std::int32_t first,
                          std::int32_t last) {
  constexpr int kVecs = kOne ? V::kOneValueVecs : V::kVecs;
  BitRows& b = *c.bits;
  const std::int32_t words = c.words;
  const std::uint64_t last_word =
      c.anchors % 64 != 0 ? (std::uint64_t{1} << (c.anchors % 64)) - 1 : ~std::uint64_t{0};
  std::int64_t count = 0;
  for (std::int32_t r = first; r <= last; r += R) {
    const int rows = static_cast<int>(Least<std::int32_t>(R, last - r + 1));
    std::uint64_t any[kAnchorWords];
    for (std::int32_t w = 0; w < words; ++w) any[w] = 0;
    for (int a = 0; a < rows; ++a) {
      std::uint64_t* live = b.live[a];
      if (prepared.any_foreign_failed && prepared.foreign_failed.marked[r + a] != 0) {
        const std::uint64_t* failed = prepared.foreign_failed.rows[r + a];
        for (std::int32_t w = 0; w < words; ++w) live[w] = ~failed[w];
      } else {
        for (std::int32_t w = 0; w < words; ++w) live[w] = ~std::uint64_t{0};
      }
      live[words - 1] &= last_word;
      for (std::int32_t w = words; w < words + V::kWords; ++w) live[w] = 0;
      for (std::int32_t w = 0; w < words; ++w) any[w] |= live[w];
      if (c.sampling && c.bytes_compare_decided) {
        std::int64_t alive = 0;
        for (std::int32_t w = 0; w < words; ++w) alive += __builtin_popcountll(live[w]);
        c.bytes_units += c.anchors - alive;
      }
    }
    // Vectors at words with a live anchor in some row, each V::kWords words, not overlapping.
    std::int32_t starts[kAnchorWords];
    int n = 0;
    for (std::int32_t w = 0; w < words;) {
      if (any[w] == 0) {
        ++w;
        continue;
      }
      starts[n++] = w;
      w += V::kWords;
    }
    for (int at = 0; at < n; at += kVecs) {
      count += CountBitBlockOf<V, R, kVecs, kOne>(Least(kVecs, n - at), c, r, rows, starts + at);
    }
  }
  return count;
}

// Sets the case up: its values, the ring's layout for the op struct that counts it, the
// policy's start and, where the choice may go to bits, the cell offsets and each Pattern row's
// values (for several values), and the foreign-cell rule where the kernel's record has no
// marker (the policy may send the whole case to a byte engine that compares every anchor, and
// then no pass over the Image is made for it).
template <class VOne, class VSeveral>
void SetUpBitCase(const Grids& grids, const CaseShape& shape, PreparedCase& prepared,
                  std::int32_t byte_lanes, ForeignRowMarker marker) {
  BitRows& b = prepared.bit_rows;
  b.set_up = true;
  b.byte_lanes = byte_lanes;
  if (b.policy.BytesWhateverTheRows(shape, byte_lanes)) {
    // Small cases (most cases of a file of many): not even the values are looked at.
    b.value_count = 0;
    b.policy.StartCase(shape, byte_lanes, 0, BitRows::kRingBytes);
    return;
  }
  const ValueSet set = PatternValues(grids.pattern, shape.w1, shape.h1);
  int n = 0;
  for (int v = 0; v < kValueCount; ++v) {
    if (((set.bits[v / 64] >> (v % 64)) & 1) != 0) {
      b.index_of[v] = static_cast<std::int16_t>(n);
      b.values[n++] = static_cast<std::uint8_t>(v);
    } else {
      b.index_of[v] = -1;
    }
  }
  const bool one = n == 1;
  const std::int32_t vector_bytes = one ? VOne::kBytes : VSeveral::kBytes;
  const std::int32_t rows = one ? VOne::kOneValueRows : 1;
  const std::int32_t anchors = shape.w2 - shape.w1 + 1;
  const std::int32_t words = (anchors + 63) / 64;
  b.value_count = n;
  b.row_bytes = ((8 * (words - 1) + (shape.w1 - 1) / 8 + vector_bytes + 63) / 64) * 64;
  b.slot_bytes = static_cast<std::size_t>(n) * 8 * static_cast<std::size_t>(b.row_bytes);
  b.slots = Least(shape.h2, shape.h1 + rows - 1);
  // An equality word per 64 cells, then 8 copies of the row's vectors.
  b.make_units = (shape.w2 + 63) / 64 * (64 / vector_bytes > 0 ? 64 / vector_bytes : 1) +
                 8 * (b.row_bytes / vector_bytes);
  b.policy.StartCase(shape, byte_lanes, b.slot_bytes * static_cast<std::size_t>(b.slots),
                     BitRows::kRingBytes);
  if (!b.policy.MayUseBits()) return;
  for (std::int32_t k = 0; k < b.slots * n; ++k) b.made[k] = 0;
  std::uint32_t seen[kValueCount] = {};
  // A one-value block finds its cells from the copies' stride and reads value 0's rows alone.
  for (std::int32_t i = 0; i < (one ? 0 : shape.h1); ++i) {
    const std::uint8_t* p = grids.pattern + static_cast<std::ptrdiff_t>(i) * kPatternSide;
    b.row_value_count[i] = 0;
    for (std::int32_t j = 0; j < shape.w1; ++j) {
      const int d = b.index_of[p[j]];
      b.offsets[i * shape.w1 + j] = (d * 8 + (j & 7)) * b.row_bytes + (j >> 3);
      if (seen[d] != static_cast<std::uint32_t>(i + 1)) {
        seen[d] = static_cast<std::uint32_t>(i + 1);
        b.row_values[i][b.row_value_count[i]++] = static_cast<std::uint8_t>(d);
      }
    }
  }
  if (prepared.kernel->mark_foreign == nullptr) {
    prepared.any_foreign_failed =
        FindForeignFailedAnchors(grids, shape, marker, prepared.foreign_failed);
  }
}

// An AnchorRowCounter (gridcount/kernels/kernel.h) over the op structs VOne (for Patterns of
// one value) and VSeveral: each step of rows the policy gives goes to bits or to `bytes`, the
// folder's byte engine of `byte_lanes` lanes, which counts from the same prepared case. With
// `marker` the counter finds the case's foreign cells itself (for a record without a marker).
template <class VOne, class VSeveral>
std::int32_t CountByBitsOrBytes(const Grids& grids, const CaseShape& shape, AnchorRows rows,
                                PreparedCase& prepared, AnchorRowCounter bytes,
                                std::int32_t byte_lanes, ForeignRowMarker marker) {
  static_assert(ops::BitOps<VOne>() && ops::BitOps<VSeveral>());
  static_assert(VOne::kOneValueRows <= BitRows::kMaxBlockRows);
  BitRows& b = prepared.bit_rows;
  if (!b.set_up) SetUpBitCase<VOne, VSeveral>(grids, shape, prepared, byte_lanes, marker);
  const bool one = b.value_count == 1;
  const std::int32_t anchors = shape.w2 - shape.w1 + 1;
  BitCase c = {&grids,
               &b,
               shape.w1,
               shape.h1,
               shape.w2,
               anchors,
               (anchors + 63) / 64,
               one ? 64 : 4,
               one ? 64 : 32,
               false,
               0,
               0,
               marker != nullptr};
  std::int64_t count = 0;
  for (std::int32_t r = rows.first; r <= rows.last;) {
    const BitsPolicy::Step step = b.policy.Next(r, rows.last);
    if (step.engine == BitsPolicy::kBytes) {
      count += bytes(grids, shape, {r, step.last}, prepared);
    } else {
      c.sampling = step.sample;
      c.bits_units = c.bytes_units = 0;
      count +=
          one ? CountBitRows<VOne, VOne::kOneValueRows, true>(c, prepared, r - 1, step.last - 1)
              : CountBitRows<VSeveral, 1, false>(c, prepared, r - 1, step.last - 1);
      if (step.sample) b.policy.Sampled(step, c.bits_units, c.bytes_units);
    }
    r = step.last + 1;
  }
  return static_cast<std::int32_t>(count);
}
