#include "runtime/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/error_codes.h"
#include "runtime/os.h"
#include "runtime/pending_error.h"
#include "tests/support/runtime_test_hooks.h"
#include "tests/support/test_util.h"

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
      {"\xEF\xBB\xBF"
       "1",
       false, 0},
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

// A value as ReadAll shows it in rows of cells: its low 8 bits.
std::string LowByte(const std::string& shown) {
  return shown == "E" ? shown : std::to_string(static_cast<std::uint8_t>(std::stoll(shown)));
}

class TextReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { testutil::TakePendingError(); }
  void TearDown() override { testutil::TakePendingError(); }

  // Reads every integer until end of text; a bad token shows as "E". With `cells` > 0 it
  // reads as the grid loader does, in rows of that many cells, each row through ReadCells
  // and ReadInt for each token that ReadCells leaves; values then show as their low 8 bits.
  std::vector<std::string> ReadAll(const std::string& bytes, std::size_t capacity,
                                   std::size_t cells = 0) {
    testutil::WriteFile("in", bytes);
    std::vector<char> buffer(capacity);
    TextReader r(buffer.data(), buffer.size());
    r.Open("in");
    std::vector<std::string> out;
    std::int32_t v;
    auto read_one = [&] {
      if (r.ReadInt(&v) == TextReader::Read::kEndOfText) return false;
      const std::int32_t shown = cells == 0 ? v : static_cast<std::uint8_t>(v);
      out.push_back(testutil::TakePendingError() == kErrInvalidNumber ? "E"
                                                                      : std::to_string(shown));
      return true;
    };
    for (bool more = true; more && out.size() <= 100;) {
      if (cells == 0) {
        more = read_one();
        continue;
      }
      std::vector<std::uint8_t> row(cells);
      for (std::size_t j = 0; more && j < cells; ++j) {
        const std::size_t got = r.ReadCells(row.data() + j, cells - j);
        EXPECT_EQ(PendingError(), 0) << "ReadCells sets no error";
        for (std::size_t k = j; k < j + got; ++k) out.push_back(std::to_string(row[k]));
        j += got;
        if (j < cells) more = read_one();
      }
    }
    EXPECT_EQ(v, 0) << "end of text reads as 0";
    EXPECT_EQ(r.ReadInt(&v), TextReader::Read::kEndOfText) << "end of text stays";
    EXPECT_EQ(r.ReadCells(nullptr, 0), 0u);
    std::uint8_t cell = 77;
    EXPECT_EQ(r.ReadCells(&cell, 1), 0u) << "end of text gives no cells";
    EXPECT_EQ(cell, 77);
    r.Close();
    EXPECT_EQ(PendingError(), 0);
    return out;
  }

  testutil::ScopedTempDir dir_;
};

TEST_F(TextReaderTest, TokensAcrossBlanksAndLineEnds) {
  const std::string text =
      " 1\t2\r\n3\n\x01 4\x0b"
      "5 -6 $1F +007 x10\r\r\n 2147483647";
  const std::vector<std::string> expected = {"1",  "2",  "3", "4",  "5",
                                             "-6", "31", "7", "16", "2147483647"};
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
        // The first refill ends `split` characters into the token, which follows a plain
        // value, so that the rows of cells come to it in their bulk read.
        std::string text = std::string(kData - split - 2, ' ') + "5 " + token + " 7";
        for (std::size_t cells : {0u, 1u, 2u, 4u}) {
          std::vector<std::string> want = {"5"};
          for (const std::string& e : expected) want.push_back(cells == 0 ? e : LowByte(e));
          EXPECT_EQ(ReadAll(text, kCapacity, cells), want)
              << kind << " token '" << token << "' split after " << split << ", rows of " << cells
              << " cells";
        }
      }
    }
  }
}

// ReadCells takes what ReadInt takes inline and stops before anything else, where ReadInt
// then stands at that token. It reads only what is buffered: a first ReadInt fills the
// buffer.
TEST_F(TextReaderTest, ReadCellsTakesPlainShortNumbersOnly) {
  struct Row {
    const char* text;
    std::size_t count;
    std::vector<int> cells;  // what ReadCells stores
    const char* next;        // what ReadInt reads next, or "" at end of text
  };
  const Row kRows[] = {
      {"1 2 3 4", 4, {1, 2, 3}, "4"},  // the last token may go on in the next block
      {"1 2 3 4 ", 4, {1, 2, 3, 4}, ""},
      {"1 2 3 4 ", 2, {1, 2}, "3"},
      {"1 2 3 4 ", 0, {}, "1"},
      {"\r\n\t1\x01 2\r\n\x0b", 3, {1, 2}, ""},
      {"255 256 257 511 999 ", 5, {255, 0, 1, 255, 231}, ""},
      {"123456789 1 ", 2, {21, 1}, ""},
      {"000000255 1 ", 2, {255, 1}, ""},
      {"7 0000000255 1 ", 3, {7}, "255"},  // ten characters are no longer short
      {"7 1234567890 1 ", 3, {7}, "1234567890"},
      {"7 $1F 1 ", 3, {7}, "31"},
      {"7 x1F 1 ", 3, {7}, "31"},
      {"7 0x1F 1 ", 3, {7}, "31"},
      {"7 -1 1 ", 3, {7}, "-1"},
      {"7 +1 1 ", 3, {7}, "1"},
      {"7 1.5 1 ", 3, {7}, "E"},
      {"7 12a 1 ", 3, {7}, "E"},
      {"7 \x7F 1 ", 3, {7}, "E"},
      {"7 8\x1A 9 ", 3, {7, 8}, ""},
      {"\x1A 9 ", 1, {}, ""},
      {"", 1, {}, ""},
  };
  for (const Row& row : kRows) {
    testutil::WriteFile("in", std::string("0 ") + row.text);
    char buffer[4096];
    TextReader r(buffer, sizeof(buffer));
    r.Open("in");
    std::int32_t v;
    r.ReadInt(&v);
    std::vector<std::uint8_t> cells(row.count + 1, 77);
    const std::size_t got = r.ReadCells(cells.data(), row.count);
    EXPECT_EQ(std::vector<int>(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(got)),
              row.cells)
        << "text '" << row.text << "'";
    EXPECT_EQ(cells[got], 77) << "text '" << row.text << "': stored past what it read";
    std::string next;
    if (r.ReadInt(&v) == TextReader::Read::kValue) {
      next = testutil::TakePendingError() == kErrInvalidNumber ? "E" : std::to_string(v);
    }
    EXPECT_EQ(next, row.next) << "text '" << row.text << "'";
    r.Close();
    EXPECT_EQ(PendingError(), 0);
  }
}

// Rows of cells read the same values, errors and end as ReadInt token by token: the texts
// hold what ReadCells leaves to ReadInt, and blanks in front move every byte of them to every
// place of the smallest buffer's refills.
TEST_F(TextReaderTest, RowsOfCellsReadAsTokenByToken) {
  const std::string kTexts[] = {
      "1 22 $1F 4 x1f 0X1F 7 -8 +9 010 -300 11",
      "1 2 a 3 1.5 4 -- 5 \xEF\xBB\xBF"
      "6 7",
      "1 2 3\x1A 4 5",
      "1 2 3",
      "255 256 257 -1 -256 2147483647 -2147483648 4294967296 1",
      "1 000000009 0000000009 123456789 1234567890 2",
      "1 " + std::string(31, '0') + "9 " + std::string(32, '0') + "9 " + std::string(33, '0') +
          "9 2",
      "1\r\n2\r3\n4\t5\x0b 6\x01\x7F 7",
  };
  constexpr std::size_t kCapacity = TextReader::kMinCapacity;
  for (const std::string& text : kTexts) {
    for (std::size_t shift = 0; shift < kCapacity; ++shift) {
      const std::string shifted = std::string(shift, ' ') + text;
      std::vector<std::string> want;
      for (const std::string& e : ReadAll(shifted, 4096)) want.push_back(LowByte(e));
      for (std::size_t cells : {1u, 3u, 100u}) {
        EXPECT_EQ(ReadAll(shifted, kCapacity, cells), want)
            << "text '" << text << "' after " << shift << " blanks, rows of " << cells;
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
  EXPECT_EQ(ReadAll("1 a 2 1.5 - \xEF\xBB\xBF"
                    "3",
                    4096),
            (std::vector<std::string>{"1", "E", "2", "E", "E", "E"}));
}

TEST_F(TextReaderTest, EndOfTextByteStopsReadingForGood) {
  EXPECT_EQ(ReadAll("1 2\x1A"
                    "3 4",
                    4096),
            (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(ReadAll("1 2\x1A"
                    "3 4",
                    TextReader::kMinCapacity),
            (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(ReadAll("12\x1A"
                    "34",
                    4096),
            (std::vector<std::string>{"12"}));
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
      {"1 9\n8\r\n2", {"2"}},  // a lone LF is no line end
      {"1\r\r\n2", {"2"}},     // the second CR is a line of its own for the next skip
      {"1 9\n8\n7", {}},       // no CR at all: the skip runs to end of text
      {"1 9\x1A\r\n2", {}},    // the skip stops at 0x1A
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
  EXPECT_EQ(testutil::TakePendingError(), kErrFileNotFound);
  testutil::WriteFile("plain", "");
  r.Open("plain/in");
  EXPECT_EQ(testutil::TakePendingError(), kErrPathNotFound);
}

}  // namespace
}  // namespace rt
