// Cell table of a work grid: face normals, corner normals and the degenerate-cell test.
#include "mesh/lod_mesh.h"

namespace turnel {

namespace {

// Two face normals belong to one smooth surface when their angle is below the crease
// angle; a zero normal (a collapsed cell) goes with anything.
inline bool Similar(const TDbl3D& x, const TDbl3D& y, double cosA) { return Dbl3DCos(x, y) > cosA; }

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
          const TDbl3D& g = cells.normalsAt(cc, rr).F;
          Dbl3DAddTo(sum, Similar(g, f, cosA) ? g : f);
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
  const TDbl3D zero{0, 0, 0};
  for (int r = 0; r < CJ; ++r) {
    const bool upper = r + 1 < CJ;
    for (int c = 0; c < CI; ++c) {
      const int cl = Wrap(c - 1, CI);
      const int cr = Wrap(c + 1, CI);
      const TDbl3D lo = cells.normalsAt(c, r).F;
      const TDbl3D hi = upper ? cells.normalsAt(c, r + 1).F : zero;
      TDbl3D L = lo;
      TDbl3D U = hi;
      if (Similar(lo, hi, cosA)) L = U = Dbl3DAdd(lo, hi);
      TDbl3D aL = L, bL = L, aU = U, bU = U;
      const TDbl3D& fl0 = cells.normalsAt(cl, r).F;
      const TDbl3D& fr0 = cells.normalsAt(cr, r).F;
      if (Similar(fl0, lo, cosA)) Dbl3DAddTo(aL, fl0);
      if (upper && Similar(cells.normalsAt(cl, r + 1).F, lo, cosA))
        Dbl3DAddTo(aL, cells.normalsAt(cl, r + 1).F);
      if (Similar(fr0, lo, cosA)) Dbl3DAddTo(bL, fr0);
      if (upper && Similar(cells.normalsAt(cr, r + 1).F, lo, cosA))
        Dbl3DAddTo(bL, cells.normalsAt(cr, r + 1).F);
      LODCellNormals& below = cells.normalsAt(c, r);
      below.N[2] = Dbl3DNormalize(aL);
      below.N[3] = Dbl3DNormalize(bL);
      if (!upper) continue;
      if (Similar(fl0, hi, cosA)) Dbl3DAddTo(aU, fl0);
      if (Similar(cells.normalsAt(cl, r + 1).F, hi, cosA))
        Dbl3DAddTo(aU, cells.normalsAt(cl, r + 1).F);
      if (Similar(fr0, hi, cosA)) Dbl3DAddTo(bU, fr0);
      if (Similar(cells.normalsAt(cr, r + 1).F, hi, cosA))
        Dbl3DAddTo(bU, cells.normalsAt(cr, r + 1).F);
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
      const TDbl3D f = cell.F;
      TDbl3D a = f, b = f;
      const TDbl3D& fl = cells.normalsAt(Wrap(c - 1, CI), 0).F;
      const TDbl3D& fr = cells.normalsAt(Wrap(c + 1, CI), 0).F;
      if (Similar(f, fl, cosA)) Dbl3DAddTo(a, fl);
      if (Similar(f, fr, cosA)) Dbl3DAddTo(b, fr);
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
