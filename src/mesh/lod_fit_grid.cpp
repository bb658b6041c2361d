// The grid of a level at any step: the candidates of a fitted level that the grid itself
// offers besides its fixed halvings.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "mesh/lod_fit.h"

namespace turnel {

std::array<int, 2> LODFitGridCells(const TCS& cs, int step) {
  const int cellsI = std::max(std::clamp<int>(cs.CPMaxI, 1, kGridMax) - 1, 1);
  const int cellsJ = std::max(std::clamp<int>(cs.CPMaxJ, 1, kGridMax) - 1, 1);
  step = std::max(step, 1);
  // A wrapped side needs three cells to close round; two rows still make a solid between
  // the poles. Whether such a grid keeps the box is for the caller to judge.
  const int leastI = cs.ScType == SCTYPE_PLANE ? 1 : 3;
  const int leastJ = cs.ScType == SCTYPE_TORUS ? 3 : (cs.ScType == SCTYPE_PLANE ? 1 : 2);
  return {std::max(cellsI / step, std::min(leastI, cellsI)),
          std::max(cellsJ / step, std::min(leastJ, cellsJ))};
}

void LODMeshBuildCells(const TCS& cs, std::array<int, 2> cells, const LODOptions& options,
                       TLODMesh& mesh, LODWork& work) {
  const int mode = options.optimizeMesh;
  const bool optimise = mode == 1 || mode == 2;
  const double cosA = std::cos(options.hardAngle * std::numbers::pi / 180);
  LODGridSampleSized(cs, {cells[0] + 1, cells[1] + 1}, work.grid);
  LODCellsPrepare(work.grid, cosA, optimise, work.cells);
  if (optimise) LODCellsMerge(work.grid, mode, work.cells);
  LODTrianglesBuild(work.grid, work.cells, mesh, work);
  LODMeshFinish(mesh, options.hardAngle, work);
}

}  // namespace turnel
