// One scratch copy of a position grid, shared by the operations that rearrange CP
// (index shift, smoothing, curve rearrangement). Not re-entrant: each user fills it
// and reads it back before returning.
#pragma once

#include "model/cs_type.h"

namespace turnel {

// The global 257 x 257 scratch grid, allocated on the heap on first use.
TACP256& PointBuffer();

}  // namespace turnel
