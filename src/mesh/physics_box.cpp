// The physics shape: the bounding box of the grid as a closed box of twelve triangles.
#include <algorithm>

#include "mesh/lod_mesh.h"

namespace turnel {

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
  mesh.F.assign(12, TFRec{});
  for (int k = 0; k < 12; ++k) {
    TFRec& f = mesh.F[std::size_t(k)];
    f.vp = {kFaces[k][0], kFaces[k][1], kFaces[k][2]};
    f.tp = f.vp;
    const TDbl3D& p0 = corner[f.vp[0]];
    const TDbl3D& p1 = corner[f.vp[1]];
    const TDbl3D& p2 = corner[f.vp[2]];
    f.isUse = !Dbl3DSame(p0, p1) && !Dbl3DSame(p1, p2) && !Dbl3DSame(p0, p2) &&
              !LODTriangleFlat(p0, p1, p2);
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
