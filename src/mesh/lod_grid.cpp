// Work grid of one level of detail: its point counts and the sampling of the shape.
#include <algorithm>
#include <cmath>

#include "mesh/lod_mesh.h"

namespace turnel {

namespace {

// Cells per side of one coarser level by the halving rule: thin grids keep four cells on
// the short side and trade the rest of the face count to the long side.
std::array<int, 2> HalvedCells(int cellsI, int cellsJ, int level) {
  const int s = 1 << level;
  const int area = cellsI * cellsJ;
  int ni = cellsI / s;
  int nj = cellsJ / s;
  if (ni < 4) {
    ni = 4;
    nj = area / (4 * s * s);
  }
  if (nj < 4) {
    ni = area / (4 * s * s);
    nj = 4;
  }
  return {ni, nj};
}

// Moves the sample nearest to `index` onto it, unless a sample is there already. The
// end samples stay (they are the seams and the poles), and so do samples that an earlier
// extreme pinned. Returns false when the nearest sample cannot move.
bool PinSample(std::vector<std::int32_t>& src, std::vector<char>& pinned, int index) {
  const int n = int(src.size());
  const auto at = std::lower_bound(src.begin(), src.end(), index);
  if (at != src.end() && *at == index) return true;
  const int above = int(at - src.begin());  // first sample past index (>= 1)
  int q = above - 1;
  if (above < n && src[std::size_t(above)] - index < index - src[std::size_t(q)]) q = above;
  if (q <= 0 || q >= n - 1 || pinned[std::size_t(q)]) return false;
  src[std::size_t(q)] = index;
  pinned[std::size_t(q)] = 1;
  return true;
}

// The extent of the sampled points per axis.
TDbl3D SampledExtent(const TCS& cs, const std::vector<std::int32_t>& srcI,
                     const std::vector<std::int32_t>& srcJ) {
  TDbl3D lo = cs.CP[srcI[0]][srcJ[0]], hi = lo;
  for (int i : srcI)
    for (int j : srcJ)
      for (std::size_t a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], cs.CP[i][j][a]);
        hi[a] = std::max(hi[a], cs.CP[i][j][a]);
      }
  return {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
}

}  // namespace

std::array<int, 2> LODGridSize(int pointsI, int pointsJ, int level) {
  pointsI = std::clamp(pointsI, 1, kGridMax);
  pointsJ = std::clamp(pointsJ, 1, kGridMax);
  level = std::clamp(level, 0, 3);
  const int cellsI = pointsI - 1;
  const int cellsJ = pointsJ - 1;
  int ci = cellsI;
  int cj = cellsJ;
  // Small grids give the halving rule too few cells: one or two columns make no solid
  // round a wrapped side, or none at all. Every level keeps four cells a side (or what
  // the shape has) and never more than the level above.
  for (int l = 1; l <= level; ++l) {
    const auto h = HalvedCells(cellsI, cellsJ, l);
    ci = std::min(ci, std::max(h[0], std::min(4, cellsI)));
    cj = std::min(cj, std::max(h[1], std::min(4, cellsJ)));
  }
  // Tiny grids (read from files) would otherwise give one point per side and a
  // division by zero in the sampling and the texture coordinates.
  return {std::clamp(ci + 1, 2, kGridMax), std::clamp(cj + 1, 2, kGridMax)};
}

void LODGridSample(const TCS& cs, int level, LODGrid& grid) {
  const int I = std::clamp<int>(cs.CPMaxI, 1, kGridMax);
  const int J = std::clamp<int>(cs.CPMaxJ, 1, kGridMax);
  LODGridSampleSized(cs, LODGridSize(I, J, level), grid);
}

void LODGridSampleSized(const TCS& cs, std::array<int, 2> size, LODGrid& grid) {
  const int I = std::clamp<int>(cs.CPMaxI, 1, kGridMax);
  const int J = std::clamp<int>(cs.CPMaxJ, 1, kGridMax);
  size[0] = std::clamp(size[0], 2, std::max(I, 2));
  size[1] = std::clamp(size[1], 2, std::max(J, 2));
  grid.ScType = cs.ScType;
  grid.I = size[0];
  grid.J = size[1];
  grid.srcMaxI = std::max(I - 1, 1);
  grid.srcMaxJ = std::max(J - 1, 1);
  grid.srcI.resize(std::size_t(grid.I));
  grid.srcJ.resize(std::size_t(grid.J));
  for (int q = 0; q < grid.I; ++q)
    grid.srcI[std::size_t(q)] = int(std::nearbyint(double(q * (I - 1)) / double(grid.I - 1)));
  for (int r = 0; r < grid.J; ++r)
    grid.srcJ[std::size_t(r)] = int(std::nearbyint(double(r * (J - 1)) / double(grid.J - 1)));

  // A coarser sample can miss the columns and rows where the shape is widest, and the
  // level then comes out smaller than the full grid. Take those points into the sample.
  if (grid.I < I || grid.J < J) {
    std::array<std::array<int, 2>, 6> extreme{};
    TDbl3D lo = cs.CP[0][0], hi = cs.CP[0][0];
    for (int i = 0; i < I; ++i) {
      for (int j = 0; j < J; ++j) {
        const TDbl3D& p = cs.CP[i][j];
        for (int a = 0; a < 3; ++a) {
          if (p[a] < lo[a]) lo[a] = p[a], extreme[std::size_t(a)] = {i, j};
          if (p[a] > hi[a]) hi[a] = p[a], extreme[std::size_t(a) + 3] = {i, j};
        }
      }
    }
    // Each move is kept only when the sampled box grows on some axis and shrinks on none:
    // moving a sample can lose another extreme.
    std::vector<char> pinI(grid.srcI.size(), 0), pinJ(grid.srcJ.size(), 0);
    TDbl3D extent = SampledExtent(cs, grid.srcI, grid.srcJ);
    for (const auto& e : extreme) {
      auto tryI = grid.srcI;
      auto tryJ = grid.srcJ;
      auto tryPinI = pinI;
      auto tryPinJ = pinJ;
      if (grid.I < I) PinSample(tryI, tryPinI, e[0]);
      if (grid.J < J) PinSample(tryJ, tryPinJ, e[1]);
      const TDbl3D now = SampledExtent(cs, tryI, tryJ);
      bool grows = false, shrinks = false;
      for (std::size_t a = 0; a < 3; ++a) {
        grows = grows || now[a] > extent[a];
        shrinks = shrinks || now[a] < extent[a];
      }
      if (!grows || shrinks) continue;
      grid.srcI.swap(tryI);
      grid.srcJ.swap(tryJ);
      pinI.swap(tryPinI);
      pinJ.swap(tryPinJ);
      extent = now;
    }
  }

  grid.P.resize(std::size_t(grid.I) * std::size_t(grid.J));
  for (int q = 0; q < grid.I; ++q) {
    const int i = grid.srcI[std::size_t(q)];
    for (int r = 0; r < grid.J; ++r) grid.at(q, r) = cs.CP[i][grid.srcJ[std::size_t(r)]];
  }
}

}  // namespace turnel
