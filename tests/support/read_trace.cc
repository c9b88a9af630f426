#include "tests/support/read_trace.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/runtime_test_hooks.h"

namespace testutil {

std::string TraceRows(rt::TextReader& in, std::size_t cells) {
  std::string trace;
  std::vector<std::uint8_t> row(cells);
  for (bool more = true; more;) {
    if (in.AtEndOfText()) trace += "$";
    for (std::size_t j = 0; j < cells; ++j) {
      const std::size_t got = in.ReadCells(row.data() + j, cells - j);
      for (std::size_t k = j; k < j + got; ++k) trace += std::to_string(row[k]) + " ";
      if (const int error = TakePendingError()) trace += "cells set error " + std::to_string(error);
      j += got;
      if (j == cells) break;
      std::int32_t value;
      if (in.ReadInt(&value) == rt::TextReader::Read::kEndOfText) {
        trace += "end:" + std::to_string(value);
        more = false;
        break;
      }
      trace += "int:" + std::to_string(value);
      if (const int error = TakePendingError()) trace += "!" + std::to_string(error);
      trace += " ";
    }
    in.SkipLine();
    if (const int error = TakePendingError()) trace += "skip set error " + std::to_string(error);
    trace += "|\n";
  }
  return trace;
}

}  // namespace testutil
