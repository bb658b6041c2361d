// Cell table of a work grid: face normals, corner normals and the degenerate-cell test.
#include "mesh/lod_mesh.h"

namespace turnel {

namespace {

// Two face normals belong to one smooth surface when their angle is below the crease
// angle; a zero normal (a collapsed cell) goes with anything.
// Dbl3DCos(x, y) > cosA, with the lengths of x and y already made.
inline bool Similar(const TDbl3D& x, double lx, const TDbl3D& y, double ly, double cosA) {
  const double d = lx * ly;
  const double cos = d == 0 ? 1 : (x[0] * y[0] + x[1] * y[1] + x[2] * y[2]) / d;
  return cos > cosA;
}
inline bool Similar(const LODCellNormals& x, const LODCellNormals& y, double cosA) {
  return Similar(x.F, x.FLength, y.F, y.FLength, cosA);
}

inline int Wrap(int k, int n) { return k < 0 ? k + n : (k >= n ? k - n : k); }

// Torus (both directions wrap) and plane (no wrapping): each corner averages the cell's
// own normal with its three neighbours round that corner; a neighbour across a crease
// counts as the cell itself.
void CornersTorusPlane(bool wrap, double cosA, LODCells& cells) {
  const int CI = cells.CI;
  const int CJ = cells.CJ;
  // Corner k: column and row offsets of its horizontal, vertical and diagonal neighbours.
  static constexpr int kDc[4] = {-1, 1, -1, 1};
  static constexpr int kDr[4] = {-1, -1, 1, 1};
  for (int c = 0; c < CI; ++c) {
    for (int r = 0; r < CJ; ++r) {
      LODCellNormals& cell = cells.normalsAt(c, r);
      const TDbl3D f = cell.F;
      const double fl = cell.FLength;
      for (int k = 0; k < 4; ++k) {
        const int nc[3] = {c + kDc[k], c, c + kDc[k]};
        const int nr[3] = {r, r + kDr[k], r + kDr[k]};
        TDbl3D sum = f;
        for (int n = 0; n < 3; ++n) {
          int cc = nc[n];
          int rr = nr[n];
          if (wrap) {
            cc = Wrap(cc, CI);
            rr = Wrap(rr, CJ);
          } else if (cc < 0 || cc >= CI || rr < 0 || rr >= CJ) {
            continue;
          }
          const LODCellNormals& other = cells.normalsAt(cc, rr);
          const TDbl3D& g = other.F;
          Dbl3DAddTo(sum, Similar(g, other.FLength, f, fl, cosA) ? g : f);
        }
        cell.N[k] = Dbl3DNormalize(sum);
      }
    }
  }
}

// Sphere and cylinder (columns wrap, rows do not): one pass per horizontal grid line
// sets the upper corners of the cell below it and the lower corners of the cell above.
void CornersSphereCylinder(bool cylinder, double cosA, LODCells& cells) {
  const int CI = cells.CI;
  const int CJ = cells.CJ;
  const LODCellNormals none{};  // above the last row: no normal
  for (int r = 0; r < CJ; ++r) {
    const bool upper = r + 1 < CJ;
    for (int c = 0; c < CI; ++c) {
      const int cl = Wrap(c - 1, CI);
      const int cr = Wrap(c + 1, CI);
      const LODCellNormals& lo = cells.normalsAt(c, r);
      const LODCellNormals& hi = upper ? cells.normalsAt(c, r + 1) : none;
      TDbl3D L = lo.F;
      TDbl3D U = hi.F;
      if (Similar(lo, hi, cosA)) L = U = Dbl3DAdd(lo.F, hi.F);
      TDbl3D aL = L, bL = L, aU = U, bU = U;
      const LODCellNormals& l0 = cells.normalsAt(cl, r);
      const LODCellNormals& r0 = cells.normalsAt(cr, r);
      const LODCellNormals& l1 = upper ? cells.normalsAt(cl, r + 1) : none;
      const LODCellNormals& r1 = upper ? cells.normalsAt(cr, r + 1) : none;
      if (Similar(l0, lo, cosA)) Dbl3DAddTo(aL, l0.F);
      if (upper && Similar(l1, lo, cosA)) Dbl3DAddTo(aL, l1.F);
      if (Similar(r0, lo, cosA)) Dbl3DAddTo(bL, r0.F);
      if (upper && Similar(r1, lo, cosA)) Dbl3DAddTo(bL, r1.F);
      LODCellNormals& below = cells.normalsAt(c, r);
      below.N[2] = Dbl3DNormalize(aL);
      below.N[3] = Dbl3DNormalize(bL);
      if (!upper) continue;
      if (Similar(l0, hi, cosA)) Dbl3DAddTo(aU, l0.F);
      if (Similar(l1, hi, cosA)) Dbl3DAddTo(aU, l1.F);
      if (Similar(r0, hi, cosA)) Dbl3DAddTo(bU, r0.F);
      if (Similar(r1, hi, cosA)) Dbl3DAddTo(bU, r1.F);
      LODCellNormals& above = cells.normalsAt(c, r + 1);
      above.N[0] = Dbl3DNormalize(aU);
      above.N[1] = Dbl3DNormalize(bU);
    }
  }
  // The cylinder's bottom row has open lower corners; the sphere's first and last cell
  // rows never merge, so they need none.
  if (cylinder) {
    for (int c = 0; c < CI; ++c) {
      LODCellNormals& cell = cells.normalsAt(c, 0);
      TDbl3D a = cell.F, b = cell.F;
      const LODCellNormals& fl = cells.normalsAt(Wrap(c - 1, CI), 0);
      const LODCellNormals& fr = cells.normalsAt(Wrap(c + 1, CI), 0);
      if (Similar(cell, fl, cosA)) Dbl3DAddTo(a, fl.F);
      if (Similar(cell, fr, cosA)) Dbl3DAddTo(b, fr.F);
      cell.N[0] = Dbl3DNormalize(a);
      cell.N[1] = Dbl3DNormalize(b);
    }
  }
}

}  // namespace

void LODCellsPrepare(const LODGrid& grid, double cosA, bool withCorners, LODCells& cells) {
  cells.CI = grid.I - 1;
  cells.CJ = grid.J - 1;
  cells.cell.resize(std::size_t(cells.CI) * std::size_t(cells.CJ));
  if (withCorners) cells.normals.resize(cells.cell.size());
  for (int c = 0; c < cells.CI; ++c) {
    for (int r = 0; r < cells.CJ; ++r) {
      const TDbl3D& A = grid.at(c, r);
      const TDbl3D& B = grid.at(c, r + 1);
      const TDbl3D& C = grid.at(c + 1, r);
      const TDbl3D& D = grid.at(c + 1, r + 1);
      LODCell& cell = cells.at(c, r);
      // Face and corner normals only decide merges.
      if (withCorners) {
        LODCellNormals& n = cells.normalsAt(c, r);
        n.F = Dbl3DNormalize(Dbl3DAdd(Dbl3DTriNormal(A, C, D), Dbl3DTriNormal(D, B, A)));
        n.FLength = Dbl3DLength(n.F);
        n.N = {};
      }
      cell.farC = c;
      cell.farR = r;
      cell.active = !((Dbl3DSame(A, B) && Dbl3DSame(C, D)) ||
                      (Dbl3DSame(A, C) && Dbl3DSame(B, D)) || (Dbl3DSame(A, D) && Dbl3DSame(B, C)));
    }
  }
  if (!withCorners) return;
  switch (grid.ScType) {
    case SCTYPE_TORUS:
      CornersTorusPlane(true, cosA, cells);
      break;
    case SCTYPE_PLANE:
      CornersTorusPlane(false, cosA, cells);
      break;
    case SCTYPE_CYLINDER:
      CornersSphereCylinder(true, cosA, cells);
      break;
    default:
      CornersSphereCylinder(false, cosA, cells);
      break;
  }
}

}  // namespace turnel
