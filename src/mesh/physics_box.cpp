// The physics shape: the bounding box of the grid as a closed box of twelve triangles.
#include <algorithm>
#include <cmath>

#include "mesh/lod_mesh.h"

namespace turnel {

namespace {

// Up to this extent, or this part of the largest one, an axis counts as flat (the
// uploader's own limit is 1e-5 in the document's coordinates, in single precision).
constexpr double kPhysicsFlatExtent = 2e-5;
constexpr double kPhysicsFlatPart = 1e-4;

}  // namespace

LODPhysicsFrame LODPhysicsFrameOf(const TDbl3D& lo, const TDbl3D& hi) {
  LODPhysicsFrame f;
  double largest = 0;
  for (std::size_t a = 0; a < 3; ++a) largest = std::max(largest, hi[a] - lo[a]);
  const double flat = std::max(kPhysicsFlatExtent, kPhysicsFlatPart * largest);
  for (std::size_t a = 0; a < 3; ++a) {
    const double extent = hi[a] - lo[a];
    f.centre[a] = 0.5 * (lo[a] + hi[a]);
    f.scale[a] = extent > flat && std::isfinite(extent) ? 0.5 / extent : 0.5;
  }
  return f;
}

LODPhysicsRefusal LODPhysicsRefused(const LODPhysicsFrame& frame, const TDbl3D& a, const TDbl3D& b,
                                    const TDbl3D& c) {
  TDbl3D q[3];
  const TDbl3D* p[3] = {&a, &b, &c};
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t x = 0; x < 3; ++x) q[k][x] = ((*p[k])[x] - frame.centre[x]) * frame.scale[x];
  if (LODZeroArea(q[0], q[1], q[2])) return LODPhysicsRefusal::NoArea;
  // The viewer's ll_is_degenerate (llmodel.cpp of its public source), on corners a, b, c:
  // - the squared edges ab = |a - b|^2, ac = |a - c|^2 and bc = |c - b|^2;
  // - the tolerance 1e-7 is weakened by a factor of 1e-4 when edge a-b is within ten times
  //   each other edge both ways: ab <= 100 ac, ab <= 100 bc, ac <= 100 ab and bc <= 100 ab
  //   (ac and bc are never compared with each other);
  // - the triangle is refused when |(a - b) x (a - c)|^2 or |(b - a) x (b - c)|^2 is below
  //   the tolerance (and when its corners are collinear, our NoArea above).
  const TDbl3D ab = Dbl3DSub(q[0], q[1]);
  const TDbl3D ac = Dbl3DSub(q[0], q[2]);
  const TDbl3D cb = Dbl3DSub(q[2], q[1]);
  const auto sq = [](const TDbl3D& v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; };
  const double lab = sq(ab), lac = sq(ac), lcb = sq(cb);
  const bool wellShaped =
      lab <= 100 * lac && lab <= 100 * lcb && lac <= 100 * lab && lcb <= 100 * lab;
  const double limit = wellShaped ? 1e-7 * 1e-4 : 1e-7;
  const double fromA = sq(Dbl3DCross(ab, ac));
  const double fromB = sq(Dbl3DCross(Dbl3DSub(q[1], q[0]), Dbl3DSub(q[1], q[2])));
  if (fromA >= limit && fromB >= limit) return LODPhysicsRefusal::None;
  return wellShaped ? LODPhysicsRefusal::Tiny : LODPhysicsRefusal::Needle;
}

void PhysicsBoxBuild(const TCS& cs, double hardAngle, TLODMesh& mesh, LODWork& work) {
  TDbl3D lo{1, 1, 1};
  TDbl3D hi{kCoordMin, kCoordMin, kCoordMin};
  const int I = std::clamp<int>(cs.CPMaxI, 0, kGridMax);
  const int J = std::clamp<int>(cs.CPMaxJ, 0, kGridMax);
  for (int i = 0; i < I; ++i) {
    for (int j = 0; j < J; ++j) {
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], cs.CP[i][j][a]);
        hi[a] = std::max(hi[a], cs.CP[i][j][a]);
      }
    }
  }
  const double x = lo[0], y = lo[1], z = lo[2];
  const double X = hi[0], Y = hi[1], Z = hi[2];
  const TDbl3D corner[8] = {{X, Y, Z}, {x, Y, Z}, {x, y, Z}, {X, y, Z},
                            {X, Y, z}, {x, Y, z}, {x, y, z}, {X, y, z}};
  static constexpr std::int32_t kFaces[12][3] = {{0, 4, 1}, {1, 4, 5}, {1, 5, 2}, {2, 5, 6},
                                                 {2, 6, 3}, {3, 6, 7}, {3, 7, 0}, {0, 7, 4},
                                                 {0, 1, 2}, {2, 3, 0}, {4, 6, 5}, {6, 4, 7}};
  mesh.V.assign(8, TVRec{});
  mesh.T.assign(8, TTRec{});
  for (int k = 0; k < 8; ++k) {
    mesh.V[std::size_t(k)].isUse = true;
    mesh.V[std::size_t(k)].v = corner[k];
    mesh.T[std::size_t(k)].isUse = true;
  }
  // The uploader tests the corners as the document holds them.
  const LODPhysicsFrame frame = LODPhysicsFrameOf(LODWritten(lo), LODWritten(hi));
  mesh.F.assign(12, TFRec{});
  for (int k = 0; k < 12; ++k) {
    TFRec& f = mesh.F[std::size_t(k)];
    f.vp = {kFaces[k][0], kFaces[k][1], kFaces[k][2]};
    f.tp = f.vp;
    const TDbl3D& p0 = corner[f.vp[0]];
    const TDbl3D& p1 = corner[f.vp[1]];
    const TDbl3D& p2 = corner[f.vp[2]];
    f.isUse = !Dbl3DSame(p0, p1) && !Dbl3DSame(p1, p2) && !Dbl3DSame(p0, p2) &&
              !LODTriangleFlat(p0, p1, p2) &&
              LODPhysicsRefused(frame, LODWritten(p0), LODWritten(p1), LODWritten(p2)) ==
                  LODPhysicsRefusal::None;
    if (f.isUse) {
      f.n = Dbl3DTriNormal(p0, p1, p2);
      f.area = Dbl3DLength(Dbl3DCross(Dbl3DSub(p1, p0), Dbl3DSub(p2, p0))) / 2;
    }
  }
  LODMeshFinish(mesh, hardAngle, work);
}

void PhysicsBoxBuild(const TCS& cs, double hardAngle, TLODMesh& mesh) {
  LODWork work;
  PhysicsBoxBuild(cs, hardAngle, mesh, work);
}

}  // namespace turnel
