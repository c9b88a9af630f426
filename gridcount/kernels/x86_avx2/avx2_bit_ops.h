// The bit counter's 256-bit op struct (gridcount/kernels/ops.h, ops::BitOps), for the AVX2
// bits file and the AVX-512 one, which counts Patterns of several values with it: compiled
// there for AVX-512VL it has 32 registers and finishes by 64-byte compares
// (GRIDCOUNT_BITS256_FINISH64). Like the generic templates it includes nothing and opens no
// namespace: each file includes it inside its own, after <immintrin.h>.
struct Bits256 {
  static constexpr int kBytes = 32;
  static constexpr int kWords = 4;
  // 5 rows by 3 vectors where the Pattern holds one value: 15 accumulators share each load.
  static constexpr int kOneValueRows = 5;
  static constexpr int kOneValueVecs = 3;
  static constexpr int kVecs = 6;
  using Vec = __m256i;
  static Vec Zero() { return _mm256_setzero_si256(); }
  static Vec Load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static Vec LoadWords(const std::uint64_t* w) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
  }
  static void StoreWords(std::uint64_t* w, Vec v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), v);
  }
  static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
  static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
  static bool IsZero(Vec v) { return _mm256_testz_si256(v, v) != 0; }
  static std::int64_t Popcount(Vec v) {
    std::uint64_t w[kWords];
    StoreWords(w, v);
    return __builtin_popcountll(w[0]) + __builtin_popcountll(w[1]) + __builtin_popcountll(w[2]) +
           __builtin_popcountll(w[3]);
  }
  static std::uint64_t EqualMask64(const std::uint8_t* p, std::uint8_t v) {
    const __m256i b = _mm256_set1_epi8(static_cast<char>(v));
    const auto lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load(p), b)));
    const auto hi =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load(p + 32), b)));
    return lo | static_cast<std::uint64_t>(hi) << 32;
  }
  // out's words k: w[k] >> s | w[k + 1] << (64 - s); copy 0 is the words themselves (a shift
  // by 64 gives 0 on the CPU, but not in every emulation of it).
  static void StoreShifted(std::uint8_t* out, const std::uint64_t* w, int s) {
    __m256i bits = LoadWords(w);
    if (s != 0) {
      bits = _mm256_or_si256(_mm256_srl_epi64(bits, _mm_cvtsi32_si128(s)),
                             _mm256_sll_epi64(LoadWords(w + 1), _mm_cvtsi32_si128(64 - s)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bits);
  }
#ifdef GRIDCOUNT_BITS256_FINISH64
  static constexpr int kFinishBytes = 64;
  static constexpr int kFinishLaneBits = 1;
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    return _mm512_cmpneq_epi8_mask(_mm512_loadu_si512(p), _mm512_loadu_si512(q));
  }
#else
  static constexpr int kFinishBytes = 32;
  static constexpr int kFinishLaneBits = 1;
  static std::uint64_t Differ(const std::uint8_t* p, const std::uint8_t* q) {
    return static_cast<std::uint32_t>(~_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load(p), Load(q))));
  }
#endif
};
