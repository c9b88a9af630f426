// Every cell reader this CPU runs, and the emulated AVX-512 scanner, against the token-by-token
// read, the reference: the same cells, values, errors and end on random awkward texts through
// many buffer sizes, and each vector scanner alone against what the reader would take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gridcount/kernels/table.h"
#include "runtime/text_reader.h"
#include "tests/kernels/test_cells_lanes64.h"
#include "tests/support/read_trace.h"
#include "tests/support/runtime_test_hooks.h"
#include "tests/support/test_util.h"

namespace gridcount {
namespace {

std::string Digits(std::mt19937& random, int length) {
  std::string digits;
  for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + random() % 10);
  return digits;
}

// A token of one of the forms the reader meets: mostly plain numbers of one to three digits,
// so that the vector paths run, among every lenient spelling and every kind of odd byte.
std::string AwkwardToken(std::mt19937& random) {
  const auto below = [&](unsigned n) { return static_cast<int>(random() % n); };
  switch (below(16)) {
    case 0:
      return Digits(random, 4 + below(6));  // too long for the vector paths, short for ReadInt
    case 1:
      return Digits(random, 10 + below(3));  // ten digits and more are no short number
    case 2:
      return std::string(static_cast<std::size_t>(1 + below(4)), '0') +
             Digits(random, 1 + below(3));
    case 3:
      return std::string(1, "+-"[below(2)]) + Digits(random, below(4));
    case 4: {
      static const char* const kPrefixes[] = {"$", "x", "X", "0x", "0X"};
      std::string hex = kPrefixes[below(5)];
      for (int i = below(10); i > 0; --i) hex += "0123456789abcdefABCDEFgG"[below(24)];
      return hex;
    }
    case 5: {
      // Around the 32-character cut, also split into a token of its own.
      std::string run = std::string(static_cast<std::size_t>(29 + below(3)), '0');
      return run + Digits(random, 1 + below(4));
    }
    case 6: {
      // The neighbours of the digits and of the blanks, the byte that ends the text seldom,
      // and bytes from 0x80 up, alone or glued to digits.
      static const unsigned char kOdd[] = {'/', ':', '!', 0x7F, 0x80, 0xFF, 0xB0, 0xEF, 'a', '.'};
      std::string odd(1, static_cast<char>(kOdd[below(sizeof(kOdd))]));
      if (below(8) == 0) odd = "\x1A";
      return below(2) ? Digits(random, 1 + below(3)) + odd : odd + Digits(random, below(3));
    }
    default:
      return Digits(random, 1 + below(3));
  }
}

// Blanks between tokens: one space mostly, else runs of any control byte, CR and LF alone or
// as a pair, and sometimes nothing, which glues two tokens into one.
std::string AwkwardBlanks(std::mt19937& random) {
  switch (random() % 8) {
    case 0: {
      std::string blanks;
      for (auto i = 1 + random() % 40; i > 0; --i) {
        unsigned char c = static_cast<unsigned char>(random() % 0x21);
        if (c == rt::kEndOfTextByte) c = ' ';
        blanks += static_cast<char>(c);
      }
      return blanks;
    }
    case 1:
      return std::string(1, "\r\n"[random() % 2]);
    case 2:
      return "\r\n";
    case 3:
      return random() % 4 ? "  " : "";
    default:
      return " ";
  }
}

// A text cut at a random place, so that it may end inside a token.
std::string AwkwardText(std::mt19937& random) {
  std::string text;
  const std::size_t length = 20 + random() % 500;
  while (text.size() < length) text += AwkwardToken(random) + AwkwardBlanks(random);
  return text.substr(0, length);
}

std::string Shown(const std::string& text) {
  std::string shown;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    static const char kHex[] = "0123456789ABCDEF";
    if (c >= 0x21 && c < 0x7F && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      shown += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    }
  }
  return shown;
}

std::string Trace(const CellReader& reader, std::size_t capacity, std::size_t cells) {
  std::vector<char> buffer(capacity);
  rt::TextReader in(buffer.data(), buffer.size(), reader.scan);
  in.Open("in");
  const std::string trace = testutil::TraceRows(in, cells);
  in.Close();
  return trace;
}

// Buffer sizes that put every byte of a short text at a refill, and a few larger ones.
std::vector<std::size_t> Capacities() {
  std::vector<std::size_t> sizes;
  for (std::size_t c = rt::TextReader::kMinCapacity; c < rt::TextReader::kMinCapacity + 72; ++c) {
    sizes.push_back(c);
  }
  for (std::size_t c : {200u, 257u, 1024u, 4096u}) sizes.push_back(c);
  return sizes;
}

// Rows of one cell up to rows longer than any text here, where a row never ends in the middle.
constexpr std::size_t kRowWidths[] = {1, 5, 16, 37, 10000};

class CellReadersTest : public ::testing::Test {
 protected:
  void SetUp() override { testutil::TakePendingError(); }
  void TearDown() override { testutil::TakePendingError(); }

  // Compares every reader this CPU runs with the reference on `text` through buffers of each
  // capacity; false after the first difference, which it reports. Counts, by reader, the texts
  // it read as the reference did and the windows it packed where it counts them
  // (TakePackedWindows).
  bool ReadAlike(const std::string& text, const std::string& what,
                 const std::vector<std::size_t>& capacities) {
    testutil::WriteFile("in", text);
    const CellReader& reference = readers_.back();
    std::vector<bool> compared(readers_.size(), false);
    for (std::size_t capacity : capacities) {
      for (std::size_t cells : kRowWidths) {
        const std::string want = Trace(reference, capacity, cells);
        for (std::size_t r = 0; r + 1 < readers_.size(); ++r) {
          const CellReader& reader = readers_[r];
          const std::string got = Trace(reader, capacity, cells);
          const std::int64_t packed = TakePackedWindows(reader);
          if (packed >= 0) packed_[r] = std::max<std::int64_t>(packed_[r], 0) + packed;
          if (got != want) {
            ADD_FAILURE() << reader.name << " reads otherwise than " << reference.name << " on "
                          << what << ", buffer " << capacity << ", rows of " << cells
                          << " cells; text '" << Shown(text) << "'\n got:\n"
                          << got << "\n want:\n"
                          << want;
            return false;
          }
          compared[r] = true;
        }
      }
    }
    for (std::size_t r = 0; r < readers_.size(); ++r) read_alike_[r] += compared[r] ? 1 : 0;
    return true;
  }

  // "name:N ..." for each reader but the reference, N as `of` gives it, -1 left out.
  std::string Tallied(const std::vector<std::int64_t>& of) const {
    std::string text;
    for (std::size_t r = 0; r + 1 < readers_.size(); ++r) {
      if (of[r] < 0) continue;
      text +=
          (text.empty() ? "" : " ") + std::string(readers_[r].name) + ":" + std::to_string(of[r]);
    }
    return text;
  }

  const std::vector<CellReader> readers_ = CellReadersUnderTest();
  // By reader, as ReadAlike counts them; the reference's place unused.
  std::vector<std::int64_t> read_alike_ = std::vector<std::int64_t>(readers_.size(), 0);
  std::vector<std::int64_t> packed_ = std::vector<std::int64_t>(readers_.size(), -1);
  testutil::ScopedTempDir dir_;
};

TEST_F(CellReadersTest, ReadAsTokenByTokenOnRandomAwkwardTexts) {
  std::mt19937 random(20240611);
  const std::vector<std::size_t> capacities = Capacities();
  for (const CellReader& reader : readers_) TakePackedWindows(reader);
  for (int i = 0; i < 120; ++i) {
    if (!ReadAlike(AwkwardText(random), "random text " + std::to_string(i), capacities)) return;
  }
  // Named in the test report and the stages' facts, so that a run on another system shows what
  // the readers were compared with the token-by-token read on there, on how many texts.
  testutil::RecordFact("readers_checked", Tallied(read_alike_));
  testutil::RecordFact("readers_vector_work", Tallied(packed_));
}

// Texts that hold each awkward kind where the vector paths meet it: after a run of plain
// tokens long enough to fill a window, at every place of the window, and at every place of
// the smallest buffer's refills; then again after a window's worth of plain tokens, so that
// the kind may also run from one window into a window that holds nothing else.
TEST_F(CellReadersTest, ReadAsTokenByTokenOnEachAwkwardKind) {
  const std::vector<std::string> kKinds[] = {
      {"-5", "+5", "-", "+"},                                // signs
      {"$1f", "x1F", "X1f", "0x1F", "0X1f", "0xg"},          // hexadecimal forms
      {"1234", "0255", "00007", "123456789", "1234567890"},  // past three digits
      {"9/", "9:", "/9", ":9", "!", "\x7F"},                 // the digits' and blanks' neighbours
      {"\x80", "\xFF", "5\x80"},                             // bytes from 0x80 up
      {std::string(1, '\x1A') + "5", "5\x1A"},               // the end of the text
      {"\r", "\n", "\r\n", "\n\r", std::string(1, '\0'), "\x1B", "\x19"},  // control bytes
      {std::string(32, '0') + "7", std::string(31, '0') + "17", std::string(33, '1')},  // the cut
  };
  const std::vector<std::size_t> capacities = {rt::TextReader::kMinCapacity, 4096};
  for (const std::vector<std::string>& group : kKinds) {
    for (const std::string& kind : group) {
      for (std::size_t shift = 0; shift < rt::TextReader::kMinCapacity; ++shift) {
        // The reader takes the first token itself, so the blanks after it move the window.
        std::string text = "7 " + std::string(shift, ' ');
        for (int i = 0; i < 12; ++i) text += std::to_string(i * 23 % 256) + " ";
        text += kind + " 8 99 100 ";
        for (int i = 0; i < 24; ++i) text += std::to_string(i * 37 % 256) + " ";
        text += kind + "\r\n" + "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
        const std::string what = "kind '" + Shown(kind) + "' after " + std::to_string(shift);
        if (!ReadAlike(text, what, capacities)) return;
      }
    }
  }
}

// Rows as wide as the Image holds, 1000 to 1501 cells of one to three digits each, read by
// every reader as the loader reads them: each must store exactly the values written. CPUs
// without AVX2 read every cell token by token, rows far wider than the awkward texts above.
TEST_F(CellReadersTest, ReadWideRowsAsWritten) {
  for (const std::size_t width : {std::size_t{1000}, std::size_t{1250}, std::size_t{1501}}) {
    constexpr int kRows = 3;
    std::string text;
    std::vector<std::uint8_t> want;
    for (int r = 0; r < kRows; ++r) {
      for (std::size_t c = 0; c < width; ++c) {
        const auto value =
            static_cast<std::uint8_t>((static_cast<std::size_t>(r) * 131 + c * 7) % 256);
        want.push_back(value);
        text += std::to_string(value) + (c + 1 < width ? " " : "\r\n");
      }
    }
    testutil::WriteFile("in", text);
    // A small buffer, refilled inside each row, and one as large as the program's, which holds
    // a whole row, so that one call stores every cell of it.
    for (const std::size_t capacity : {std::size_t{4096}, std::size_t{256 * 1024}})
      for (const CellReader& reader : CellReadersUnderTest()) {
        std::vector<char> buffer(capacity);
        rt::TextReader in(buffer.data(), buffer.size(), reader.scan);
        in.Open("in");
        std::vector<std::uint8_t> got(want.size(), 0);
        for (int r = 0; r < kRows; ++r) {
          std::uint8_t* row = got.data() + static_cast<std::size_t>(r) * width;
          for (std::size_t j = 0; j < width;) {
            const std::size_t taken = in.ReadCells(row + j, width - j);
            if (taken == 0) {
              std::int32_t value = -1;
              in.ReadInt(&value);
              row[j++] = static_cast<std::uint8_t>(value);
            }
            j += taken;
          }
          in.SkipLine();
        }
        in.Close();
        EXPECT_EQ(testutil::TakePendingError(), rt::kOk)
            << reader.name << ", rows of " << width << ", buffer " << capacity;
        EXPECT_EQ(got, want) << reader.name << " reads other values in rows of " << width
                             << " cells through a buffer of " << capacity;
      }
  }
}

// What the reader itself would take at `p`: a plain number of one to nine digits after
// blanks, ending before `end` in a byte that is no token byte. Null if not.
const unsigned char* ShortNumberAt(const unsigned char* p, const unsigned char* end,
                                   std::uint32_t* value) {
  while (p < end && rt::IsBlank(*p)) ++p;
  std::uint32_t v = 0;
  int digits = 0;
  for (; p < end && *p >= '0' && *p <= '9' && digits < 10; ++p, ++digits) v = v * 10 + (*p - '0');
  if (digits == 0 || digits > 9 || p == end || rt::IsTokenByte(*p)) return nullptr;
  *value = v;
  return p;
}

// A scanner takes only what the reader would, stops just after the last token it takes, never
// stores more cells than asked for, and on plain text leaves no more than a window's worth.
TEST(CellScanners, TakeWhatTheReaderWouldAndStopJustAfterIt) {
  std::mt19937 random(7);
  std::vector<std::string> texts, plain;
  for (int i = 0; i < 60; ++i) texts.push_back(AwkwardText(random));
  for (int i = 0; i < 20; ++i) {
    std::string text;
    while (text.size() < 300) text += Digits(random, 1 + static_cast<int>(random() % 3)) + " ";
    plain.push_back(text);
    texts.push_back(text);
  }
  // Rows whose values all have one digit, or all three, so that tokens end a fixed stride
  // apart through whole windows; then values of any width from a random place on.
  for (int digits : {1, 3}) {
    for (int i = 0; i < 4; ++i) {
      std::string text;
      const std::size_t uniform = i == 0 ? 300 : 100 + random() % 150;
      while (text.size() < uniform) text += Digits(random, digits) + " ";
      while (text.size() < 300) text += Digits(random, 1 + static_cast<int>(random() % 3)) + " ";
      plain.push_back(text);
      texts.push_back(text);
    }
  }
  for (const CellReader& reader : CellReadersUnderTest()) {
    if (reader.scan == nullptr) continue;
    for (const std::string& text : texts) {
      // Exactly the text's bytes, so that a read past its end is a fault for the sanitizers.
      const std::vector<unsigned char> bytes(text.begin(), text.end());
      const unsigned char* const end = bytes.data() + bytes.size();
      for (std::size_t start = 0; start < bytes.size(); ++start) {
        for (std::size_t count : {1u, 2u, 7u, 16u, 33u, 1000u}) {
          std::vector<std::uint8_t> out(count, 0);
          const unsigned char* p = bytes.data() + start;
          const std::size_t got = reader.scan(&p, end, out.data(), count);
          ASSERT_LE(got, count) << reader.name;
          const unsigned char* want_p = bytes.data() + start;
          for (std::size_t k = 0; k < got; ++k) {
            std::uint32_t value = 0;
            want_p = ShortNumberAt(want_p, end, &value);
            ASSERT_NE(want_p, nullptr) << reader.name << " took a token the reader leaves, cell "
                                       << k << " from " << start << " of '" << Shown(text) << "'";
            ASSERT_EQ(out[k], static_cast<std::uint8_t>(value))
                << reader.name << ", cell " << k << " from " << start << " of '" << Shown(text)
                << "'";
          }
          ASSERT_EQ(p - bytes.data(), want_p - bytes.data())
              << reader.name << " stops elsewhere than after its last token, " << got
              << " cells from " << start << " of '" << Shown(text) << "'";
        }
      }
    }
    for (const std::string& text : plain) {
      const std::vector<unsigned char> bytes(text.begin(), text.end());
      const unsigned char* p = bytes.data();
      std::vector<std::uint8_t> out(bytes.size());
      reader.scan(&p, bytes.data() + bytes.size(), out.data(), out.size());
      EXPECT_LE(bytes.data() + bytes.size() - p, 64)
          << reader.name << " leaves plain text to the reader: '" << text << "'";
    }
  }
}

}  // namespace
}  // namespace gridcount
