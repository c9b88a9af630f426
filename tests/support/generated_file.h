// What gridgen's file holds, as the tests pin it: its size and lines, and the count of each
// of its cases that gridcount writes. The test stages read these lines too.
#ifndef TESTS_SUPPORT_GENERATED_FILE_H_
#define TESTS_SUPPORT_GENERATED_FILE_H_

#include <cstddef>
#include <cstdint>

namespace testutil {

constexpr std::size_t kGeneratedFileSize = 24170359;
constexpr std::size_t kGeneratedFileLines = 7594;
constexpr std::int32_t kGeneratedCounts[] = {1, 2, 1581, 27, 24, 801, 106, 244414, 42, 202500, 0};

}  // namespace testutil

#endif  // TESTS_SUPPORT_GENERATED_FILE_H_
