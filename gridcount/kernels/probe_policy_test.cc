// The probe policy alone: which stages it gives each block to run first, and when it pauses.
#include "gridcount/kernels/probe_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gridcount {
namespace {

constexpr std::int32_t kNone = ProbePolicy::kNone;

// Blocks in the order a blocked kernel counts them, each with the stages the policy must give
// it (the block above's, the block before's) and then how it went.
TEST(ProbePolicy, ProbesWhereTheBlocksAboveAndBeforeWereLeft) {
  struct Step {
    std::int32_t top_row;
    int column;
    std::int32_t above, before;  // the stages expected
    std::int32_t left_after;     // then recorded
  };
  const Step kSteps[] = {
      {1, 0, kNone, kNone, 7},  // a new case has learnt nothing
      {1, 1, kNone, 7, kNone},  // the block before was left at Image row 8
      {1, 2, kNone, kNone, 9},  // the block before ran every stage
      {6, 0, 2, kNone, kNone},  // row 8 is stage 2 here; a block row starts with none before
      {6, 1, kNone, kNone, 8},  // the block above ran every stage
      {6, 2, 4, 8, 0},          // above: row 10; before: row 14
      {11, 0, kNone, kNone, kNone},
      {11, 1, 3, kNone, 12},      // above: row 14; before: the block that ran every stage
      {11, 2, kNone, 12, kNone},  // above: row 6, above this block's top; before: row 23
      {16, 0, kNone, kNone, kNone},
      {16, 1, 7, kNone, 19},      // above: row 23
      {21, 1, 14, kNone, kNone},  // column 0 left out: still nothing before; above: row 35
  };
  ProbePolicy policy;
  for (const Step& step : kSteps) {
    const ProbePolicy::FirstStages first = policy.Probes(step.top_row, step.column);
    EXPECT_EQ(first.stage[0], step.above) << "block " << step.top_row << ", " << step.column;
    EXPECT_EQ(first.stage[1], step.before) << "block " << step.top_row << ", " << step.column;
    policy.Record(step.top_row, step.column, {step.left_after, false, false});
  }
}

// A column of blocks, each left at the stage the policy offers the next: one letter a block,
// 'h' a probe that ended the block, 'm' a probe that left anchors alive, 'n' an offered probe
// that did not run, '-' a block that must be offered none (a pause).
TEST(ProbePolicy, PausesAfterMissesForLongerEachTime) {
  const auto pause = [](int blocks) { return std::string(static_cast<std::size_t>(blocks), '-'); };
  struct Sequence {
    const char* name;
    std::string blocks;
  };
  const Sequence kSequences[] = {
      {"hits never pause", "hhhhhh"},
      {"one miss at a time never pauses", "mhmhmhmh"},
      {"two misses in a row pause one block", "mm-h"},
      {"each further miss doubles the pause", "mm-m--m" + pause(4) + "m" + pause(8) + "h"},
      {"a hit starts the count of misses again", "mm-hmm-m--hm"},
      {"a probe that did not run is no miss", "mnnnhmnm-"},
      {"the pause stops doubling at 64 blocks", "mm-m--m" + pause(4) + "m" + pause(8) + "m" +
                                                    pause(16) + "m" + pause(32) + "m" + pause(64) +
                                                    "m" + pause(64) + "m" + pause(64) + "h"},
  };
  // Block rows are 5 anchor rows apart; each block is left at stage 9, which is stage 4 of
  // the block below it.
  constexpr std::int32_t kRowsApart = 5;
  constexpr std::int32_t kLeftAfter = 9;
  constexpr std::int32_t kOffered = kLeftAfter - kRowsApart;
  for (const Sequence& sequence : kSequences) {
    ProbePolicy policy;
    std::int32_t top = 1;
    policy.Probes(top, 0);
    policy.Record(top, 0, {kLeftAfter, false, false});
    for (std::size_t b = 0; b < sequence.blocks.size(); ++b) {
      top += kRowsApart;
      const char block = sequence.blocks[b];
      const ProbePolicy::FirstStages first = policy.Probes(top, 0);
      EXPECT_EQ(first.stage[0], block == '-' ? kNone : kOffered)
          << sequence.name << ", block " << b + 1;
      policy.Record(top, 0, {kLeftAfter, block == 'h' || block == 'm', block == 'h'});
    }
  }
}

}  // namespace
}  // namespace gridcount
