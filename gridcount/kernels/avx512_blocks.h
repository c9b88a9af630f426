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
  // A vector's lanes in up to 2 pieces, where a run of columns with undecided anchors ends
  // inside it: case 8's compares fall from 1.49 to 1.24 times the floor. A piece costs a masked
  // load per Pattern cell, about what the compares it saves cost, so a block loads pieces for
  // its pieced vectors alone: its count then takes about 2% longer than with one piece on an
  // AMD EPYC with AVX-512, and whole runs as long within their noise. Loading pieces for every
  // vector of such a block, and 3 pieces, were slower (bench/README.md).
  static constexpr int kPieces = 2;
};

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_AVX512_BLOCKS_H_
