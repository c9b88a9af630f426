#include "gridcount/kernels/bands.h"

namespace gridcount {

StepBands::StepBands(std::int32_t last_row) : next_(1), last_(last_row) {}

bool StepBands::Next(Band* band) {
  if (next_ > last_) return false;
  const std::int32_t before_next_step = (next_ / kProgressStep + 1) * kProgressStep - 1;
  band->first = next_;
  band->last = before_next_step < last_ ? before_next_step : last_;
  next_ = band->last + 1;
  BeforeBand(band->first);
  return true;
}

void StepBands::BeforeBand(std::int32_t) {}

}  // namespace gridcount
