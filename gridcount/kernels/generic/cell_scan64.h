// The 64-byte cell scanner: one window of text a step, it takes every token of one to three
// digits that ends in a blank before the first byte of anything else, and compresses the
// tokens' values into the cells. Written over an op struct `V` of 64 byte lanes, so that the
// tests run it on any CPU through a portable struct and only the thin AVX-512 one needs the CPU.
//
// Plain text goes through windows side by side, each carrying the one before's digits, so no
// window waits on where the last one's tokens ended. Any window that holds something else, or
// more tokens than the row has room for, goes instead to a loop that starts each window just
// after the last token taken and stops exactly where it must.
//
//   Vec                  64 bytes
//   Load(p)              the 64 bytes from p, unaligned
//   Broadcast(b)         b in every lane
//   Add(a, b), Sub(a, b) lane by lane, modulo 256
//   AtMost(a, b)         lane mask: bit t set where lane t of a <= lane t of b, unsigned
//   Equal(a, b)          lane mask: bit t set where lane t of a == lane t of b
//   ZeroUnless(m, v)     v in the lanes whose bit of m is set, 0 in the others
//   Permute(index, v)    lane t holds lane (index lane t) % 64 of v
//   Permute2(index, v, before)
//                        lane t holds lane i = (index lane t) % 128 of v for i < 64, else
//                        lane i - 64 of before
//   Compress(m, v)       the lanes of v whose bit of m is set, in order, packed into the first
//                        lanes; 0 in the lanes after them
//   Store(out, m, v)     out[t] = lane t of v where bit t of m is set; no other byte written
//
// A generic file (gridcount/kernels/ops.h), included after <cstddef>, <cstdint>,
// runtime/text_reader.h and generic/blank.h.

constexpr int kWindow = 64;

// A whole vector of bytes to load.
struct Bytes {
  unsigned char at[kWindow];
};

// Lane t names lane t - n, counted back into a second vector in front: a Permute2 by it moves
// every byte n lanes up and the last n bytes of `before` into the first lanes.
template <class V>
constexpr Bytes Back(int n) {
  Bytes b{};
  for (int t = 0; t < kWindow; ++t) {
    b.at[t] = static_cast<unsigned char>((t - n) & (2 * kWindow - 1));
  }
  return b;
}

// Lane d holds d times `factor` in 8 bits, for each digit d: looked up rather than multiplied,
// as there is no byte multiply.
template <class V>
constexpr Bytes Times(int factor) {
  Bytes b{};
  for (int d = 0; d <= 9; ++d) b.at[d] = static_cast<unsigned char>(d * factor % 256);
  return b;
}

// Each operation of V with exactly the type the scanner calls it with, checked by the
// compiler alone: a struct that lacks one or gives it another type does not compile.
template <class V>
constexpr bool ScanOps() {
  using Vec = typename V::Vec;
  using Mask = std::uint64_t;
  static_assert(sizeof(static_cast<Vec (*)(const unsigned char*)>(&V::Load)) != 0, "Load");
  static_assert(sizeof(static_cast<Vec (*)(std::uint8_t)>(&V::Broadcast)) != 0, "Broadcast");
  static_assert(sizeof(static_cast<Vec (*)(Vec, Vec)>(&V::Add)) != 0, "Add");
  static_assert(sizeof(static_cast<Vec (*)(Vec, Vec)>(&V::Sub)) != 0, "Sub");
  static_assert(sizeof(static_cast<Mask (*)(Vec, Vec)>(&V::AtMost)) != 0, "AtMost");
  static_assert(sizeof(static_cast<Mask (*)(Vec, Vec)>(&V::Equal)) != 0, "Equal");
  static_assert(sizeof(static_cast<Vec (*)(Mask, Vec)>(&V::ZeroUnless)) != 0, "ZeroUnless");
  static_assert(sizeof(static_cast<Vec (*)(Vec, Vec)>(&V::Permute)) != 0, "Permute");
  static_assert(sizeof(static_cast<Vec (*)(Vec, Vec, Vec)>(&V::Permute2)) != 0, "Permute2");
  static_assert(sizeof(static_cast<Vec (*)(Mask, Vec)>(&V::Compress)) != 0, "Compress");
  static_assert(sizeof(static_cast<void (*)(std::uint8_t*, Mask, Vec)>(&V::Store)) != 0, "Store");
  return true;
}

// One window of text: each byte's digit value (meaningless where it is no digit), and which
// bytes are digits and which blanks.
template <class V>
struct Window {
  typename V::Vec digit;
  std::uint64_t digits, blanks;
};

template <class V>
Window<V> Classify(const unsigned char* p) {
  const typename V::Vec bytes = V::Load(p);
  const typename V::Vec digit = V::Sub(bytes, V::Broadcast('0'));
  return {
      digit, V::AtMost(digit, V::Broadcast(9)),
      V::AtMost(bytes, V::Broadcast(0x20)) & ~V::Equal(bytes, V::Broadcast(rt::kEndOfTextByte))};
}

// At each digit, its value plus ten times the digit before it and a hundred times the one
// before that, where those are digits of the same run: bit t of `one_back` and `two_back`
// tells whether the byte one or two places before byte t is a digit, those places reaching
// into `digit_before`, the digit values of the window in front.
template <class V>
typename V::Vec Values(typename V::Vec digit, typename V::Vec digit_before, std::uint64_t one_back,
                       std::uint64_t two_back) {
  static constexpr Bytes kOneBack = Back<V>(1);
  static constexpr Bytes kTwoBack = Back<V>(2);
  static constexpr Bytes kTens = Times<V>(10);
  static constexpr Bytes kHundreds = Times<V>(100);
  const typename V::Vec tens =
      V::ZeroUnless(one_back, V::Permute2(V::Load(kOneBack.at), digit, digit_before));
  const typename V::Vec hundreds =
      V::ZeroUnless(one_back & two_back, V::Permute2(V::Load(kTwoBack.at), digit, digit_before));
  return V::Add(V::Add(digit, V::Permute(tens, V::Load(kTens.at))),
                V::Permute(hundreds, V::Load(kHundreds.at)));
}

// The bytes of a window that no token of it can run through: anything but a digit or a blank
// (a sign, a letter, 0x1A, a byte from 0x80 up), and the fourth digit of a run, counted into
// `digits_before`, the digits of the window in front (0 where its bytes count as no digit).
// Such a byte ends what a window can take: its token goes to the reader.
template <class V>
std::uint64_t OddBytes(std::uint64_t digits, std::uint64_t blanks, std::uint64_t digits_before) {
  const std::uint64_t one_back = digits << 1 | digits_before >> 63;
  const std::uint64_t two_back = digits << 2 | digits_before >> 62;
  const std::uint64_t three_back = digits << 3 | digits_before >> 61;
  return ~(digits | blanks) | (digits & one_back & two_back & three_back);
}

// Takes tokens window by window from `*pos` on, while every byte of a window is a digit or a
// blank, no run of digits is longer than three, the byte after the window is in the text and
// the row has room for the window's tokens. A token that runs past a window's end is taken in
// the next. Leaves *pos just after the last token taken; returns how many it took.
template <class V>
std::size_t ScanPlainWindows(const unsigned char** pos, const unsigned char* end, std::uint8_t* out,
                             std::size_t count) {
  const unsigned char* p = *pos;
  const unsigned char* taken_end = p;
  std::size_t n = 0;
  // The bytes before the first window count as no digit.
  typename V::Vec digit_before = V::Broadcast(0);
  std::uint64_t digits_before = 0;
  while (end - p > kWindow) {
    const Window<V> at = Classify<V>(p);
    const std::uint64_t digits = at.digits;
    // Bit t: the byte k places before byte t is a digit, into the window before.
    const std::uint64_t one_back = digits << 1 | digits_before >> 63;
    const std::uint64_t two_back = digits << 2 | digits_before >> 62;
    if (OddBytes<V>(digits, at.blanks, digits_before) != 0) break;
    // A digit followed by a blank ends a token; the byte after the window tells for its last.
    const std::uint64_t blank_after = IsBlank(p[kWindow]) ? std::uint64_t{1} << 63 : 0;
    const std::uint64_t taken = digits & (at.blanks >> 1 | blank_after);
    const std::size_t cells = static_cast<std::size_t>(__builtin_popcountll(taken));
    if (cells > count - n) break;
    if (taken != 0) {
      V::Store(out + n, (std::uint64_t{1} << cells) - 1,
               V::Compress(taken, Values<V>(at.digit, digit_before, one_back, two_back)));
      n += cells;
      taken_end = p + kWindow - __builtin_clzll(taken);
    }
    digit_before = at.digit;
    digits_before = digits;
    p += kWindow;
  }
  *pos = taken_end;
  return n;
}

// A CellScanner (runtime/text_reader.h) over V.
template <class V>
std::size_t ScanCells(const unsigned char** pos, const unsigned char* end, std::uint8_t* out,
                      std::size_t count) {
  static_assert(ScanOps<V>());
  const unsigned char* p = *pos;
  std::size_t n = ScanPlainWindows<V>(&p, end, out, count);
  // The byte before each window here counts as no digit.
  const typename V::Vec none = V::Broadcast(0);
  while (n < count && end - p >= kWindow) {
    const Window<V> at = Classify<V>(p);
    const std::uint64_t digits = at.digits;
    const std::uint64_t odd = OddBytes<V>(digits, at.blanks, 0);
    const std::uint64_t before_odd = (odd - 1) & ~odd;
    // A token is taken where its last digit is followed by a blank that comes before the first
    // odd byte; at the window's last byte what follows is unknown, so no token ends there.
    std::uint64_t taken = digits & ~(digits >> 1) & at.blanks >> 1 & before_odd >> 1;
    if (taken == 0) break;
    // A token has a blank after it, so a window holds at most 32 and the store's mask below
    // fits.
    std::size_t cells = static_cast<std::size_t>(__builtin_popcountll(taken));
    const std::size_t room = count - n;
    // Only at a row's end: the tokens past the row's last cell are left for its next row.
    for (; cells > room; --cells) taken &= ~(std::uint64_t{1} << (63 - __builtin_clzll(taken)));
    V::Store(out + n, (std::uint64_t{1} << cells) - 1,
             V::Compress(taken, Values<V>(at.digit, none, digits << 1, digits << 2)));
    n += cells;
    p += kWindow - __builtin_clzll(taken);  // just past the last token taken
  }
  *pos = p;
  return n;
}
