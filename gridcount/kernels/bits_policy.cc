// Compiled without instruction-set flags, and called by every bit counter: nothing here is
// inline in the header, so no kernel file's flags can reach another's caller.
#include "gridcount/kernels/bits_policy.h"

namespace gridcount {

BitsPolicy::BitsPolicy(Mode mode)
    : mode_(mode),
      may_use_bits_(false),
      engine_(kBytes),
      anchor_rows_(0),
      next_sample_(0),
      sample_first_(0),
      bits_units_(0),
      bytes_units_(0),
      rows_by_bits_(0) {}

bool BitsPolicy::BytesWhateverTheRows(const CaseShape& shape, std::int32_t byte_lanes) const {
  if (mode_ != kMeasured) return mode_ == kAlwaysBytes;
  // Every anchor, every cell: the byte engine's most vector compares.
  const std::int64_t anchor_rows = shape.h2 - shape.h1 + 1;
  const std::int64_t anchors = shape.w2 - shape.w1 + 1;
  const std::int64_t byte_work = anchor_rows * ((anchors + byte_lanes - 1) / byte_lanes) *
                                 shape.h1 * ((shape.w1 + byte_lanes - 1) / byte_lanes);
  return byte_work < kMinByteWork;
}

void BitsPolicy::StartCase(const CaseShape& shape, std::int32_t byte_lanes, std::size_t ring_bytes,
                           std::size_t ring_capacity) {
  anchor_rows_ = shape.h2 - shape.h1 + 1;
  may_use_bits_ = ring_bytes <= ring_capacity && !BytesWhateverTheRows(shape, byte_lanes);
  engine_ = may_use_bits_ ? kBits : kBytes;
  next_sample_ = mode_ == kMeasured && may_use_bits_ ? 1 : anchor_rows_ + 1;
  sample_first_ = 0;
  bits_units_ = bytes_units_ = 0;
  rows_by_bits_ = 0;
}

bool BitsPolicy::MayUseBits() const { return may_use_bits_; }

BitsPolicy::Step BitsPolicy::Next(std::int32_t first, std::int32_t last) {
  if (first >= next_sample_) {
    if (sample_first_ == 0) {
      sample_first_ = first;
      bits_units_ = bytes_units_ = 0;
    }
    const std::int32_t sample_last = first + kSampleRows - 1;
    const Step step = {kBits, true, sample_last < last ? sample_last : last};
    rows_by_bits_ += step.last - first + 1;
    return step;
  }
  const std::int32_t before_sample = next_sample_ - 1;
  const Step step = {engine_, false, before_sample < last ? before_sample : last};
  if (step.engine == kBits) rows_by_bits_ += step.last - first + 1;
  return step;
}

std::int32_t BitsPolicy::RowsByBits() const { return rows_by_bits_; }

void BitsPolicy::Sampled(const Step& step, std::int64_t bits_units, std::int64_t bytes_units) {
  bits_units_ += bits_units;
  bytes_units_ += bytes_units;
  next_sample_ = step.last + 1;
  const std::int32_t limit =
      anchor_rows_ / kSampleShare > kSampleRows ? anchor_rows_ / kSampleShare : kSampleRows;
  if (bytes_units_ == 0 && step.last - sample_first_ + 1 < limit) return;  // sampling goes on
  engine_ = bits_units_ * kBitsWeight < bytes_units_ * 8 ? kBits : kBytes;
  next_sample_ = sample_first_ + kResampleRows;
  sample_first_ = 0;
}

}  // namespace gridcount
