// Operations that change every point of the shape at once, whatever the selection.
#pragma once

#include "model/cs_type.h"

namespace turnel {

// Stretches each axis independently onto the full coordinate range: [-127/128, +127/128]
// when symmetric, [-127/128, +1] otherwise. A flat axis becomes 0.
void CSMaximize(TCS& cs, bool symmetric);

// Moves the position of distinct point (i, j) to ((i + a) mod ni, (j + b) mod nj), where
// ni, nj are the distinct extents of the sculpt type; then clamps and recounts (which
// rewrites the seam copies). Any shift is taken modulo the extent. scratch receives a
// copy of the positions on the way.
void CSShiftIndices(TCS& cs, int a, int b, TACP256& scratch);

}  // namespace turnel
