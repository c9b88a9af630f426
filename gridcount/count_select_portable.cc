// Kernel choice where no vector kernel is built: the scalar reference is the only one.
#include "gridcount/count.h"

namespace gridcount {

int AvailableKernels(Kernel* out) {
  out[0] = {"scalar", CountRowScalar};
  return 1;
}

RowCounter SelectRowCounter() { return CountRowScalar; }

}  // namespace gridcount
