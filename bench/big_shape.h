// The shape the export benchmarks share: the start sphere at full size (257 x 257), with a
// ripple so that the optimiser has real work: the flat caps still merge, the rippled side
// does not.
#pragma once

#include <cmath>
#include <memory>

#include "model/cs_type.h"

namespace turnel::bench {

inline constexpr int kSide = 257;

inline std::unique_ptr<TCS> BigShape() {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, kSide, kSide, {});
  for (int i = 0; i < kSide; ++i) {
    for (int j = 1; j < kSide - 1; ++j) {
      const double k = 1 + 0.05 * std::sin(j * 0.2) * std::cos(i * 0.15);
      cs->CP[i][j][0] *= k;
      cs->CP[i][j][1] *= k;
    }
  }
  CSStitch(*cs, 0);
  return cs;
}

}  // namespace turnel::bench
