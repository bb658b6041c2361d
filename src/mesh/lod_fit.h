// Fitted levels of detail: each lower level the cheapest mesh (the fewest deflated bytes of
// its upload block) that stays as close to the high level as the grid level does, or
// within a pixel budget seen from where the viewer shows that level.
//
// The pieces, one per file: the sampled distance between two surfaces (lod_fit_distance),
// the grid at any step (lod_fit_grid), the high level simplified by meshoptimizer with its
// texture seams and box kept (lod_fit_simplify), and the search and choice over them
// (lod_fit). Format-neutral: the Collada and glTF writers and the upload check get fitted
// levels from LODMeshSetBuild whenever LODOptions::fitLevels is on.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "mesh/lod_mesh.h"

namespace turnel {

// ---- lod_fit_distance.cpp -----------------------------------------------------------

// A mesh's triangles in use, bucketed in a uniform grid for nearest-point queries.
class LODSurfaceIndex {
 public:
  // O(triangles + buckets a triangle's box covers).
  void build(const TLODMesh& mesh);
  bool empty() const { return tri_.empty(); }
  // The distance from p to the nearest triangle (infinity when there is none). Stops as
  // soon as a triangle within `enough` is found and then returns its distance.
  double distance(const TDbl3D& p, double enough = 0) const;

 private:
  struct Tri {
    TDbl3D a, b, c;
  };
  std::vector<Tri> tri_;
  std::vector<std::int32_t> start_;  // per bucket, first entry in items_ (size buckets + 1)
  std::vector<std::int32_t> items_;
  TDbl3D lo_{}, cell_{1, 1, 1};
  std::array<int, 3> n_{1, 1, 1};
};

// Points where a mesh's distance to another surface is sampled: every vertex in use and,
// on each triangle in use, a barycentric lattice no coarser than spacing (at least the
// centroid and the edge midpoints). O(samples).
void LODSurfaceSamples(const TLODMesh& mesh, double spacing, std::vector<TDbl3D>& out);

// The largest distance from the samples to the surface. Returns as soon as it passes
// stop (then some value above stop).
double LODSampledDistance(const std::vector<TDbl3D>& samples, const LODSurfaceIndex& to,
                          double stop = std::numeric_limits<double>::infinity());

// The sample spacing the fitting uses for a high level: a five-hundredth of its box
// diagonal, or its mean edge when that is longer.
double LODFitSpacing(const TLODMesh& high);

// ---- lod_fit_grid.cpp ----------------------------------------------------------------

// The grid of a level sampled to `cells` cells a side instead of a level's step (each side
// clamped to what the shape has and to at least one cell), meshed as LODMeshBuild meshes a
// level: the extremes pinned, merged as options.optimizeMesh says. O(cells).
void LODMeshBuildCells(const TCS& cs, std::array<int, 2> cells, const LODOptions& options,
                       TLODMesh& mesh, LODWork& work);

// The cells a side of the grid sampled every `step` shape cells (step >= 1): a wrapped side
// keeps at least three cells, the rows of a sphere two, a plane's sides one (or all the
// shape has).
std::array<int, 2> LODFitGridCells(const TCS& cs, int step);

// ---- lod_fit_simplify.cpp -------------------------------------------------------------

// The high level simplified by meshoptimizer (quadric edge collapse under an error bound).
// Every corner of the high level, a position with its texture coordinate, is one vertex of
// the simplifier, so texture seams are seams it keeps: no triangle takes coordinates from
// both sides. One vertex at each extreme of the box is held in place, so the result keeps
// the high level's box. Triangles the uploader's degenerate test refuses are dropped;
// normals are made again with the crease angle.
class LODSimplifier {
 public:
  // O(high).
  void prepare(const TLODMesh& high);
  // The simplified level for a bound relative to the largest side of the box (meshoptimizer's
  // target error) into out. Returns its triangles in use. O(high · log high).
  int simplify(float targetError, double hardAngle, TLODMesh& out, LODWork& work);
  // Later simplifications start from the high level simplified for this target instead of
  // from the high level itself (0: from the high level): much quicker, the error a little
  // larger than the target says. O(high · log high).
  void rebase(float targetError);
  // The largest side of the high level's box: turns a distance into a target error.
  double scale() const { return scale_; }

 private:
  const TLODMesh* high_ = nullptr;
  std::vector<float> position_;          // 3 per simplifier vertex
  std::vector<std::int32_t> vertexOf_;   // per simplifier vertex: the high level's vertex
  std::vector<std::int32_t> textureOf_;  // per simplifier vertex: its texture coordinate
  std::vector<unsigned int> index_;      // 3 per triangle
  std::vector<char> pole_;               // per high vertex: a pole (one simplifier vertex)
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> poleTextures_;  // its coordinates
  std::int32_t PoleTexture(const TFRec& f, std::size_t k) const;
  std::vector<unsigned int> result_;
  std::vector<unsigned int> base_;  // rebase(): where simplifications start
  double scale_ = 1;
};

// ---- lod_fit.cpp ----------------------------------------------------------------------

// Where a fitted level came from.
enum class LODFitSource {
  Grid,        // the grid level itself
  Above,       // the level above (fitted)
  GridStep,    // the grid at another step and "Optimize Mesh"
  Simplified,  // the high level simplified
};

struct LODFitLevel {
  LODFitSource source = LODFitSource::Grid;
  int step = 0;          // GridStep: shape cells per grid cell
  int optimizeMesh = 0;  // GridStep: the merging
  float target = 0;      // Simplified: the simplifier's target error
  int triangles = 0;
  std::int64_t bytes = 0;  // deflated block
  double error = 0;        // sampled distance to the high level, shape units
  double bound = 0;        // the most the level was allowed
  std::int64_t gridBytes = 0;
  double gridError = 0;  // the grid level's distance to the high level
  int gridTriangles = 0;
};

// What the fitting chose, per level high .. lowest (high: the grid's high level).
struct LODFitReport {
  bool fitted = false;  // false: no pricing function, or the grid set kept as it is
  double diagonal = 0;  // the high level's box diagonal, shape units
  std::array<LODFitLevel, 4> level{};
};

// The most a level may differ from the high level to stay within `pixels` on a view 1080
// pixels high with a vertical field of 60 degrees, seen from the distance at which the
// viewer leaves that level (level 1..3). diagonal: the high level's box diagonal (any unit:
// the bound comes in the same unit).
double LODFitPixelBound(double pixels, double diagonal, int level);

// Replaces the lower levels of a grid set (LODMeshSetBuild with fitting off) by fitted
// ones, as options.fitError asks, priced with options.blockBytes. Without a pricing
// function the set stays as it is. O(export · candidates), the candidates found by
// bisection.
void LODMeshSetFit(const TCS& cs, const LODOptions& options, std::array<TLODMesh, 4>& meshes,
                   LODWork& work, LODFitReport* report = nullptr);

}  // namespace turnel
