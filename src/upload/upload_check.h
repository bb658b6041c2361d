// The pre-upload check: what the virtual world's mesh uploader will make of a set of
// meshes (four levels of detail and a physics mesh), and what in it would fail or come
// out wrong. The check works on neutral meshes, so any writer's set can be fed to it:
// readers (collada_check.h for Collada documents) or builders turn a set into an
// UploadSet, UploadCheck analyses it, and the report prints as text or JSON.
//
// The uploader's rules it applies:
// - a triangle block goes on in a new face after the triangle that brings its face to 65,532
//   distinct combinations of position, normal and texture coordinate (a glTF primitive of
//   fewer than 65,535 is never split); a model holds at most 8 faces;
// - lower levels and the physics mesh are matched to the high level by geometry name and
//   stretched to its bounding box, so a smaller box comes out distorted;
// - an empty level has nothing to match; a lower level must not have more triangles;
// - a physics mesh with a triangle its degenerate test refuses (mesh/lod_mesh.h,
//   LODPhysicsRefused: without area, a long needle or a tiny triangle within the mesh's
//   box) blocks the upload;
// - a prim measures 0.01 m .. 64 m on each axis.
#pragma once

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "files/set_limits.h"
#include "model/dbl3d.h"

namespace turnel {

// The uploader's face split, as the viewer's Collada loader makes it (and its glTF loader,
// for a primitive of kUploadGltfSplitFrom vertices or more): a block's triangles are added
// one by one, and once a triangle leaves the face holding kUploadFaceVertices vertices or
// more, the next triangle starts a new face. A face so holds kUploadFaceVertices + 2 at most.
inline constexpr int kUploadFaceVertices = 65532;
// A glTF primitive of fewer vertices than this is one face, however many it holds.
inline constexpr int kUploadGltfSplitFrom = 65535;
inline constexpr int kUploadMaxFaces = 8;
inline constexpr double kPrimSizeMin = 0.01;
inline constexpr double kPrimSizeMax = 64;

// The meshes of a set, in the order the report lists them.
enum UploadLevel : int {
  kUploadHigh,
  kUploadMedium,
  kUploadLow,
  kUploadLowest,
  kUploadPhysics,
  kUploadMeshes
};
// "high", "medium", "low", "lowest", "physics".
const char* UploadLevelName(int level);

// One triangle block (a Collada <triangles> or <polylist>, a glTF primitive).
struct UploadBlock {
  QString material;
  std::vector<std::int32_t> corners;  // index into UploadMesh::positions, 3 per triangle
  // One per corner: equal keys mean the same (position, normal, texture coordinate)
  // values, i.e. one vertex of the uploaded face. UploadVertexKey makes them.
  std::vector<std::uint64_t> keys;
  // One per corner when the reader or builder keeps them (else empty: taken as zeros):
  // the values the uploader's block stores.
  std::vector<TDbl3D> normals;
  std::vector<TDbl2D> uvs;
  // Further blocks of the same triangles in these materials (glTF primitives that reuse
  // another's data): analysed once, counted once each.
  std::vector<QString> repeats;
};

// Where a part is drawn: p' = M p + t, row-major 3 x 4 (M in columns 0..2, t in column 3).
using UploadTransform = std::array<double, 12>;

// Where a placement puts point p: M p + t.
inline TDbl3D UploadPlace(const UploadTransform& m, const TDbl3D& p) {
  TDbl3D q{};
  for (std::size_t r = 0; r < 3; ++r)
    q[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
  return q;
}

// A geometry drawn more than once: blocks [firstBlock, firstBlock + blocks) of the mesh,
// their positions in the geometry's own frame, drawn once per placement. The blocks are
// analysed once and counted as many times as they are placed; only the box is measured
// per placement.
struct UploadPart {
  std::size_t firstBlock = 0, blocks = 0;
  std::vector<UploadTransform> placements;  // at least one
};

// The most triangles a set's document may place (files/set_limits.h).
inline constexpr std::int64_t kUploadMaxPlacedTriangles = kMaxPlacedTriangles;

// What weighing a set may cost, so that a check ends within seconds and a few hundred MB
// whatever its files hold: the uncompressed blocks of the four levels together (a 257 x
// 257 shape's set makes about 2.5 MB), and the time welding, encoding and deflating them
// take, in the thread's own running time (the same set takes a fraction of a second;
// deflating at level 9 is slow on blocks made to be slow, such as a face of shuffled
// indices drawn eight times). Past either the set is not weighed, and the report says why.
inline constexpr std::int64_t kUploadWeighMaxBytes = std::int64_t(32) << 20;
inline constexpr int kUploadWeighSeconds = 5;

struct UploadMesh {
  bool present = false;           // the set has this mesh at all
  QString file;                   // where it was read from ("" when built in memory)
  QString geometry;               // the name the uploader matches levels by
  std::vector<TDbl3D> positions;  // metres, with the document's transform applied
  std::vector<UploadBlock> blocks;
  // Blocks drawn more than once (their positions are then untransformed); a block in no
  // part is drawn once, as it is.
  std::vector<UploadPart> parts;
  // The vertices after which the uploader starts a new face (kUploadFaceVertices), and the
  // vertices a block needs before it is split at all: 0 for a Collada document (any block),
  // kUploadGltfSplitFrom for a glTF one.
  int faceVertices = kUploadFaceVertices;
  int splitFrom = 0;
};

struct UploadSet {
  std::array<UploadMesh, kUploadMeshes> mesh;
  // The shape's "ObjectSize" (the Collada documents do not carry it); 1 x 1 x 1 for sets
  // read from files.
  TDbl3D objectSize{1, 1, 1};
};

// A value as the uploader's single precision holds it. Beyond the single range a value
// rounds to the largest float (nothing there rounds to infinity: the conversion itself
// would be undefined). Every value of an uploaded face passes through here; the result is
// used as a float from then on, never widened back to double in the same expression (the
// widening is written out bit by bit where a float must become a double: GCC 12 drops a
// vectorised narrowing-and-widening pair as if it did not round).
inline float UploadSingle(double v) {
  return float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

// The bits of the double equal to a float, made from the float's own fields: sign, the
// exponent rebased from 127 to 1023, the 23 bits of the fraction on top of 52. A float
// below the normal range becomes a normal double. The widening is exact either way; done
// on the bits, no compiler can fold it against the rounding that made the float.
inline std::uint64_t UploadSingleAsDoubleBits(float f) {
  const auto b = std::bit_cast<std::uint32_t>(f);
  const std::uint64_t sign = std::uint64_t(b >> 31) << 63;
  const std::uint32_t exponent = (b >> 23) & 0xFFu;
  std::uint64_t fraction = b & 0x7FFFFFu;
  if (exponent == 0xFF) return sign | (std::uint64_t(0x7FF) << 52) | (fraction << 29);
  if (exponent == 0) {
    if (fraction == 0) return sign;
    // fraction * 2^-149: its top bit becomes the double's implicit one.
    const int top = int(std::bit_width(fraction)) - 1;
    fraction = (fraction - (std::uint64_t(1) << top)) << (52 - top);
    return sign | (std::uint64_t(top - 149 + 1023) << 52) | fraction;
  }
  return sign | (std::uint64_t(exponent - 127 + 1023) << 52) | (fraction << 29);
}

// v as the uploader's single precision holds it (UploadSingle), as a double again.
inline double UploadAsSingle(double v) {
  return std::bit_cast<double>(UploadSingleAsDoubleBits(UploadSingle(v)));
}

// Whether the uploader may split block b of mesh m into faces at all: a block of a glTF
// document (m.splitFrom) only when it holds that many distinct vertices (keys), the vertices
// of the glTF primitive. O(corners log corners) for such a block, O(1) otherwise.
bool UploadBlockSplits(const UploadMesh& m, const UploadBlock& b);

namespace upload_key {
inline std::uint64_t Mix(std::uint64_t h, std::uint32_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}
// The bits of a value as the uploader's single precision sees it (UploadSingle); -0 and
// +0 are one value.
inline std::uint32_t SingleBits(double v) { return std::bit_cast<std::uint32_t>(UploadSingle(v) + 0.0f); }
}  // namespace upload_key

// A key for one uploaded vertex from its values (as the uploader's single precision sees
// them); absent normals or texture coordinates are passed as zeros. Inline: made for every
// corner of a level.
// In two steps, for the many corners at one position:
// UploadVertexKey(UploadPositionKey(p), n, uv) == UploadVertexKey(p, n, uv).
inline std::uint64_t UploadPositionKey(const TDbl3D& position) {
  std::uint64_t h = 0x243F6A8885A308D3ull;
  for (double v : position) h = upload_key::Mix(h, upload_key::SingleBits(v));
  return h;
}
inline std::uint64_t UploadVertexKey(std::uint64_t positionKey, const TDbl3D& normal,
                                     const TDbl2D& uv) {
  std::uint64_t h = positionKey;
  for (double v : normal) h = upload_key::Mix(h, upload_key::SingleBits(v));
  for (double v : uv) h = upload_key::Mix(h, upload_key::SingleBits(v));
  return h;
}
inline std::uint64_t UploadVertexKey(const TDbl3D& position, const TDbl3D& normal,
                                     const TDbl2D& uv) {
  return UploadVertexKey(UploadPositionKey(position), normal, uv);
}

// The values of one uploaded vertex as the uploader's single precision sees them (absent
// normals and texture coordinates as zeros). A key only finds a vertex: two vertices are
// one when their keys and these values are equal, so welding and the face split are exact
// whatever keys collide.
struct UploadVertexBits {
  std::array<std::uint32_t, 8> v{};
  bool operator==(const UploadVertexBits&) const = default;
};
inline UploadVertexBits UploadVertexBitsOf(const TDbl3D& position, const TDbl3D& normal,
                                           const TDbl2D& uv) {
  UploadVertexBits b;
  for (std::size_t a = 0; a < 3; ++a) {
    b.v[a] = upload_key::SingleBits(position[a]);
    b.v[3 + a] = upload_key::SingleBits(normal[a]);
  }
  b.v[6] = upload_key::SingleBits(uv[0]);
  b.v[7] = upload_key::SingleBits(uv[1]);
  return b;
}

enum class UploadSeverity { Note, Warning, Error };
const char* UploadSeverityName(UploadSeverity s);  // "note", "warning", "error"

struct UploadFinding {
  UploadSeverity severity = UploadSeverity::Note;
  std::string code;  // stable name for scripts ("empty-lod", "zero-area", ...)
  int mesh = -1;     // the UploadLevel it concerns, -1 for the whole set
  QString reason;    // one line: what is wrong
  QString action;    // one line: what to do about it
};

struct UploadMeshReport {
  bool present = false;
  QString file;
  QString geometry;
  int triangles = 0;
  int faces = 0;                           // after the uploader's split (kUploadFaceVertices)
  int splitFaces = 0;                      // of them, the faces the split adds
  int faceVertices = kUploadFaceVertices;  // the mesh's split, as UploadMesh::faceVertices
  int materials = 0;                       // distinct materials of its blocks
  int zeroArea = 0;                        // triangles without area
  // Triangles the uploader's physics test refuses, by why (see LODPhysicsRefused): counted
  // for every mesh, as the uploader may take any level as the physics shape.
  int refusedNoArea = 0;
  int refusedNeedles = 0;
  int refusedTiny = 0;
  int refused() const { return refusedNoArea + refusedNeedles + refusedTiny; }
  TDbl3D lo{}, hi{};  // bounding box, metres (zero when there are no triangles)
  TDbl3D size{};      // hi - lo
  // Against the high level, per axis: how much smaller the box is in percent, and the
  // factor the uploader stretches it by (1 = same size; 0 where this mesh is flat).
  TDbl3D smallerPercent{};
  TDbl3D stretch{1, 1, 1};
  // The level's block as the uploader stores it (high .. lowest only): welded vertices,
  // triangles, the deflated block's bytes and the triangles the world estimates from them.
  std::int64_t weldedVertices = 0;
  std::int64_t blockTriangles = 0;
  std::int64_t blockBytes = 0;
  double estimatedTriangles = 0;
};

// The download weight the same shape would have with other export settings.
struct UploadAlternative {
  int optimizeMesh = 0;  // "Optimize Mesh"
  bool saveLOD = true;   // false: one document, the high level stands for every level
  bool fitLevels = false;  // "Fit Levels": the lower levels fitted to the shape
  bool weighed = false;
  double downloadWeight = 0;
  bool current = false;   // the settings the check ran with
  bool cheapest = false;  // the lowest weight (the current settings when they tie)
};

struct UploadReport {
  std::array<UploadMeshReport, kUploadMeshes> mesh;
  std::vector<UploadFinding> findings;  // errors first, then warnings, then notes
  // What the world charges, at the high level's size (radius: half its diagonal). The
  // physics weight is not included: it is the server's own.
  // Not weighed when a level has more than kUploadMaxFaces faces: the uploader does not
  // take it as one model, and copies drawn that often would make the blocks unbounded.
  bool weighed = false;
  // Not weighed because a reader dropped the normals of a set too large for its files.
  bool tooLargeToWeigh = false;
  // Why a set with a high level was not weighed ("" when it was, or was not asked to be).
  QString notWeighed;
  double weightRadius = 0;
  double downloadWeight = 0;
  double serverWeight = 0;
  double landImpact = 0;  // the larger of the download and server weights
  // The check of a shape: its weight with "Optimize Mesh" 0, 1 and 2, each with and
  // without the lower levels ("Save LOD"), and with fitted levels ("Fit Levels", the
  // current "Optimize Mesh"), at the same Scale and Hard Angle. A set read
  // from files does not say how it was made: it has none (shapeCompared false).
  bool shapeCompared = false;
  std::vector<UploadAlternative> alternatives;
  int count(UploadSeverity s) const;
  // Errors or warnings: the CLI's exit status 3.
  bool needsAttention() const;
};

// Why a report with a high level is not weighed: notWeighed, or what the flags say of a
// report made without it.
QString UploadNotWeighedReason(const UploadReport& report);

// Analyses a set. Cost: one pass over every mesh's corners plus a hash set per face
// for the vertex split (seeded per process, so that no input can make it degrade), and
// for each further placement of a part, its box: 8 corners when the placement keeps the
// axes, else one transform per vertex the part uses.
// With weigh, also each level's upload block and the weights (upload_weight.h): one
// deflate of every level, the larger part of the cost.
// Weighing stops at kUploadWeighMaxBytes and kUploadWeighSeconds: the report is then not
// weighed, says why (notWeighed) and has a warning "not-weighed".
UploadReport UploadCheck(const UploadSet& set, bool weigh = true);

// The report as readable text (a table of the meshes, then the findings), as JSON, and
// as the one status bar line shown after a Collada save.
QString UploadReportText(const UploadReport& report, const QString& title);
QByteArray UploadReportJson(const UploadReport& report, const QString& title);
QString UploadStatusLine(const UploadReport& report);

}  // namespace turnel
