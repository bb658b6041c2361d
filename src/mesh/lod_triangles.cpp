// Vertex, texture-coordinate and triangle arrays of a work grid, and the seam welding.
#include <algorithm>
#include <cmath>

#include "mesh/lod_mesh.h"

namespace turnel {

namespace {

inline bool Distinct(const TDbl3D& a, const TDbl3D& b, const TDbl3D& c) {
  return !Dbl3DSame(a, b) && !Dbl3DSame(b, c) && !Dbl3DSame(a, c);
}

}  // namespace

bool LODZeroArea(const TDbl3D& a, const TDbl3D& b, const TDbl3D& c) {
  TDbl3D ab = Dbl3DSub(b, a);
  TDbl3D ac = Dbl3DSub(c, a);
  TDbl3D bc = Dbl3DSub(c, b);
  // Measured in units of the largest coordinate difference, so that neither huge nor
  // tiny coordinates overflow or vanish.
  double m = 0;
  for (std::size_t k = 0; k < 3; ++k)
    m = std::max({m, std::fabs(ab[k]), std::fabs(ac[k]), std::fabs(bc[k])});
  if (m == 0) return true;
  if (!std::isfinite(m)) return false;
  const auto sq = [](const TDbl3D& v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; };
  // Most triangles are far from the limit: where the coordinates can neither overflow nor
  // vanish, a triangle whose height is above twice the limit, measured as they are, has
  // area by the scaled test below too (the two differ by rounding only).
  if (m > 1e-60 && m < 1e60) {
    const double longest = std::max({sq(ab), sq(ac), sq(bc)});
    if (sq(Dbl3DCross(ab, ac)) > 4e-16 * longest * longest) return false;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    ab[k] /= m;
    ac[k] /= m;
    bc[k] /= m;
  }
  const double longest = std::max({sq(ab), sq(ac), sq(bc)});
  // |ab x ac| is twice the area, and the area is half the longest edge times the height.
  return Dbl3DLength(Dbl3DCross(ab, ac)) <= 1e-8 * longest;
}

bool LODTriangleFlat(const TDbl3D& a, const TDbl3D& b, const TDbl3D& c) {
  return LODZeroArea(a, b, c) || LODZeroArea(LODWritten(a), LODWritten(b), LODWritten(c));
}

namespace {

// A triangle without area as computed or as written; the written corners come from the
// table the build fills once per vertex.
bool Flat(const TLODMesh& mesh, const LODWork& work, std::int32_t v0, std::int32_t v1,
          std::int32_t v2) {
  const auto at = [](const auto& a, std::int32_t v) -> const TDbl3D& { return a[std::size_t(v)]; };
  return LODZeroArea(mesh.V[std::size_t(v0)].v, mesh.V[std::size_t(v1)].v,
                     mesh.V[std::size_t(v2)].v) ||
         LODZeroArea(at(work.written, v0), at(work.written, v1), at(work.written, v2));
}

void SetTriangle(TFRec& f, const TLODMesh& mesh, const LODWork& work, bool valid, std::int32_t v0,
                 std::int32_t v1, std::int32_t v2) {
  f.vp = {v0, v1, v2};
  f.tp = f.vp;
  f.np = {0, 0, 0};
  const TDbl3D& p0 = mesh.V[std::size_t(v0)].v;
  const TDbl3D& p1 = mesh.V[std::size_t(v1)].v;
  const TDbl3D& p2 = mesh.V[std::size_t(v2)].v;
  // Collinear corners (a straight run folded into one cell) draw nothing and block a
  // physics upload.
  f.isUse = valid && Distinct(p0, p1, p2) && !Flat(mesh, work, v0, v1, v2);
  if (f.isUse) {
    f.n = Dbl3DTriNormal(p0, p1, p2);
    f.area = Dbl3DLength(Dbl3DCross(Dbl3DSub(p1, p0), Dbl3DSub(p2, p0))) / 2;
  } else {
    f.n = {0, 0, 0};
    f.area = 0;
  }
}

// The points that the sculpt type makes coincide get one vertex: remap[g] is the vertex
// that g is welded onto (g itself when it stays). No search: the seams are known.
void WeldTable(const LODGrid& grid, TLODArray<std::int32_t>& remap) {
  const int I = grid.I;
  const int J = grid.J;
  const auto g = [I](int q, int r) { return std::int32_t(q + r * I); };
  remap.resize(std::size_t(I) * std::size_t(J));
  for (std::size_t k = 0; k < remap.size(); ++k) remap[k] = std::int32_t(k);
  switch (grid.ScType) {
    case SCTYPE_SPHERE:
      for (int q = 1; q < I; ++q) {
        remap[g(q, 0)] = g(0, 0);
        remap[g(q, J - 1)] = g(0, J - 1);
      }
      for (int r = 1; r <= J - 2; ++r) remap[g(I - 1, r)] = g(0, r);
      break;
    case SCTYPE_TORUS:
      for (int r = 0; r <= J - 2; ++r) remap[g(I - 1, r)] = g(0, r);
      for (int q = 0; q <= I - 2; ++q) remap[g(q, J - 1)] = g(q, 0);
      remap[g(I - 1, J - 1)] = g(0, 0);
      break;
    case SCTYPE_CYLINDER:
      for (int r = 0; r < J; ++r) remap[g(I - 1, r)] = g(0, r);
      break;
    default:
      break;
  }
}

}  // namespace

void LODTrianglesBuild(const LODGrid& grid, const LODCells& cells, TLODMesh& mesh, LODWork& work) {
  const int I = grid.I;
  const int J = grid.J;
  const std::size_t nv = std::size_t(I) * std::size_t(J);
  mesh.V.resize(nv);
  mesh.T.resize(nv);
  work.written.resize(nv);
  for (int r = 0; r < J; ++r) {
    for (int q = 0; q < I; ++q) {
      const std::size_t k = std::size_t(q) + std::size_t(r) * std::size_t(I);
      TVRec& v = mesh.V[k];
      v.isUse = true;
      v.v = grid.at(q, r);
      v.p = 0;
      work.written[k] = LODWritten(v.v);
      TTRec& t = mesh.T[k];
      t.isUse = true;
      // The sampled point's own place in the texture: the same as q / (I-1) on an even
      // sample, and still exact where a sample was moved onto an extreme.
      t.t = {double(grid.srcI[std::size_t(q)]) / double(grid.srcMaxI),
             double(grid.srcJ[std::size_t(r)]) / double(grid.srcMaxJ)};
      t.p = 0;
    }
  }

  mesh.F.resize(2 * std::size_t(cells.CI) * std::size_t(cells.CJ));
  const auto g = [I](int q, int r) { return std::int32_t(q + r * I); };
  std::size_t k = 0;
  for (int r = 0; r < cells.CJ; ++r) {
    for (int c = 0; c < cells.CI; ++c) {
      const LODCell& cell = cells.at(c, r);
      const int a = cell.farC;
      const int b = cell.farR;
      SetTriangle(mesh.F[k++], mesh, work, cell.active, g(c, r), g(a + 1, r), g(a + 1, b + 1));
      SetTriangle(mesh.F[k++], mesh, work, cell.active, g(a + 1, b + 1), g(c, b + 1), g(c, r));
    }
  }

  WeldTable(grid, work.remap);
  for (std::size_t v = 0; v < nv; ++v)
    if (work.remap[v] != std::int32_t(v)) mesh.V[v].isUse = false;
  // A triangle that welding moved may now be folded onto an edge or, its corners a
  // little apart before, lie without area; the others keep what the test above found.
  for (TFRec& f : mesh.F) {
    if (!f.isUse) continue;
    bool moved = false;
    for (auto& v : f.vp) {
      const std::int32_t to = work.remap[std::size_t(v)];
      moved = moved || to != v;
      v = to;
    }
    if (!moved) continue;
    if (f.vp[0] == f.vp[1] || f.vp[1] == f.vp[2] || f.vp[0] == f.vp[2] ||
        Flat(mesh, work, f.vp[0], f.vp[1], f.vp[2])) {
      f.isUse = false;
      f.n = {0, 0, 0};
      f.area = 0;
    }
  }
}

}  // namespace turnel
