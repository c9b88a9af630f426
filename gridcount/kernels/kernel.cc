#include "gridcount/kernels/kernel.h"

namespace gridcount {

void PrepareCase(const Kernel& kernel, const Grids& grids, const CaseShape& shape,
                 CaseScratch& scratch) {
  scratch.kernel = &kernel;
  scratch.policy = ProbePolicy();
  scratch.decided_any = kernel.mark_foreign != nullptr &&
                        FindDecidedAnchors(grids, shape, kernel.mark_foreign, scratch.decided);
}

}  // namespace gridcount
