#include "model/object_size.h"

#include <algorithm>
#include <cmath>

namespace turnel {

void ObjectSizeSet(TObjectSize& o) {
  // A NaN (from a damaged document) would slip through the clamp and spread into every
  // scale factor; it takes the initial size instead.
  for (double& v : o.ObjectSize) v = std::isnan(v) ? 1.0 : std::clamp(v, 0.01, 64.0);
  const double mx = std::max({o.ObjectSize[0], o.ObjectSize[1], o.ObjectSize[2]});
  const double mn = std::min({o.ObjectSize[0], o.ObjectSize[1], o.ObjectSize[2]});
  for (int k = 0; k < 3; ++k) {
    o.SizeToMax[k] = mx > 0 ? o.ObjectSize[k] / mx : 1;
    o.SizeToMin[k] = mn > 0 ? std::min(3.0, o.ObjectSize[k] / mn) : 1;
  }
  o.SizeAspect = std::max({o.SizeToMin[0], o.SizeToMin[1], o.SizeToMin[2]});
}

}  // namespace turnel
