// The op struct: the vector operations the kernel templates (row_sweep.h, blocked.h) are
// written over. Each op-struct file defines one, `V`, for its instruction set, in its unnamed
// namespace, and instantiates the templates with it; every name below means the same in both
// templates, and a struct need supply only what the templates it serves use.
//
//   kLanes               lanes of 8 bits in a Vec
//   kLaneBits            bits per lane in a lane mask (1 where the instruction set gathers a
//                        bit per lane; a wider spacing lets a set without such an instruction
//                        build its masks from a narrowed vector)
//   Vec                  the vector type
//   Zero()               every lane 0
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
// Lane masks are uint64_t, every bit not named above clear.
//
// Every template instantiation names the file's own V, so each copy has internal linkage and
// is compiled with that file's flags only. For the same reason the templates call no inline
// function of another header (an out-of-line copy of it, compiled with AVX2 flags, could be
// the one the linker keeps for every caller), and no function of a kernel's own that is not
// defined out of line in a file without instruction-set flags: only compiler builtins and V.
#ifndef GRIDCOUNT_KERNELS_OPS_H_
#define GRIDCOUNT_KERNELS_OPS_H_
#endif  // GRIDCOUNT_KERNELS_OPS_H_
