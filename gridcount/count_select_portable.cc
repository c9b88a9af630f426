// Kernel choice where no vector kernel is built: the scalar reference is the only one.
#include "gridcount/count.h"

namespace gridcount {

int AvailableKernels(Kernel* out) {
  out[0] = {"scalar", CountRowsScalar};
  return 1;
}

RowCounter FastestKernel(const CaseShape&) { return CountRowsScalar; }

RowCounter SelectRowCounter() { return CountRowsScalar; }

}  // namespace gridcount
