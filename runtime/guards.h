// Range and overflow guards. A failed guard ends the run with ERangeError or EIntOverflow,
// naming the place of the guard. The last parameter of each is its caller's source line,
// which keeps the failure paths of different guards apart (see EndFailurePath); leave it out.
#ifndef RUNTIME_GUARDS_H_
#define RUNTIME_GUARDS_H_

#include <cstdint>

#include "runtime/failure.h"

namespace rt {

// Stops the run unless lo <= index <= hi.
[[gnu::always_inline]] inline void RangeGuard(std::int32_t index, std::int32_t lo, std::int32_t hi,
                                              std::uint32_t site = __builtin_LINE()) {
  if (__builtin_expect(index < lo || index > hi, 0)) {
    FailRangeError();
    EndFailurePath(site);
  }
}

[[gnu::always_inline]] inline std::int32_t CheckedAdd(std::int32_t a, std::int32_t b,
                                                      std::uint32_t site = __builtin_LINE()) {
  std::int32_t sum;
  if (__builtin_expect(__builtin_add_overflow(a, b, &sum), 0)) {
    FailIntOverflow();
    EndFailurePath(site);
  }
  return sum;
}

[[gnu::always_inline]] inline std::int32_t CheckedSub(std::int32_t a, std::int32_t b,
                                                      std::uint32_t site = __builtin_LINE()) {
  std::int32_t difference;
  if (__builtin_expect(__builtin_sub_overflow(a, b, &difference), 0)) {
    FailIntOverflow();
    EndFailurePath(site);
  }
  return difference;
}

[[gnu::always_inline]] inline std::int32_t CheckedMul(std::int32_t a, std::int32_t b,
                                                      std::uint32_t site = __builtin_LINE()) {
  std::int32_t product;
  if (__builtin_expect(__builtin_mul_overflow(a, b, &product), 0)) {
    FailIntOverflow();
    EndFailurePath(site);
  }
  return product;
}

// Adds to a byte cell and stops the run if the sum carries past 255.
[[gnu::always_inline]] inline std::uint8_t CheckedByteAdd(std::uint8_t cell, std::uint8_t add,
                                                          std::uint32_t site = __builtin_LINE()) {
  std::uint8_t sum;
  if (__builtin_expect(__builtin_add_overflow(cell, add, &sum), 0)) {
    FailIntOverflow();
    EndFailurePath(site);
  }
  return sum;
}

}  // namespace rt

#endif  // RUNTIME_GUARDS_H_
