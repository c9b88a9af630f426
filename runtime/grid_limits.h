// The grid storage's sides, which both programs share: the test file's grids fit them, and
// each program keeps its Pattern and Image in storage of exactly this size.
#ifndef RUNTIME_GRID_LIMITS_H_
#define RUNTIME_GRID_LIMITS_H_

#include <cstdint>

namespace rt {

constexpr std::int32_t kPatternSide = 151;
constexpr std::int32_t kImageSide = 1501;

}  // namespace rt

#endif  // RUNTIME_GRID_LIMITS_H_
