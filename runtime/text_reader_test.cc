#include "runtime/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/failure.h"
#include "runtime/os.h"
#include "runtime/pending_error.h"
#include "tests/test_util.h"

namespace rt {
namespace {

TEST(ParseIntToken, Table) {
  struct Row {
    const char* token;
    bool ok;
    std::int32_t value;
  };
  const Row kRows[] = {
      {"0", true, 0},
      {"7", true, 7},
      {"+7", true, 7},
      {"007", true, 7},
      {"-1", true, -1},
      {"-0", true, 0},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", true, -2147483647 - 1},
      {"-2147483649", false, 0},
      {"00000000000000000000002147483647", true, 2147483647},
      {"99999999999999999999", false, 0},
      {"$1FF", true, 511},
      {"$ff", true, 255},
      {"x10", true, 16},
      {"X10", true, 16},
      {"0x10", true, 16},
      {"0XaB", true, 171},
      {"$7FFFFFFF", true, 2147483647},
      {"$80000000", true, -2147483647 - 1},
      {"$FFFFFFFF", true, -1},
      {"$0000000000FFFFFFFF", true, -1},
      {"$100000000", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"x", false, 0},
      {"$G", false, 0},
      {"-$1", false, 0},
      {"+0x1", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"1.0", false, 0},
      {"1,2", false, 0},
      {"12a", false, 0},
      {"a", false, 0},
      {"\xEF\xBB\xBF" "1", false, 0},
      {"", false, 0},
  };
  for (const Row& row : kRows) {
    std::int32_t value = 12345;
    std::string token = row.token;
    bool ok = ParseIntToken(token.data(), token.size(), &value);
    EXPECT_EQ(ok, row.ok) << "token '" << row.token << "'";
    if (row.ok && ok) {
      EXPECT_EQ(value, row.value) << "token '" << row.token << "'";
    }
  }
}

class TextReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { TakePendingError(); }
  void TearDown() override { TakePendingError(); }

  // Reads every integer until end of text; a bad token shows as "E".
  std::vector<std::string> ReadAll(const std::string& bytes, std::size_t capacity) {
    testutil::WriteFile("in", bytes);
    std::vector<char> buffer(capacity);
    TextReader r(buffer.data(), buffer.size());
    r.Open("in");
    std::vector<std::string> out;
    std::int32_t v;
    while (r.ReadInt(&v) == TextReader::Read::kValue) {
      out.push_back(TakePendingError() == kErrInvalidNumber ? "E" : std::to_string(v));
      if (out.size() > 100) break;
    }
    EXPECT_EQ(v, 0) << "end of text reads as 0";
    EXPECT_EQ(r.ReadInt(&v), TextReader::Read::kEndOfText) << "end of text stays";
    r.Close();
    EXPECT_EQ(PendingError(), 0);
    return out;
  }

  testutil::ScopedTempDir dir_;
};

TEST_F(TextReaderTest, TokensAcrossBlanksAndLineEnds) {
  const std::string text = " 1\t2\r\n3\n\x01 4\x0b" "5 -6 $1F +007 x10\r\r\n 2147483647";
  const std::vector<std::string> expected = {"1", "2", "3", "4", "5", "-6", "31", "7", "16",
                                             "2147483647"};
  EXPECT_EQ(ReadAll(text, 4096), expected);
}

// Tokens of every length up to past the 32-character cut, each placed so that a refill of
// the smallest buffer splits it after every one of its characters (and not at all).
TEST_F(TextReaderTest, TokensOfEveryLengthSplitAtEveryPlace) {
  constexpr std::size_t kCapacity = TextReader::kMinCapacity;
  // The buffer holds one byte less than its capacity: the end-of-text mark follows the data.
  constexpr std::size_t kData = kCapacity - 1;
  for (const char* kind : {"digits", "signed", "hex"}) {
    for (std::size_t length = 1; length <= kMaxTokenLength + 8; ++length) {
      // Leading zeros and then distinct digits, so that a lost or doubled character shows.
      std::string token(length, '0');
      for (std::size_t i = 0; i < length && i < 9; ++i) token[length - 1 - i] = "987654321"[i];
      if (kind[0] == 's' && length > 1) token[0] = '-';
      if (kind[0] == 'h' && length > 1) token[0] = '$';
      std::vector<std::string> expected;
      for (std::size_t at = 0; at < length; at += kMaxTokenLength) {
        std::int32_t v;
        std::string piece = token.substr(at, kMaxTokenLength);
        expected.push_back(ParseIntToken(piece.data(), piece.size(), &v) ? std::to_string(v) : "E");
      }
      expected.push_back("7");
      for (std::size_t split = 0; split <= length; ++split) {
        // The first refill ends `split` characters into the token.
        std::string text = std::string(kData - split, ' ') + token + " 7";
        EXPECT_EQ(ReadAll(text, kCapacity), expected)
            << kind << " token '" << token << "' split after " << split;
      }
    }
  }
}

TEST_F(TextReaderTest, LongRunsAreCutAfter32Characters) {
  std::string zeros32(32, '0');
  EXPECT_EQ(ReadAll(zeros32 + "5", 4096), (std::vector<std::string>{"0", "5"}));
  EXPECT_EQ(ReadAll(std::string(31, '0') + "12", 4096), (std::vector<std::string>{"1", "2"}));
  // The cut is the same when the run crosses a refill.
  EXPECT_EQ(ReadAll(std::string(50, ' ') + zeros32 + "5", TextReader::kMinCapacity),
            (std::vector<std::string>{"0", "5"}));
  EXPECT_EQ(ReadAll("abcdefghijklmnopqrstuvwxyz0123456789", 4096),
            (std::vector<std::string>{"E", "6789"}));
}

TEST_F(TextReaderTest, BadTokensSetError106) {
  EXPECT_EQ(ReadAll("1 a 2 1.5 - \xEF\xBB\xBF" "3", 4096),
            (std::vector<std::string>{"1", "E", "2", "E", "E", "E"}));
}

TEST_F(TextReaderTest, EndOfTextByteStopsReadingForGood) {
  EXPECT_EQ(ReadAll("1 2\x1A" "3 4", 4096), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(ReadAll("1 2\x1A" "3 4", TextReader::kMinCapacity),
            (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(ReadAll("12\x1A" "34", 4096), (std::vector<std::string>{"12"}));
  EXPECT_EQ(ReadAll("", 4096), (std::vector<std::string>{}));
  EXPECT_EQ(ReadAll(" \r\n \r\n", 4096), (std::vector<std::string>{}));
}

TEST_F(TextReaderTest, LineSkipTakesCrOrCrLfButNotALoneLf) {
  struct Row {
    const char* text;
    std::vector<std::string> after_skip;  // what the reads after one ReadInt + SkipLine give
  };
  const Row kRows[] = {
      {"1 x y\r\n2 3", {"2", "3"}},
      {"1\r2\r3", {"2", "3"}},
      {"1 9\n8\r\n2", {"2"}},    // a lone LF is no line end
      {"1\r\r\n2", {"2"}},       // the second CR is a line of its own for the next skip
      {"1 9\n8\n7", {}},         // no CR at all: the skip runs to end of text
      {"1 9\x1A\r\n2", {}},      // the skip stops at 0x1A
  };
  for (const Row& row : kRows) {
    testutil::WriteFile("in", row.text);
    char buffer[4096];
    TextReader r(buffer, sizeof(buffer));
    r.Open("in");
    std::int32_t v;
    r.ReadInt(&v);
    r.SkipLine();
    std::vector<std::string> got;
    while (r.ReadInt(&v) == TextReader::Read::kValue) got.push_back(std::to_string(v));
    r.Close();  // an open file cannot be rewritten on every system
    // The skip in "1\r\r\n2" leaves the second CR; the integer read skips it as a blank.
    EXPECT_EQ(got, row.after_skip) << "text '" << row.text << "'";
    EXPECT_EQ(PendingError(), 0);
  }
}

TEST_F(TextReaderTest, LfAfterCrIsConsumedAcrossARefill) {
  // CR as the last byte of one buffer, LF as the first of the next.
  std::size_t capacity = TextReader::kMinCapacity;
  std::string text = "1" + std::string(capacity - 3, ' ') + "\r\n\n2\r\n3";
  testutil::WriteFile("in", text);
  std::vector<char> buffer(capacity);
  TextReader r(buffer.data(), buffer.size());
  r.Open("in");
  std::int32_t v;
  r.ReadInt(&v);
  r.SkipLine();  // takes the CR LF; the lone LF that follows is no line end
  r.SkipLine();  // so this one runs to the CR after 2
  EXPECT_EQ(r.ReadInt(&v), TextReader::Read::kValue);
  EXPECT_EQ(v, 3);
  r.Close();
}

TEST_F(TextReaderTest, OpenFailures) {
  char buffer[TextReader::kMinCapacity];
  TextReader r(buffer, sizeof(buffer));
  r.Open("missing");
  EXPECT_FALSE(r.is_open());
  EXPECT_EQ(TakePendingError(), os::kErrFileNotFound);
  testutil::WriteFile("plain", "");
  r.Open("plain/in");
  EXPECT_EQ(TakePendingError(), os::kErrPathNotFound);
}

}  // namespace
}  // namespace rt
