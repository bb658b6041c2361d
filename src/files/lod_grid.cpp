// Work grid of one level of detail: its point counts and the sampling of the shape.
#include <algorithm>
#include <cmath>

#include "files/lod_mesh.h"

namespace turnel {

// Lower levels halve the spacing per level. Thin grids keep at least four cells on the
// short side and trade the rest of the face count to the long side.
std::array<int, 2> LODGridSize(int pointsI, int pointsJ, int level) {
  pointsI = std::clamp(pointsI, 1, kGridMax);
  pointsJ = std::clamp(pointsJ, 1, kGridMax);
  level = std::clamp(level, 0, 3);
  int ni = pointsI;
  int nj = pointsJ;
  if (level >= 1) {
    const int s = 1 << level;
    const int area = (pointsI - 1) * (pointsJ - 1);
    ni = (pointsI - 1) / s;
    nj = (pointsJ - 1) / s;
    if (ni < 4) {
      ni = 4;
      nj = area / (4 * s * s);
    }
    if (nj < 4) {
      ni = area / (4 * s * s);
      nj = 4;
    }
    ni += 1;
    nj += 1;
  }
  // Tiny grids (read from files) would otherwise give one point per side and a
  // division by zero in the sampling and the texture coordinates.
  return {std::clamp(ni, 2, kGridMax), std::clamp(nj, 2, kGridMax)};
}

void LODGridSample(const TCS& cs, int level, LODGrid& grid) {
  const int I = std::clamp<int>(cs.CPMaxI, 1, kGridMax);
  const int J = std::clamp<int>(cs.CPMaxJ, 1, kGridMax);
  const auto size = LODGridSize(I, J, level);
  grid.ScType = cs.ScType;
  grid.I = size[0];
  grid.J = size[1];
  grid.P.resize(std::size_t(grid.I) * std::size_t(grid.J));
  for (int q = 0; q < grid.I; ++q) {
    const int i = int(std::nearbyint(double(q * (I - 1)) / double(grid.I - 1)));
    for (int r = 0; r < grid.J; ++r) {
      const int j = int(std::nearbyint(double(r * (J - 1)) / double(grid.J - 1)));
      grid.at(q, r) = cs.CP[i][j];
    }
  }
}

}  // namespace turnel
