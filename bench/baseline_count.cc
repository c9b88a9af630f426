// The plain counter gridcount is timed against: reads ./trel.inp, counts each case with a
// scalar loop over anchors, rows and cells that leaves an anchor at its first mismatch, and
// writes one count per line to ./trel.sol. No vectors and no tricks: it is the yardstick.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr long kPatternSide = 151;
constexpr long kImageSide = 1501;

// Whitespace-separated unsigned decimals from a buffer holding the whole file.
class Numbers {
 public:
  Numbers(const char* begin, const char* end) : at_(begin), end_(end) {}

  // False at the end of the input.
  bool Next(long* value) {
    while (at_ < end_ && (*at_ < '0' || *at_ > '9')) ++at_;
    if (at_ == end_) return false;
    long v = 0;
    while (at_ < end_ && *at_ >= '0' && *at_ <= '9') {
      if (v < 1000000000) v = v * 10 + (*at_ - '0');  // saturates instead of overflowing
      ++at_;
    }
    *value = v;
    return true;
  }

 private:
  const char* at_;
  const char* end_;
};

bool ReadCells(Numbers& numbers, long count, std::vector<std::uint8_t>& cells) {
  cells.resize(static_cast<std::size_t>(count));
  for (long k = 0; k < count; ++k) {
    long v;
    if (!numbers.Next(&v)) return false;
    cells[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v);
  }
  return true;
}

// Kept out of main: inlined there, it loses its row pointers to the stack and runs at about
// two thirds of the speed, which would flatter whatever is compared with it.
__attribute__((noinline)) long Count(const std::vector<std::uint8_t>& pattern, long w1, long h1,
                                     const std::vector<std::uint8_t>& image, long w2, long h2) {
  long count = 0;
  for (long r = 0; r + h1 <= h2; ++r) {
    for (long c = 0; c + w1 <= w2 && c < w2; ++c) {
      bool match = true;
      for (long i = 0; i < h1 && match; ++i) {
        const std::uint8_t* pattern_row = pattern.data() + i * w1;
        const std::uint8_t* image_row = image.data() + (r + i) * w2 + c;
        for (long j = 0; j < w1; ++j) {
          if (pattern_row[j] != image_row[j]) {
            match = false;
            break;
          }
        }
      }
      if (match) ++count;
    }
  }
  return count;
}

}  // namespace

int main() {
  std::FILE* in = std::fopen("trel.inp", "rb");
  if (in == nullptr) {
    std::perror("trel.inp");
    return 1;
  }
  std::string text;
  char block[1 << 16];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;)
    text.append(block, got);
  std::fclose(in);

  Numbers numbers(text.data(), text.data() + text.size());
  std::string out;
  std::vector<std::uint8_t> pattern, image;
  long w1, h1, w2, h2;
  while (numbers.Next(&w1) && numbers.Next(&h1) && numbers.Next(&w2) && numbers.Next(&h2)) {
    if (h1 == 0) break;
    if (w1 > kPatternSide || h1 > kPatternSide || w2 > kImageSide || h2 > kImageSide) {
      std::fprintf(stderr, "case too large: %ld %ld %ld %ld\n", w1, h1, w2, h2);
      return 1;
    }
    if (!ReadCells(numbers, w1 * h1, pattern) || !ReadCells(numbers, w2 * h2, image)) break;
    out += std::to_string(Count(pattern, w1, h1, image, w2, h2));
    out += "\r\n";
  }

  std::FILE* sol = std::fopen("trel.sol", "wb");
  if (sol == nullptr || std::fwrite(out.data(), 1, out.size(), sol) != out.size() ||
      std::fclose(sol) != 0) {
    std::perror("trel.sol");
    return 1;
  }
  return 0;
}
