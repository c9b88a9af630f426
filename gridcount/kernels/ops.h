// The op struct: the vector operations the generic templates (generic/row_sweep.h,
// generic/blocked.h) are written over. Each instruction-set file defines one, `V`, for its
// set, in its unnamed namespace, and instantiates the templates with it. A struct need supply
// only what the templates it serves use; each template states its needs as a compile-time check
// below, so a struct that lacks an operation, gives it another type, or has lanes that would
// read past the grid's slack or overflow a 64-bit lane mask does not compile.
//
//   kLanes               lanes of 8 bits in a Vec
//   kLaneBits            bits per lane in a lane mask (1 where the instruction set gathers a
//                        bit per lane; a wider spacing lets a set without such an instruction
//                        build its masks from a narrowed vector)
//   Vec                  the vector type
//   Load(p)              kLanes cells from p, unaligned
//   Broadcast(v)         the value v in every lane
//   FirstLanes(n)        lanes 0 .. n-1 all ones, the others 0 (0 <= n <= kLanes)
//   FromMask(m)          lanes all ones where bit t of m is set, 0 where it is clear (bits
//                        from kLanes on are ignored)
//   Equal(a, b)          all ones in the lanes where a and b are equal, 0 elsewhere
//   And(a, b)            a & b
//   OrDiffer(acc, a, b)  acc | (a ^ b)
//   AllLanes(v)          whether every lane of v is all ones (v a result of Equal or And)
//   NoLane(v)            whether every lane of v is 0
//   CountLanes(v)        how many lanes of v are all ones (v a result of Equal or And)
//   ZeroLanes(v)         lane mask: bit kLaneBits * t set where lane t of v is 0
//   Differ(p, q)         lane mask: bit kLaneBits * t set where the cells at p + t and q + t
//                        differ
//   kBlockRows           the blocked counter's block shape: anchor rows, and vectors of
//   kBlockVecs           anchors along them (gridcount/kernels/generic/blocked.h)
// Lane masks are uint64_t, every bit not named above clear.
//
// The generic files (gridcount/kernels/generic/): code written once and compiled once per
// instruction set, inside that set's own namespace, so that every function of it, templates
// and helpers alike, has internal linkage and that file's flags alone. An out-of-line copy of
// an inline function shared with other files (as a Debug build makes of each) could otherwise
// be compiled with AVX2 flags and be the one the linker keeps for every caller.
//   - A generic file includes nothing and opens no namespace. Its first lines name the headers
//     it needs; whatever else it calls it defines itself (as generic/blank.h does rt::IsBlank,
//     checked against it by the compiler alone) or takes from V or the compiler's builtins.
//   - The instruction-set file includes the std headers and ops.h first, with every header the
//     generic files name, then the generic files inside its own namespaces:
//       namespace gridcount { namespace <set> { namespace { #include "...generic/x.h" ... } } }
//     and defines its op struct there too. Its functions declared in the set's header (those
//     the records name) are defined after the unnamed namespace and call the templates.
//   - Only declarations, constants, types and constexpr functions evaluated by the compiler
//     may come from the headers: a header's inline function called at run time is the fault
//     this prevents. Stage 10 checks every build's objects with nm: no weak symbol defined in
//     an object built with an instruction set's flags is defined in another object
//     (tests/stages/isa_symbols.sh).
// The checks below are evaluated by the compiler alone and leave no code.
#ifndef GRIDCOUNT_KERNELS_OPS_H_
#define GRIDCOUNT_KERNELS_OPS_H_

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gridcount/grid.h"

namespace gridcount {
namespace ops {

// Each check casts the operation's address to a function of exactly the type it must have,
// in an unevaluated sizeof: a struct whose operation is missing or differs in a parameter or
// the result does not compile.

// The lanes: a load starts at most at a case's last cell, so its lanes must fit the slack
// behind the grids; a lane mask must fit one 64-bit word.
template <class V>
constexpr bool LanesFit() {
  static_assert(std::is_integral_v<decltype(V::kLanes)> && V::kLanes >= 1,
                "an op struct names its lane count kLanes");
  static_assert(static_cast<std::size_t>(V::kLanes) <= kGridSlack,
                "a load of kLanes cells would read past the grids' slack");
  return true;
}

// What the row sweep uses.
template <class V>
constexpr bool RowSweepOps() {
  static_assert(LanesFit<V>());
  using Vec = typename V::Vec;
  static_assert(sizeof(static_cast<Vec (*)(const std::uint8_t*)>(&V::Load)) != 0, "Load");
  static_assert(sizeof(static_cast<Vec (*)(std::uint8_t)>(&V::Broadcast)) != 0, "Broadcast");
  static_assert(sizeof(static_cast<Vec (*)(std::int32_t)>(&V::FirstLanes)) != 0, "FirstLanes");
  static_assert(sizeof(static_cast<Vec (*)(Vec, Vec)>(&V::Equal)) != 0, "Equal");
  static_assert(sizeof(static_cast<Vec (*)(Vec, Vec)>(&V::And)) != 0, "And");
  static_assert(sizeof(static_cast<bool (*)(Vec)>(&V::AllLanes)) != 0, "AllLanes");
  static_assert(sizeof(static_cast<bool (*)(Vec)>(&V::NoLane)) != 0, "NoLane");
  static_assert(sizeof(static_cast<std::int32_t (*)(Vec)>(&V::CountLanes)) != 0, "CountLanes");
  return true;
}

// What the blocked counter uses.
template <class V>
constexpr bool BlockedOps() {
  static_assert(LanesFit<V>());
  static_assert(V::kLaneBits >= 1 && V::kLanes * V::kLaneBits <= 64,
                "a lane mask of kLanes lanes of kLaneBits bits must fit 64 bits");
  static_assert(V::kBlockRows >= 1 && V::kBlockRows <= 32,
                "a block's rows are bits of 32 for the block plan");
  static_assert(V::kBlockVecs >= 1, "a block has a vector at least");
  using Vec = typename V::Vec;
  static_assert(sizeof(static_cast<Vec (*)(const std::uint8_t*)>(&V::Load)) != 0, "Load");
  static_assert(sizeof(static_cast<Vec (*)(std::uint8_t)>(&V::Broadcast)) != 0, "Broadcast");
  static_assert(sizeof(static_cast<Vec (*)(std::uint64_t)>(&V::FromMask)) != 0, "FromMask");
  static_assert(sizeof(static_cast<Vec (*)(Vec, Vec, Vec)>(&V::OrDiffer)) != 0, "OrDiffer");
  static_assert(sizeof(static_cast<std::uint64_t (*)(Vec)>(&V::ZeroLanes)) != 0, "ZeroLanes");
  using Cells = const std::uint8_t*;
  static_assert(sizeof(static_cast<std::uint64_t (*)(Cells, Cells)>(&V::Differ)) != 0, "Differ");
  return true;
}

// What the bit counter uses (gridcount/kernels/generic/bit_counter.h). Its vectors hold bits,
// one per anchor or Image cell:
//   kBytes, kWords       bytes and 64-bit words in a Vec (8 <= kBytes <= 64)
//   Zero()               no bit set
//   Load(p)              kBytes bytes of a bit row from p, unaligned: bit t of the vector is
//                        bit t % 8 of byte t / 8, whatever the CPU's byte order
//   LoadWords(w)         words w[0 .. kWords), bit t of the vector being bit t % 64 of
//                        w[t / 64]; StoreWords(w, v) the reverse
//   And, Or              a & b, a | b
//   IsZero(v)            whether no bit of v is set
//   Popcount(v)          how many bits of v are set
//   EqualMask64(p, v)    bit t set where cell p[t] == v, 0 <= t < 64
//   StoreShifted(out, w, s)  kBytes bytes of a bit row at out (laid out as Load reads them)
//                        holding bits s .. s + 8 kBytes - 1 of the words w[0 .. kWords],
//                        0 <= s < 8: the shifted copies of a bit row
//   kFinishBytes         cells Differ compares at once (at most the grids' slack)
//   kFinishLaneBits      bits of its mask per cell
//   Differ(p, q)         mask: bits kFinishLaneBits * t .. of it nonzero where p[t] != q[t]
//   kOneValueRows        a one-value block's anchor rows, which share each load
//   kOneValueVecs        a one-value block's vectors; kVecs: a block's with several values
template <class V>
constexpr bool BitOps() {
  static_assert(V::kBytes >= 8 && V::kBytes <= 64 && V::kBytes % 8 == 0 &&
                    V::kWords * 8 == V::kBytes,
                "a Vec of bits is whole words, at most 64 bytes");
  static_assert(static_cast<std::size_t>(V::kFinishBytes) <= kGridSlack &&
                    V::kFinishBytes * V::kFinishLaneBits <= 64,
                "a byte compare stays in the grids' slack and its mask in 64 bits");
  static_assert(V::kOneValueRows >= 1 && V::kOneValueVecs >= 1 && V::kVecs >= 1,
                "a block has a row and a vector at least");
  using Vec = typename V::Vec;
  using Cells = const std::uint8_t*;
  using Words = const std::uint64_t*;
  static_assert(sizeof(static_cast<Vec (*)()>(&V::Zero)) != 0, "Zero");
  static_assert(sizeof(static_cast<Vec (*)(Cells)>(&V::Load)) != 0, "Load");
  static_assert(sizeof(static_cast<Vec (*)(Words)>(&V::LoadWords)) != 0, "LoadWords");
  static_assert(sizeof(static_cast<void (*)(std::uint64_t*, Vec)>(&V::StoreWords)) != 0,
                "StoreWords");
  static_assert(sizeof(static_cast<Vec (*)(Vec, Vec)>(&V::And)) != 0, "And");
  static_assert(sizeof(static_cast<Vec (*)(Vec, Vec)>(&V::Or)) != 0, "Or");
  static_assert(sizeof(static_cast<bool (*)(Vec)>(&V::IsZero)) != 0, "IsZero");
  static_assert(sizeof(static_cast<std::int64_t (*)(Vec)>(&V::Popcount)) != 0, "Popcount");
  static_assert(sizeof(static_cast<std::uint64_t (*)(Cells, std::uint8_t)>(&V::EqualMask64)) != 0,
                "EqualMask64");
  static_assert(
      sizeof(static_cast<void (*)(std::uint8_t*, Words, int)>(&V::StoreShifted)) != 0,
      "StoreShifted");
  static_assert(sizeof(static_cast<std::uint64_t (*)(Cells, Cells)>(&V::Differ)) != 0, "Differ");
  return true;
}

}  // namespace ops
}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_OPS_H_
