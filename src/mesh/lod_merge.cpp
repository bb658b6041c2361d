// Vertex optimisation: runs of flat, regular cells become one rectangle each.
#include <cmath>

#include "mesh/lod_mesh.h"

namespace turnel {

namespace {

constexpr double kLineEps = 1e-5;  // straightness and spacing, mode 1
constexpr double kDirEps = 1e-6;   // direction agreement, mode 2

inline bool Small(const TDbl3D& v) {
  return std::fabs(v[0]) <= kLineEps && std::fabs(v[1]) <= kLineEps && std::fabs(v[2]) <= kLineEps;
}

// a0 + a2 - 2·a1, evaluated left to right.
inline TDbl3D Bend(const TDbl3D& p0, const TDbl3D& p1, const TDbl3D& p2) {
  return {p0[0] + p2[0] - 2 * p1[0], p0[1] + p2[1] - 2 * p1[1], p0[2] + p2[2] - 2 * p1[2]};
}

// (x0 - y0) - (x1 - y1).
inline TDbl3D Skew(const TDbl3D& x0, const TDbl3D& y0, const TDbl3D& x1, const TDbl3D& y1) {
  return {(x0[0] - y0[0]) - (x1[0] - y1[0]), (x0[1] - y0[1]) - (x1[1] - y1[1]),
          (x0[2] - y0[2]) - (x1[2] - y1[2])};
}

// Both lines straight and evenly spaced and the cross edges equal: merged cells keep
// the texture exactly where the small ones had it.
bool RegularKeepUV(const TDbl3D& a0, const TDbl3D& b0, const TDbl3D& a1, const TDbl3D& b1,
                   const TDbl3D& a2, const TDbl3D& b2) {
  return Small(Bend(a0, a1, a2)) && Small(Bend(b0, b1, b2)) && Small(Skew(a0, b0, a2, b2)) &&
         Small(Skew(a1, b1, a2, b2));
}

bool SameDirection(const TDbl3D& p0, const TDbl3D& p1, const TDbl3D& p2) {
  const TDbl3D d0 = Dbl3DNormalize(Dbl3DSub(p0, p2));
  const TDbl3D d1 = Dbl3DNormalize(Dbl3DSub(p1, p2));
  return std::fabs(d0[0] - d1[0]) <= kDirEps && std::fabs(d0[1] - d1[1]) <= kDirEps &&
         std::fabs(d0[2] - d1[2]) <= kDirEps;
}

// Both lines straight, spacing free. Where the middle points meet (a pole), the outer
// points must meet too.
bool RegularStraight(const TDbl3D& a0, const TDbl3D& b0, const TDbl3D& a1, const TDbl3D& b1,
                     const TDbl3D& a2, const TDbl3D& b2) {
  if (Dbl3DSame(a1, b1)) return Dbl3DSame(a0, b0) && Dbl3DSame(a2, b2);
  return SameDirection(a0, a1, a2) && SameDirection(b0, b1, b2);
}

inline bool SameCorners(const LODCellNormals& cell, const std::array<TDbl3D, 4>& n0) {
  return Dbl3DSame(cell.N[0], n0[0]) && Dbl3DSame(cell.N[1], n0[1]) &&
         Dbl3DSame(cell.N[2], n0[2]) && Dbl3DSame(cell.N[3], n0[3]);
}

}  // namespace

void LODCellsMerge(const LODGrid& grid, int mode, LODCells& cells) {
  if (mode != 1 && mode != 2) return;
  const auto regular = mode == 1 ? RegularKeepUV : RegularStraight;
  const auto P = [&grid](int q, int r) -> const TDbl3D& { return grid.at(q, r); };
  // The sphere's first and last cell rows end in the poles and never merge.
  const bool sphere = grid.ScType == SCTYPE_SPHERE;
  const int rowFirst = sphere ? 1 : 0;
  const int rowLast = sphere ? cells.CJ - 2 : cells.CJ - 1;
  const int colLast = cells.CI - 1;

  for (int i = 0; i <= colLast; ++i) {
    for (int j = rowFirst; j <= rowLast; ++j) {
      LODCell& start = cells.at(i, j);
      if (!start.active) continue;
      const std::array<TDbl3D, 4> n0 = cells.normalsAt(i, j).N;

      // Up the column.
      int top = j;
      while (top < rowLast) {
        const int k = top + 1;
        const LODCell& cell = cells.at(i, k);
        if (!cell.active || !SameCorners(cells.normalsAt(i, k), n0) ||
            !regular(P(i, k - 1), P(i + 1, k - 1), P(i, k), P(i + 1, k), P(i, k + 1),
                     P(i + 1, k + 1)))
          break;
        top = k;
      }

      // Then whole columns of that height to the right.
      int last = i;
      while (last < colLast) {
        bool joins = true;
        for (int l = j; l <= top && joins; ++l) {
          const LODCell& cell = cells.at(last + 1, l);
          joins = cell.active && SameCorners(cells.normalsAt(last + 1, l), n0) &&
                  regular(P(last, l), P(last, l + 1), P(last + 1, l), P(last + 1, l + 1),
                          P(last + 2, l), P(last + 2, l + 1));
        }
        if (!joins) break;
        ++last;
      }

      if (top == j && last == i) continue;
      for (int m = i; m <= last; ++m)
        for (int l = j; l <= top; ++l) cells.at(m, l).active = false;
      start.active = true;
      start.farC = last;
      start.farR = top;
    }
  }
}

}  // namespace turnel
