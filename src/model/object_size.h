// The object size the user enters (x, y, z boxes) and the scale factors derived from it.
#pragma once

#include "model/dbl3d.h"

namespace turnel {

struct TObjectSize {
  TDbl3D ObjectSize{1, 1, 1};  // each within 0.01..64
  TDbl3D SizeToMax{1, 1, 1};   // ObjectSize / its largest component
  TDbl3D SizeToMin{1, 1, 1};   // ObjectSize / its smallest component, each capped at 3
  double SizeAspect = 1;       // largest component of SizeToMin
};

// Clamps o.ObjectSize to 0.01..64 and recomputes the derived values.
void ObjectSizeSet(TObjectSize& o);

}  // namespace turnel
