#include "gridcount/kernels/kernel.h"

namespace gridcount {

void PrepareCase(const Kernel& kernel, const Grids& grids, const CaseShape& shape,
                 PreparedCase& prepared) {
  prepared.kernel = &kernel;
  prepared.policy = ProbePolicy();
  prepared.bit_rows.set_up = false;
  prepared.bit_rows.policy = BitsPolicy();
  prepared.any_foreign_failed =
      kernel.mark_foreign != nullptr &&
      FindForeignFailedAnchors(grids, shape, kernel.mark_foreign, prepared.foreign_failed);
}

}  // namespace gridcount
