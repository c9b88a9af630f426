// The pseudo-random sequence of the generated cases: a 32-bit linear congruential state that
// starts at 0 and is never reseeded, so every run draws the same numbers.
#ifndef GRIDGEN_RANDOM_H_
#define GRIDGEN_RANDOM_H_

#include <cstdint>

namespace gridgen {

struct RandomState {
  std::uint32_t value = 0;
};

// Advances the state by one step and returns a number from 0 to n - 1: the upper half of
// the 64-bit product of the new state and n.
// REQUIRES: 1 <= n
inline std::int32_t RandomBelow(RandomState& state, std::int32_t n) {
  state.value = state.value * 134775813u + 1u;  // wraps at 32 bits
  return static_cast<std::int32_t>(
      (static_cast<std::uint64_t>(state.value) * static_cast<std::uint32_t>(n)) >> 32);
}

}  // namespace gridgen

#endif  // GRIDGEN_RANDOM_H_
