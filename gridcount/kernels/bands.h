// The bands the counting step hands its kernel: a progress line comes before every Image row
// that is a multiple of kProgressStep, and a band runs from row 1 or such a row up to the row
// before the next one, so that a band's line comes before any of its anchors is counted.
#ifndef GRIDCOUNT_KERNELS_BANDS_H_
#define GRIDCOUNT_KERNELS_BANDS_H_

#include <cstdint>

#include "gridcount/kernels/kernel.h"

namespace gridcount {

constexpr std::int32_t kProgressStep = 10;

class StepBands : public Bands {
 public:
  // The bands of anchor rows 1 .. last_row; none when last_row < 1.
  explicit StepBands(std::int32_t last_row);

  bool Next(Band* band) override;

 protected:
  // Runs as each band is handed out, before any of its anchors is counted.
  virtual void BeforeBand(std::int32_t first_row);

 private:
  std::int32_t next_;
  std::int32_t last_;
};

}  // namespace gridcount

#endif  // GRIDCOUNT_KERNELS_BANDS_H_
