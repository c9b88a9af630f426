// The bits policy alone: which cases may go to bits, when it samples, and what it chooses from
// a sample's cost.
#include "gridcount/kernels/bits_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gridcount {
namespace {

constexpr std::size_t kRing = std::size_t{2} << 20;

// Cases that the policy sends to bytes at once, or lets go to bits.
TEST(BitsPolicy, SendsSmallCasesAndCasesWhoseRowsDoNotFitToBytes) {
  struct Row {
    const char* name;
    BitsPolicy::Mode mode;
    CaseShape shape;  // w1, h1, w2, h2
    std::int32_t byte_lanes;
    std::size_t ring_bytes;
    bool may_use_bits;
    bool bytes_whatever_the_rows;  // bytes before the rows are weighed
  };
  const Row kRows[] = {
      // 100 anchor rows x 1 vector x 10 Pattern rows x 2 vectors: 2000 compares.
      {"small", BitsPolicy::kMeasured, {100, 10, 163, 109}, 64, 1000, false, true},
      // 1351 x 22 x 150 x 3 = 13.4 million compares.
      {"large", BitsPolicy::kMeasured, {150, 150, 1500, 1500}, 64, 1000, true, false},
      // 256 x 1 x 128 x 2 = 65,536 compares: the least that may go to bits.
      {"at the least work", BitsPolicy::kMeasured, {128, 128, 191, 383}, 64, 1000, true, false},
      {"an anchor row fewer", BitsPolicy::kMeasured, {128, 128, 191, 382}, 64, 1000, false, true},
      // The same shape at one lane: 20 x 63 x 20 x 63 compares.
      {"small at 64 lanes, large at 1",
       BitsPolicy::kMeasured,
       {63, 20, 125, 39},
       1,
       1000,
       true,
       false},
      {"small at 64 lanes", BitsPolicy::kMeasured, {63, 20, 125, 39}, 64, 1000, false, true},
      {"large, its rows fill the ring",
       BitsPolicy::kMeasured,
       {150, 150, 1500, 1500},
       64,
       kRing,
       true,
       false},
      {"large, its rows exceed the ring",
       BitsPolicy::kMeasured,
       {150, 150, 1500, 1500},
       64,
       kRing + 1,
       false,
       false},
      {"small, always bits", BitsPolicy::kAlwaysBits, {1, 1, 1, 1}, 64, 64, true, false},
      {"always bits, rows exceed the ring",
       BitsPolicy::kAlwaysBits,
       {1, 1, 1, 1},
       64,
       kRing + 1,
       false,
       false},
      {"large, always bytes",
       BitsPolicy::kAlwaysBytes,
       {150, 150, 1500, 1500},
       64,
       1000,
       false,
       true},
  };
  for (const Row& row : kRows) {
    BitsPolicy policy(row.mode);
    EXPECT_EQ(policy.BytesWhateverTheRows(row.shape, row.byte_lanes), row.bytes_whatever_the_rows)
        << row.name;
    policy.StartCase(row.shape, row.byte_lanes, row.ring_bytes, kRing);
    EXPECT_EQ(policy.MayUseBits(), row.may_use_bits) << row.name;
    const std::int32_t last = row.shape.h2 - row.shape.h1 + 1;
    const BitsPolicy::Step step = policy.Next(1, last);
    EXPECT_EQ(step.engine, row.may_use_bits ? BitsPolicy::kBits : BitsPolicy::kBytes) << row.name;
    // A fixed choice never samples, and neither does a case sent to bytes.
    EXPECT_EQ(step.sample, row.may_use_bits && row.mode == BitsPolicy::kMeasured) << row.name;
    if (!step.sample) {
      EXPECT_EQ(step.last, last) << row.name;
    }
  }
}

// A case's steps, band by band as a counter asks for them, each sample reported with a cost.
// One letter per step: 's' a sample (then reported), 'b' bits, 'y' bytes; with its rows.
TEST(BitsPolicy, SamplesAndChoosesByCostAndSamplesAgainFurtherDown) {
  struct Units {
    std::int64_t bits, bytes;
  };
  struct Sequence {
    const char* name;
    std::int32_t anchor_rows;
    std::vector<Units> samples;  // what each sample in turn costs
    std::string steps;           // expected: letter, first row, "-", last row, per step
  };
  // Bands of 10 anchor rows, the first of 9, as the counting step gives them.
  const Sequence kSequences[] = {
      {"bits below 0.8 of bytes", 30, {{79, 100}}, "s1-5 b6-9 b10-19 b20-29 b30-30"},
      {"0.8 of bytes is a tie: bytes", 30, {{80, 100}}, "s1-5 y6-9 y10-19 y20-29 y30-30"},
      {"nothing decided either way: bytes", 30, {{0, 0}}, "s1-5 y6-9 y10-19 y20-29 y30-30"},
      // Every anchor decided by foreign cells: the sample goes on to a 20th of the rows.
      {"a sample that tells nothing goes on",
       400,
       {{10, 0}, {10, 0}, {10, 0}, {5, 100}},
       "s1-5 s6-9 s10-14 s15-19 b20-29"},
      {"up to a 20th of the rows at most",
       200,
       {{10, 0}, {10, 0}, {10, 0}},
       "s1-5 s6-9 s10-14 y15-19"},
      // Samples again 320 rows after a sample's first row, and may then change its mind.
      {"again every 320 rows",
       700,
       {{1, 100}, {100, 1}, {1, 100}},
       "s1-5 b6-9 "
       "b10-19 b20-29 b30-39 b40-49 b50-59 b60-69 b70-79 b80-89 b90-99 b100-109 "
       "b110-119 b120-129 b130-139 b140-149 b150-159 b160-169 b170-179 b180-189 b190-199 "
       "b200-209 b210-219 b220-229 b230-239 b240-249 b250-259 b260-269 b270-279 b280-289 "
       "b290-299 b300-309 b310-319 b320-320 s321-325 y326-329"},
  };
  for (const Sequence& sequence : kSequences) {
    BitsPolicy policy;
    const CaseShape shape = {150, 150, 1500, 150 + sequence.anchor_rows - 1};
    policy.StartCase(shape, 64, 1000, kRing);
    ASSERT_TRUE(policy.MayUseBits()) << sequence.name;
    std::string steps;
    std::size_t sample = 0;
    const std::int32_t last = sequence.anchor_rows;
    for (std::int32_t first = 1; first <= last && steps.size() < sequence.steps.size();) {
      const std::int32_t band_last = first / 10 * 10 + 9 < last ? first / 10 * 10 + 9 : last;
      for (std::int32_t r = first; r <= band_last;) {
        const BitsPolicy::Step step = policy.Next(r, band_last);
        const char letter = step.sample ? 's' : step.engine == BitsPolicy::kBits ? 'b' : 'y';
        steps += (steps.empty() ? "" : " ") + std::string(1, letter) + std::to_string(r) + "-" +
                 std::to_string(step.last);
        if (step.sample) {
          ASSERT_LT(sample, sequence.samples.size()) << sequence.name << ": " << steps;
          policy.Sampled(step, sequence.samples[sample].bits, sequence.samples[sample].bytes);
          ++sample;
        }
        r = step.last + 1;
      }
      first = band_last + 1;
    }
    EXPECT_EQ(steps.substr(0, sequence.steps.size()), sequence.steps) << sequence.name;
  }
}

}  // namespace
}  // namespace gridcount
