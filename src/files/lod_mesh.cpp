// One level of detail, start to finish.
#include <cmath>
#include <numbers>

#include "files/lod_mesh.h"
#include "settings/settings.h"

namespace turnel {

// Swapping with empty vectors frees their storage, which clear() would keep.
void TLODMesh::release() {
  TArV().swap(V);
  TArN().swap(N);
  TArT().swap(T);
  TArF().swap(F);
}

void LODMeshBuild(const TCS& cs, int level, TLODMesh& mesh, LODWork& work) {
  const double hardAngle = gSettings.HardAngle;
  const int mode = gSettings.OptimizeMesh;
  const bool optimise = mode == 1 || mode == 2;
  // The threshold is compared against cosines, so a hard angle of 60 degrees gives 0.5.
  const double cosA = std::cos(hardAngle * std::numbers::pi / 180);
  LODGridSample(cs, level, work.grid);
  // Corner normals only decide merges.
  LODCellsPrepare(work.grid, cosA, optimise, work.cells);
  // Merging runs only for modes 1 and 2; otherwise each cell stays as the preparation step left
  // it.
  if (optimise) LODCellsMerge(work.grid, mode, work.cells);
  LODTrianglesBuild(work.grid, work.cells, mesh, work);
  LODMeshFinish(mesh, hardAngle, work);
}

// Allocates fresh scratch on every call; callers building several levels can pass one LODWork to
// reuse its buffers.
void LODMeshBuild(const TCS& cs, int level, TLODMesh& mesh) {
  LODWork work;
  LODMeshBuild(cs, level, mesh, work);
}

}  // namespace turnel
