// One level of detail, start to finish, and the four levels of an export.
#include <cmath>
#include <numbers>

#include "mesh/lod_fit.h"
#include "mesh/lod_mesh.h"

namespace turnel {

void TLODMesh::release() {
  TArV().swap(V);
  TArN().swap(N);
  TArT().swap(T);
  TArF().swap(F);
}

void LODMeshBuild(const TCS& cs, int level, const LODOptions& options, TLODMesh& mesh,
                  LODWork& work) {
  const int mode = options.optimizeMesh;
  const bool optimise = mode == 1 || mode == 2;
  const double cosA = std::cos(options.hardAngle * std::numbers::pi / 180);
  LODGridSample(cs, level, work.grid);
  // Corner normals only decide merges.
  LODCellsPrepare(work.grid, cosA, optimise, work.cells);
  if (optimise) LODCellsMerge(work.grid, mode, work.cells);
  LODTrianglesBuild(work.grid, work.cells, mesh, work);
  LODMeshFinish(mesh, options.hardAngle, work);
}

void LODMeshBuild(const TCS& cs, int level, const LODOptions& options, TLODMesh& mesh) {
  LODWork work;
  LODMeshBuild(cs, level, options, mesh, work);
}

LODMeshExtent LODMeshMeasure(const TLODMesh& mesh) {
  LODMeshExtent e;
  bool any = false;
  for (const TFRec& f : mesh.F) {
    if (!f.isUse) continue;
    ++e.triangles;
    for (auto v : f.vp) {
      const TDbl3D& p = mesh.V[std::size_t(v)].v;
      for (std::size_t a = 0; a < 3; ++a) {
        if (!any || p[a] < e.lo[a]) e.lo[a] = p[a];
        if (!any || p[a] > e.hi[a]) e.hi[a] = p[a];
      }
      any = true;
    }
  }
  return e;
}

void LODMeshSetBuild(const TCS& cs, const LODOptions& options, std::array<TLODMesh, 4>& meshes,
                     LODWork& work) {
  LODMeshExtent above;
  for (int level = 0; level < 4; ++level) {
    TLODMesh& mesh = meshes[std::size_t(level)];
    LODMeshBuild(cs, level, options, mesh, work);
    LODMeshExtent e = LODMeshMeasure(mesh);
    if (level > 0) {
      // The uploader matches each level to the one above: an empty level, one with more
      // triangles, or one that lost a whole axis cannot stand in for it.
      bool usable = e.triangles > 0 && e.triangles <= above.triangles;
      for (std::size_t a = 0; a < 3; ++a)
        if (above.hi[a] - above.lo[a] > PointEps && !(e.hi[a] - e.lo[a] > PointEps)) usable = false;
      if (!usable) {
        mesh = meshes[std::size_t(level) - 1];
        e = above;
      }
    }
    above = e;
  }
  if (options.fitLevels && options.blockBytes) LODMeshSetFit(cs, options, meshes, work);
}

bool LODSameTriangles(const LODOptions& a, const LODOptions& b) {
  const auto merges = [](const LODOptions& o) {
    return o.optimizeMesh == 1 || o.optimizeMesh == 2;
  };
  return !merges(a) && !merges(b) && !a.fitLevels && !b.fitLevels;
}

void LODMeshSetRefinish(std::array<TLODMesh, 4>& meshes, double hardAngle, LODWork& work) {
  // The finish keeps the triangles and the vertices in use, and makes every corner's
  // normal again; a level that stands in for the one above is the same mesh again.
  for (TLODMesh& mesh : meshes) LODMeshFinish(mesh, hardAngle, work);
}

}  // namespace turnel
