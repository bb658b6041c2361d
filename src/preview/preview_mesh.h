// The 3-D preview mesh sampled from the control-point grid: a plain vertex array
// (position and texture coordinate) and a 32-bit triangle index array, ready to hand
// to whatever scene object draws it.
#pragma once

#include <cstdint>
#include <vector>

#include "model/cs_type.h"
#include "model/object_size.h"
#include "preview/preview_options.h"

namespace turnel {

struct TPreviewVertex {
  float X, Y, Z;  // scene position: shape x, -shape z, shape y
  float u, v;     // texture coordinate; v = 0 at the top row of the shape
  bool operator==(const TPreviewVertex&) const = default;
};

struct TPreviewMesh {
  std::vector<TPreviewVertex> Vertices;
  std::vector<std::uint32_t> Indices;  // three per triangle
  int nI = 0;                          // samples per row
  int nJ = 0;                          // sample rows
};

// Samples the grid at the level of detail options.ViewLevel (1, 2 or 4), snaps every
// coordinate to the sculpt map precision (per prim when options.AutoMaximize splits the
// grid), scales by size.SizeToMax and builds two triangles per cell.
// Reuses the buffers: no allocation once they have held a mesh of this size, and a mesh
// that already holds the triangles of these sample counts keeps its index array.
// Cost: one pass over the samples, plus one pass over the grid in the per-prim case.
void PreviewMeshBuild(const TCS& cs, const PreviewOptions& options, const TObjectSize& size,
                      TPreviewMesh& mesh);

// Snaps v to one of 256 steps across [low, low + range]; low when range is 0.
float PreviewQuantize(double v, double range, double low);

// Sample count and stride along one direction of the grid (points, LOD step).
struct TPreviewSampling {
  int n;       // samples
  int stride;  // grid points between samples
};
TPreviewSampling PreviewSampling(int points, int step);

}  // namespace turnel
