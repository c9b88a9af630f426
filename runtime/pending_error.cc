#include "runtime/pending_error.h"

namespace rt {

int pending_error = 0;

}  // namespace rt
