// The bit counters' fixed storage: for each distinct Pattern value and Image row, the bits
// "cell == value" in 8 copies, each shifted by one bit more, kept in a ring of Image rows;
// with them the tables a case sets up once and the choice that steers the case. A plain
// struct, owned by the caller beside the prepared case and never allocated during a run.
#ifndef GRIDCOUNT_KERNELS_BIT_ROWS_H_
#define GRIDCOUNT_KERNELS_BIT_ROWS_H_

#include <cstddef>
#include <cstdint>

#include "gridcount/grid.h"
#include "gridcount/kernels/bits_policy.h"
#include "gridcount/kernels/foreign.h"

namespace gridcount {

struct BitRows {
  // The ring's room: 2 MiB holds the rows of every case of the generated file that pays
  // (bench/README.md), and keeps the run's peak resident set under 8 MiB.
  static constexpr std::size_t kRingBytes = std::size_t{2} << 20;
  // A load of a vector may start up to a vector's bytes before a copy's end.
  static constexpr std::size_t kRingSlack = 256;
  // Anchor rows a block counts at once, at most, and so the ring's rows: a block reads the
  // Image rows under h1 + rows - 1 of them.
  static constexpr int kMaxBlockRows = 8;
  static constexpr int kMaxSlots = kPatternSide + kMaxBlockRows - 1;
  // The words of a row of live anchors, with room for a vector's loads past the last.
  static constexpr int kLiveWords = kAnchorWords + 16;

  alignas(64) std::uint8_t ring[kRingBytes + kRingSlack];
  // made[slot * values + d]: the Image row (from 1) whose bits of value d the slot holds, 0
  // for none.
  std::int32_t made[kMaxSlots * kValueCount];
  // Pattern cell (i, j), from 0, as rows * w1 + j: the byte offset of its bits within a slot,
  // copy j % 8, byte j / 8. Set for Patterns of several values only: a one-value block finds
  // its cells from the copies' stride.
  std::int32_t offsets[kPatternSide * kPatternSide];
  // The value indexes each Pattern row holds, row_value_count of them (several values only).
  std::uint8_t row_values[kPatternSide][kValueCount];
  std::int16_t row_value_count[kPatternSide];
  std::uint8_t values[kValueCount];  // value index -> value
  std::int16_t index_of[kValueCount];  // value -> value index
  // A block's anchor rows: bit c of word w set where anchor 64 w + c is still undecided.
  alignas(64) std::uint64_t live[kMaxBlockRows][kLiveWords];
  // A bit row being made, before its 8 copies.
  alignas(64) std::uint64_t equal[kLiveWords + kImageSide / 64];

  // The case as set up: whether it is (PrepareCase clears it), its values, one ring slot's
  // layout.
  bool set_up;
  std::int32_t value_count;
  std::int32_t row_bytes;   // one copy of a bit row, a multiple of 64
  std::size_t slot_bytes;   // an Image row's copies of every value
  std::int32_t slots;       // Image rows in the ring
  std::int64_t make_units;  // what making one bit row costs, in vector operations
  std::int32_t byte_lanes;  // the byte engine's, for the sampled estimate of its compares
  BitsPolicy policy;
};

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_BIT_ROWS_H_
