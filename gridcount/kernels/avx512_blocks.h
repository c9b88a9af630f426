// The AVX-512 kernel's block shape, shared with the 64-lane test kernel so that the compares
// it counts on any CPU are the AVX-512 kernel's.
#ifndef GRIDCOUNT_KERNELS_AVX512_BLOCKS_H_
#define GRIDCOUNT_KERNELS_AVX512_BLOCKS_H_

namespace gridcount {

struct Avx512Blocks {
  // 5 anchor rows by 4 vectors: 20 accumulators, 4 Image vectors and a broadcast cell fit in
  // the 32 vector registers, and the bands of 10 rows split into whole blocks (other shapes
  // measured: bench/README.md).
  static constexpr int kRows = 5;
  static constexpr int kVecs = 4;
  // Each vector in one piece. Packing a vector's lanes in up to 3 pieces cut case 8's compares
  // from 1.49 to 1.20 times the floor, but on an AMD EPYC with AVX-512 its count took 14.2 ms
  // where one piece took 10.8 (2 pieces: 13.2): every piece's masked load costs about as much
  // as the compares it saves, and the compares already run at the vector units' rate
  // (bench/README.md). More pieces would need the op struct's masked load back (MaskOf and
  // LoadInto, as the 64-lane test op struct keeps them).
  static constexpr int kPieces = 1;
};

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_AVX512_BLOCKS_H_
