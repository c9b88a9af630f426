// The bit counters' choice between counting a case's anchor rows by bits and handing them to
// the same folder's byte engine, by what a sample of them cost. Like the probe policy it
// decides only which engine counts, never a count: both count every anchor by its own cells.
#ifndef GRIDCOUNT_KERNELS_BITS_POLICY_H_
#define GRIDCOUNT_KERNELS_BITS_POLICY_H_

#include <cstddef>
#include <cstdint>

#include "gridcount/grid.h"

namespace gridcount {

// Bits pay where many anchors live through many cells: each Image cell's equality with a
// Pattern value is made once, as a bit row, and then serves every anchor over it with one AND
// for 64 anchors per word. They lose where making the rows costs more than the byte engine's
// compares: small cases, Patterns of many values, anchors that die at their first cells. So
// small cases and cases whose bit rows do not fit the storage go to bytes at once; the others
// count kSampleRows anchor rows by bits, weighing the ANDs and the rows made against what the
// byte engine would have compared, and count on with the cheaper; every kResampleRows rows
// they sample again, since an Image may change further down. The constants and their
// measurements: bench/README.md.
class BitsPolicy {
 public:
  enum Engine : std::uint8_t { kBytes, kBits };
  // Where the choice is measured, or fixed (the tests and the kernel benchmark count a case
  // all by bits, or all by bytes, with the same kernel).
  enum Mode : std::uint8_t { kMeasured, kAlwaysBits, kAlwaysBytes };

  // Cases whose every compare the byte engine makes in fewer vector compares than this go to
  // it at once: making the rows and sampling would cost more than the whole count.
  static constexpr std::int64_t kMinByteWork = std::int64_t{1} << 16;
  static constexpr std::int32_t kSampleRows = 5;
  // A sample whose anchors are all decided (by foreign cells) tells nothing: it goes on, up to
  // a kSampleShare-th of the case's anchor rows.
  static constexpr std::int32_t kSampleShare = 20;
  // Bits win where bits_units * kBitsWeight < bytes_units * 8: a bit AND is weighed as 10/8
  // of a byte compare, for the bits' overheads the units leave out; ties go to bytes.
  static constexpr std::int64_t kBitsWeight = 10;
  static constexpr std::int32_t kResampleRows = 320;

  // What to count the rows from a given row on with.
  struct Step {
    Engine engine;
    bool sample;        // count them by bits and report what they cost (Sampled)
    std::int32_t last;  // the step's last anchor row
  };

  explicit BitsPolicy(Mode mode = kMeasured);

  // Whether a case of `shape`, whose byte engine compares `byte_lanes` cells a vector, goes
  // to bytes whatever its bit rows would take: then nothing of the bits need be looked at
  // (StartCase with any ring_bytes sends it to bytes). REQUIRES as StartCase's.
  bool BytesWhateverTheRows(const CaseShape& shape, std::int32_t byte_lanes) const;

  // A new case of `shape`, whose byte engine compares `byte_lanes` cells a vector and whose
  // bit rows take `ring_bytes` of the `ring_capacity` bytes there are for them.
  // REQUIRES: 1 <= w1 <= w2, 1 <= h1 <= h2; 1 <= byte_lanes.
  void StartCase(const CaseShape& shape, std::int32_t byte_lanes, std::size_t ring_bytes,
                 std::size_t ring_capacity);

  // Whether the case may be counted by bits at all (false: every step is bytes, and nothing
  // of the bits need be set up).
  bool MayUseBits() const;

  // The engine for anchor rows `first` .. at most `last`, the case's rows coming in increasing
  // order. REQUIRES: StartCase; first <= last.
  Step Next(std::int32_t first, std::int32_t last);

  // What a sampled step's rows cost: bit ANDs and rows made, in vector operations, against the
  // byte engine's vector compares estimated on the same anchors.
  void Sampled(const Step& step, std::int64_t bits_units, std::int64_t bytes_units);

  // The case's anchor rows given to bits so far, samples included (for the benchmarks' account
  // of where the choice sends a file's rows).
  std::int32_t RowsByBits() const;

 private:
  Mode mode_;
  bool may_use_bits_;
  Engine engine_;
  std::int32_t anchor_rows_;
  std::int32_t next_sample_;   // the first row of the next sample
  std::int32_t sample_first_;  // of the sample under way
  std::int64_t bits_units_, bytes_units_;
  std::int32_t rows_by_bits_;
};

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_BITS_POLICY_H_
