// Range and overflow guards. A failed guard ends the run with ERangeError or EIntOverflow,
// naming the place of the guard.
#ifndef RUNTIME_GUARDS_H_
#define RUNTIME_GUARDS_H_

#include <cstdint>

#include "runtime/failure.h"

namespace rt {

// Stops the run unless lo <= index <= hi.
inline void RangeGuard(std::int32_t index, std::int32_t lo, std::int32_t hi) {
  if (__builtin_expect(index < lo || index > hi, 0)) FailRangeError();
}

inline std::int32_t CheckedAdd(std::int32_t a, std::int32_t b) {
  std::int32_t sum;
  if (__builtin_expect(__builtin_add_overflow(a, b, &sum), 0)) FailIntOverflow();
  return sum;
}

inline std::int32_t CheckedSub(std::int32_t a, std::int32_t b) {
  std::int32_t difference;
  if (__builtin_expect(__builtin_sub_overflow(a, b, &difference), 0)) FailIntOverflow();
  return difference;
}

inline std::int32_t CheckedMul(std::int32_t a, std::int32_t b) {
  std::int32_t product;
  if (__builtin_expect(__builtin_mul_overflow(a, b, &product), 0)) FailIntOverflow();
  return product;
}

// Adds to a byte cell and stops the run if the sum carries past 255.
inline std::uint8_t CheckedByteAdd(std::uint8_t cell, std::uint8_t add) {
  std::uint8_t sum;
  if (__builtin_expect(__builtin_add_overflow(cell, add, &sum), 0)) FailIntOverflow();
  return sum;
}

}  // namespace rt

#endif  // RUNTIME_GUARDS_H_
