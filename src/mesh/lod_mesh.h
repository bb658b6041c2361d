// Triangle meshes for the Collada export: one per level of detail, sampled from the
// control-point grid, with optional merging of flat regular cell runs, seam welding,
// degenerate-triangle removal and crease-angle normals; and the box of the physics shape.
//
// The builders take "Hard Angle" and "Optimize Mesh" as a LODOptions record.
// Every buffer lives in TLODMesh and LODWork and keeps its capacity between builds, so
// building the four levels of one export allocates only on the first (largest) build.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image/huge_block.h"
#include "model/cs_type.h"

namespace turnel {

struct TVRec {
  bool isUse = false;
  std::int32_t p = 0;  // output number, set by the writer
  TDbl3D v{};          // position
};

struct TNRec {
  bool isUse = false;
  std::int32_t p = 0;
  TDbl3D n{};  // unit normal
};

struct TTRec {
  bool isUse = false;
  std::int32_t p = 0;
  TDbl2D t{};  // u, v
};

// One triangle: corner k is (vp[k], np[k], tp[k]), indices into the other arrays.
struct TFRec {
  bool isUse = false;
  std::array<std::int32_t, 3> vp{};
  std::array<std::int32_t, 3> np{};
  std::array<std::int32_t, 3> tp{};
  TDbl3D n{};       // face normal, not normalised
  double area = 0;  // the triangle's area
};

// The arrays of the full grid run to tens of megabytes: they live in huge pages.
template <typename T>
using TLODArray = std::vector<T, HugePageAllocator<T>>;
using TArV = TLODArray<TVRec>;
using TArN = TLODArray<TNRec>;
using TArT = TLODArray<TTRec>;
using TArF = TLODArray<TFRec>;

// The four arrays a build fills and the writers read.
struct TLODMesh {
  TArV V;
  TArN N;
  TArT T;
  TArF F;
  // Empties the arrays and gives their memory back.
  void release();
};

// The deflated bytes of a level's upload block, its positions taken times scale (the
// written node scale): how fitted levels are priced. The uploader's rules live above this
// layer, so the caller hands the function in.
using LODBlockBytes = std::int64_t (*)(const TLODMesh& level, double scale);

// What a build needs of the "Collada" settings.
struct LODOptions {
  double hardAngle = 75;  // "Hard Angle": crease angle of the normals, degrees
  int optimizeMesh = 0;   // "Optimize Mesh": 0 none, 1 keeping the texture map, 2 free
  // "Fit Levels": each lower level the cheapest mesh as close to the high level as the
  // grid level (lod_fit.h); needs blockBytes, without it the grid levels stay.
  bool fitLevels = false;
  double fitError = 0;                // "Fit Error", pixels; 0: no worse than the grid
  LODBlockBytes blockBytes = nullptr;  // prices a fitted level's candidates
  double priceScale = 1;              // the scale the candidates are priced at
};

// The sampled work grid: I x J points, P indexed [column][row] (stored column-major).
// srcI[q] and srcJ[r] are the shape's column and row that grid point (q, r) samples.
struct LODGrid {
  TScType ScType = SCTYPE_SPHERE;
  std::int32_t I = 0;
  std::int32_t J = 0;
  std::int32_t srcMaxI = 1;  // the shape's last column and row index (I-1, J-1)
  std::int32_t srcMaxJ = 1;
  TLODArray<TDbl3D> P;
  std::vector<std::int32_t> srcI;
  std::vector<std::int32_t> srcJ;
  TDbl3D& at(int q, int r) { return P[std::size_t(q) * std::size_t(J) + std::size_t(r)]; }
  const TDbl3D& at(int q, int r) const {
    return P[std::size_t(q) * std::size_t(J) + std::size_t(r)];
  }
};

// One grid cell (c, r). It covers the cells from (c, r) to (farC, farR) once merged.
struct LODCell {
  bool active = false;  // the cell contributes triangles
  std::int32_t farC = 0;
  std::int32_t farR = 0;
};

// The normals of a cell, which only decide merges: made only when the mesh is optimised.
struct LODCellNormals {
  // Corner normals for the corners (c, r), (c+1, r), (c, r+1), (c+1, r+1).
  std::array<TDbl3D, 4> N{};
  TDbl3D F{};          // face normal
  double FLength = 0;  // its length (Dbl3DLength), made once for the many angle tests
};

// The cell table of a grid: (I-1) x (J-1) cells, stored column-major like the grid, with
// their normals beside them when merging needs them (empty otherwise).
struct LODCells {
  std::int32_t CI = 0;  // cells around (I-1)
  std::int32_t CJ = 0;  // cells up (J-1)
  TLODArray<LODCell> cell;
  TLODArray<LODCellNormals> normals;
  LODCell& at(int c, int r) { return cell[index(c, r)]; }
  const LODCell& at(int c, int r) const { return cell[index(c, r)]; }
  LODCellNormals& normalsAt(int c, int r) { return normals[index(c, r)]; }
  const LODCellNormals& normalsAt(int c, int r) const { return normals[index(c, r)]; }

 private:
  std::size_t index(int c, int r) const {
    return std::size_t(c) * std::size_t(CJ) + std::size_t(r);
  }
};

// Scratch storage reused by every build: work grid, cell table, seam remap and the
// vertex-to-triangle adjacency of the normal pass.
struct LODWork {
  LODGrid grid;
  LODCells cells;
  TLODArray<std::int32_t> remap;     // vertex -> vertex it is welded onto
  TLODArray<std::int32_t> adjStart;  // per vertex, first entry in adjTri (size V+1)
  TLODArray<std::int32_t> adjTri;    // triangles per vertex, in triangle order
  TLODArray<TDbl3D> written;         // vertex positions as written (LODWritten)
  TLODArray<double> faceLength;      // length of each triangle's face normal
};

// Point counts of the work grid for a level (0 = full grid, 1..3 coarser; others are
// clamped to that range), given the shape's point counts. Each side keeps at least four
// cells (or all the shape has, when fewer) and never has more than the level above, so a
// wrapped side always closes round and no level has more cells than the one above.
// O(level).
std::array<int, 2> LODGridSize(int pointsI, int pointsJ, int level);

// Samples the shape's grid at the level's spacing into grid. Coarser levels then move the
// nearest sampled column and row onto the points where the shape reaches its extremes on
// each axis, so that every level keeps the full bounding box. O(I·J).
void LODGridSample(const TCS& cs, int level, LODGrid& grid);
// The same at the point counts size (LODGridSize of a level, or any other within the shape's).
void LODGridSampleSized(const TCS& cs, std::array<int, 2> size, LODGrid& grid);

// std::round, inline: halves away from zero, the sign of zero kept.
inline double LODRound(double x) {
  // From 2^52 on every double is a whole number (and NaN and infinity stay as they are).
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  const double t = double(std::int64_t(x));  // toward zero, exact
  const double f = x - t;                    // exact
  const double r = f >= 0.5 ? t + 1 : (f <= -0.5 ? t - 1 : t);
  return std::copysign(r, x);
}

// The value a coordinate is written as: rounded to five decimals.
inline double LODWritten(double v) { return LODRound(v * 1e5) / 1e5; }
inline TDbl3D LODWritten(const TDbl3D& p) {
  return {LODWritten(p[0]), LODWritten(p[1]), LODWritten(p[2])};
}

// A triangle without area: its height is below a hundred-millionth of its longest edge
// (exactly collinear corners included). Such triangles block a physics upload. O(1).
bool LODZeroArea(const TDbl3D& a, const TDbl3D& b, const TDbl3D& c);
// The same test on the corners as computed and as written.
bool LODTriangleFlat(const TDbl3D& a, const TDbl3D& b, const TDbl3D& c);

// Face normals and corner normals into cells.normals (only when withCorners: they decide
// merges) and the degenerate-cell test for every cell of grid. cosA is the
// cosine of the crease angle. O(cells).
void LODCellsPrepare(const LODGrid& grid, double cosA, bool withCorners, LODCells& cells);

// Merges flat, regular runs of cells into rectangles (mode 1 keeps the texture map
// exact, mode 2 only needs straight lines). O(cells · run length) in the worst case,
// each cell joins at most one rectangle.
void LODCellsMerge(const LODGrid& grid, int mode, LODCells& cells);

// Vertex, texture and triangle arrays of the grid and its cells (two triangles per
// cell; invalid ones, and those without area as computed or as written with five
// decimals, not in use), then the seam welding of the sculpt type through a direct remap
// table, dropping the triangles that welding collapses or leaves without area. O(I'·J').
void LODTrianglesBuild(const LODGrid& grid, const LODCells& cells, TLODMesh& mesh, LODWork& work);

// Drops vertices and texture coordinates no triangle in use refers to, and makes one
// normal per triangle corner: the normalised sum of the face normals of the triangles at
// that vertex within the crease angle. The triangles in use must have three distinct
// vertices. Uses a CSR vertex-to-triangle index; O(F + sum over vertices of degree²).
void LODMeshFinish(TLODMesh& mesh, double hardAngle, LODWork& work);

// The mesh of one level of detail (0 "high" .. 3 "lowest").
void LODMeshBuild(const TCS& cs, int level, const LODOptions& options, TLODMesh& mesh,
                  LODWork& work);
// The same with scratch storage of its own.
void LODMeshBuild(const TCS& cs, int level, const LODOptions& options, TLODMesh& mesh);

// Triangles in use and the bounding box of the vertices they use (lo > hi when none).
struct LODMeshExtent {
  int triangles = 0;
  TDbl3D lo{1, 1, 1};
  TDbl3D hi{-1, -1, -1};
};
LODMeshExtent LODMeshMeasure(const TLODMesh& mesh);

// The four levels an export writes, meshes[0] "high" .. meshes[3] "lowest". A level that
// would come out empty, with more triangles than the level above, or flat on an axis
// where the level above is not, takes the level above's mesh instead. O(sum of levels).
// With options.fitLevels (and a pricing function) the lower levels are fitted instead
// (LODMeshSetFit of lod_fit.h).
void LODMeshSetBuild(const TCS& cs, const LODOptions& options, std::array<TLODMesh, 4>& meshes,
                     LODWork& work);

// Builds with options a and with b make the same triangles, and differ at most in their
// normals: neither merges cells nor fits levels ("Hard Angle" then only decides the normals).
bool LODSameTriangles(const LODOptions& a, const LODOptions& b);
// The four levels LODMeshSetBuild makes for another "Hard Angle", from the levels it made
// with options that build the same triangles (LODSameTriangles): only the normals are
// made again. O(sum of levels).
void LODMeshSetRefinish(std::array<TLODMesh, 4>& meshes, double hardAngle, LODWork& work);

// The uploader's test of a physics triangle. It first fits each model into a unit cube,
// per axis (p' = (p - centre) / extent; an axis thinner than 1e-5 in the document's own
// coordinates keeps its size), halves the corners, and then refuses a triangle a, b, c when
// |(b - a) x (c - a)|^2 < 1e-7 t, where t = 1e-4 when edge a-b is within ten times each of
// the other two edges (both ways; the other two are not compared with each other), else 1. A uniform scale and a shift of the whole model (the node
// scale and unit of a document, the scale baked into a glTF file) therefore do not change
// the outcome. Where the uploader's 1e-5 falls depends on coordinates the check does not
// always have (a document's unit and node scale apply after it), so an axis counts as flat
// here up to 2e-5 or a ten-thousandth of the model's largest extent, whichever is more:
// the writers then drop what the uploader might refuse, and the check of a written set
// judges its triangles in the same frame whatever the scale.
struct LODPhysicsFrame {
  TDbl3D centre{};
  TDbl3D scale{1, 1, 1};  // 0.5 / extent, or 0.5 on a flat axis
};
// The frame of a model whose corners span the box [lo, hi].
LODPhysicsFrame LODPhysicsFrameOf(const TDbl3D& lo, const TDbl3D& hi);
// Why the uploader refuses a physics triangle (corners in the frame's coordinates).
enum class LODPhysicsRefusal {
  None,
  NoArea,  // corners collinear or coincident (LODZeroArea)
  Needle,  // edge a-b more than ten times longer or shorter than another edge, and too thin
  Tiny,    // edge a-b within ten times the others, but too small within the model's box
};
LODPhysicsRefusal LODPhysicsRefused(const LODPhysicsFrame& frame, const TDbl3D& a, const TDbl3D& b,
                                    const TDbl3D& c);

// The bounding box of the grid as eight vertices and twelve triangles, normals with the
// given crease angle (the exporter uses 180). The triangles the uploader's physics test
// refuses on the written (rounded) corners are not in use: on a box, only the sides of an
// axis thinner than the test's limit. O(I·J) for the bounds.
void PhysicsBoxBuild(const TCS& cs, double hardAngle, TLODMesh& mesh, LODWork& work);
// The same with scratch storage of its own.
void PhysicsBoxBuild(const TCS& cs, double hardAngle, TLODMesh& mesh);

}  // namespace turnel
