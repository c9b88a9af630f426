#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gridgen/case_writer.h"
#include "gridgen/cases.h"
#include "gridgen/generate.h"
#include "gridgen/random.h"
#include "runtime/pending_error.h"
#include "tests/support/generated_file.h"
#include "tests/support/test_util.h"

namespace gridgen {
namespace {

TEST(RandomBelow, FirstDrawsOfTheRun) {
  RandomState random;
  EXPECT_EQ(RandomBelow(random, 200), 0) << "the first state is 1, which maps to 0";
  EXPECT_EQ(random.value, 1u);
  EXPECT_EQ(RandomBelow(random, 400), 12);
  EXPECT_EQ(random.value, 134775814u);
  // The result is the upper half of state * n, from the new state.
  RandomState high{0xFFFFFFFFu};
  std::uint32_t next = 0xFFFFFFFFu * 134775813u + 1u;
  EXPECT_EQ(RandomBelow(high, 1500),
            static_cast<std::int32_t>((static_cast<std::uint64_t>(next) * 1500u) >> 32));
}

// Builds every case once, in order, keeping each case's text and the state after it.
class GeneratedFile : public ::testing::Test {
 protected:
  struct CaseText {
    std::string bytes;
    std::uint32_t state_after;
  };

  static void SetUpTestSuite() {
    testutil::ScopedTempDir dir;
    grid_ = new Grid();
    RandomState random;
    static char buffer[64 * 1024];
    for (int number = 1; number <= kCaseCount; ++number) {
      {
        rt::TextWriter out(buffer, sizeof(buffer));
        out.Create("case");
        GenerateCase(number, *grid_, random, out);
        out.Close();
      }
      cases_.push_back({testutil::ReadFile("case"), random.value});
      snapshots_.emplace_back(new Grid(*grid_));
    }
    ASSERT_EQ(rt::PendingError(), 0);
  }
  static void TearDownTestSuite() {
    delete grid_;
    snapshots_.clear();
    cases_.clear();
  }

  static std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
    return lines;
  }
  static const Grid& After(int number) { return *snapshots_[static_cast<std::size_t>(number - 1)]; }
  static int CountInImage(const Grid& g, std::uint8_t value) {
    int n = 0;
    for (int r = 1; r <= g.h2; ++r) {
      for (int c = 1; c <= g.w2; ++c) n += g.image[(r - 1) * kImageSide + c - 1] == value;
    }
    return n;
  }

  static Grid* grid_;
  static std::vector<std::unique_ptr<Grid>> snapshots_;
  static std::vector<CaseText> cases_;
};

Grid* GeneratedFile::grid_;
std::vector<std::unique_ptr<Grid>> GeneratedFile::snapshots_;
std::vector<GeneratedFile::CaseText> GeneratedFile::cases_;

TEST_F(GeneratedFile, EachCaseSizeAndStateAfterIt) {
  struct Row {
    std::size_t lines, bytes;
    std::uint32_t state;
  };
  const Row kRows[] = {
      {3, 17, 0x00000000},         {7, 47, 0x00000000},         {204, 320252, 0x85175C60},
      {502, 1000522, 0xF6399F56},  {503, 1000531, 0x07F42C82},  {601, 520617, 0x07F42C82},
      {1151, 6061169, 0x16727ACA}, {1101, 6061119, 0x90B8BC5E}, {1121, 3745036, 0x2174BAEE},
      {750, 1525970, 0x2174BAEE},  {1650, 3935070, 0x2174BAEE},
  };
  std::size_t total = 0, lines = 0;
  for (int i = 0; i < kCaseCount; ++i) {
    const CaseText& c = cases_[static_cast<std::size_t>(i)];
    EXPECT_EQ(LinesOf(c.bytes).size(), kRows[i].lines) << "case " << i + 1;
    EXPECT_EQ(c.bytes.size(), kRows[i].bytes) << "case " << i + 1;
    EXPECT_EQ(c.state_after, kRows[i].state) << "case " << i + 1;
    total += c.bytes.size();
    lines += kRows[i].lines;
  }
  // With the terminator record "0 0 0 0" CR LF.
  EXPECT_EQ(total + 9, testutil::kGeneratedFileSize);
  EXPECT_EQ(total + 9, kTestFileSize) << "the room gridgen reserves for its file";
  EXPECT_EQ(lines + 1, testutil::kGeneratedFileLines);
}

TEST_F(GeneratedFile, FixedCasesExactBytes) {
  EXPECT_EQ(cases_[0].bytes, "1 1 1 1\r\n33\r\n33\r\n");
  EXPECT_EQ(cases_[1].bytes,
            testutil::Lines({"2 2 3 4", "1 2", "2 1", "1 2 2", "1 2 1", "2 1 2", "1 2 1"}));
}

TEST_F(GeneratedFile, LexicalRules) {
  for (int i = 0; i < kCaseCount; ++i) {
    for (const std::string& line : LinesOf(cases_[static_cast<std::size_t>(i)].bytes)) {
      ASSERT_FALSE(line.empty());
      ASSERT_NE(line.front(), ' ');
      ASSERT_NE(line.back(), ' ');
      ASSERT_EQ(line.find("  "), std::string::npos);
      ASSERT_EQ(line.find_first_not_of("0123456789 "), std::string::npos) << "case " << i + 1;
      for (std::size_t p = 0; p < line.size(); ++p) {
        bool starts_number = line[p] != ' ' && (p == 0 || line[p - 1] == ' ');
        bool multi_digit = p + 1 < line.size() && line[p + 1] != ' ';
        ASSERT_FALSE(starts_number && line[p] == '0' && multi_digit)
            << "leading zero, case " << i + 1;
      }
    }
  }
}

TEST_F(GeneratedFile, Case3Marks) {
  std::vector<std::string> lines = LinesOf(cases_[2].bytes);
  EXPECT_EQ(lines[0], "3 3 400 200");
  EXPECT_EQ(lines[1], "190 190 190");
  EXPECT_EQ(lines[2], "190 191 190");
  EXPECT_EQ(lines[3], "190 190 190");
  const Grid& g = After(3);
  auto image = [&](int r, int c) { return g.image[(r - 1) * kImageSide + c - 1]; };
  // The first marks of the run.
  for (auto rc : {std::pair{1, 13}, {173, 82}, {55, 269}, {64, 65}, {75, 171}}) {
    EXPECT_EQ(image(rc.first, rc.second), 191) << rc.first << "," << rc.second;
  }
  EXPECT_EQ(image(1, 12), 190);
  EXPECT_EQ(CountInImage(g, 191), 1974) << "26 of the 2000 draws hit a marked cell";
  EXPECT_EQ(CountInImage(g, 190), 200 * 400 - 1974);
}

TEST_F(GeneratedFile, UniformCellsPatternRows) {
  std::vector<std::string> case4 = LinesOf(cases_[3].bytes);
  std::vector<std::string> case5 = LinesOf(cases_[4].bytes);
  EXPECT_EQ(case4[0], "2 1 500 500");
  EXPECT_EQ(case4[1], "153 162");
  EXPECT_EQ(case5[1], "101 101");
  EXPECT_EQ(case5[2], "104 108");
}

TEST_F(GeneratedFile, MarkCounts) {
  EXPECT_EQ(CountInImage(After(6), 8), 16);
  EXPECT_EQ(CountInImage(After(6), 1), 500 * 500 - 16);
  EXPECT_EQ(CountInImage(After(7), 200), 700);
  EXPECT_EQ(CountInImage(After(8), 200), 150);
  EXPECT_EQ(CountInImage(After(11), 8), 81);
  EXPECT_EQ(CountInImage(After(11), 1), 1499 * 1299 - 81);
  EXPECT_EQ(After(11).image[(150 - 1) * kImageSide + 130 - 1], 8);
  EXPECT_EQ(After(11).image[(1350 - 1) * kImageSide + 1170 - 1], 8);
  EXPECT_EQ(CountInImage(After(10), 255), 599 * 599);
}

TEST_F(GeneratedFile, Case9Tiles) {
  std::vector<std::string> lines = LinesOf(cases_[8].bytes);
  EXPECT_EQ(lines[1].substr(0, 19), "231 49 136 248 241 ");
  const Grid& g = After(9);
  auto pattern = [&](int i, int j) { return g.pattern[(i - 1) * kPatternSide + j - 1]; };
  auto image = [&](int r, int c) { return g.image[(r - 1) * kImageSide + c - 1]; };
  EXPECT_EQ(pattern(34, 51), 1);
  EXPECT_EQ(pattern(34, 102), 1);
  EXPECT_EQ(pattern(68, 51), 1);
  EXPECT_EQ(pattern(68, 102), 2);
  int ones = 0, twos = 0;
  for (int r = 34; r <= 1019; r += 34) {
    for (int c = 51; c <= 1019; c += 51) (image(r, c) == 1 ? ones : twos)++;
  }
  EXPECT_EQ(ones, 283);
  EXPECT_EQ(twos, 268);
  for (int c = 1; c <= 1019; ++c) {
    ASSERT_EQ(image(1, c), pattern(1, (c - 1) % 51 + 1)) << "column " << c;
  }
  EXPECT_EQ(image(1019, 1019), pattern(33, 50));
  EXPECT_EQ(CountInImage(g, 0), 0);
}

TEST_F(GeneratedFile, Case10IsAll255) {
  std::vector<std::string> lines = LinesOf(cases_[9].bytes);
  std::string row = "255";
  for (int i = 1; i < 599; ++i) row += " 255";
  EXPECT_EQ(lines[0], "150 150 599 599");
  EXPECT_EQ(lines[151], row);
  EXPECT_EQ(lines.back(), row);
}

}  // namespace
}  // namespace gridgen
