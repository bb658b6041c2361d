// What the world charges for a mesh: each level of detail is stored as one compressed
// block, and the download weight follows from the blocks' sizes and the object's size.
//
// A level's block: its triangles welded (equal position, normal and texture coordinate
// are one vertex), split into faces of at most 65,532 vertices, each face a map of 16-bit
// quantised arrays, the list of faces written as binary LLSD and deflated (zlib, level 9,
// with its header). The server weight of one mesh object is 0.5; the physics weight is
// the server's own and is not estimated here.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "model/dbl3d.h"
#include "upload/upload_check.h"

namespace turnel {

inline constexpr double kUploadServerWeight = 0.5;

// One uploaded face after welding.
struct UploadFace {
  std::vector<TDbl3D> positions;
  std::vector<TDbl3D> normals;
  std::vector<TDbl2D> uvs;
  std::vector<std::uint16_t> indices;  // 3 per triangle
};

// The faces of a mesh as the uploader makes them: blocks in order (each repeat and each
// placement a face of its own), welded, split at the mesh's faceVertices.
std::vector<UploadFace> UploadFacesBuild(const UploadMesh& mesh);

// The list of faces as binary LLSD; positions are quantised over [lo, hi] (the level's
// whole box).
QByteArray UploadBlockEncode(const std::vector<UploadFace>& faces, const TDbl3D& lo,
                             const TDbl3D& hi);
// zlib at level 9, header included.
QByteArray UploadBlockDeflate(const QByteArray& raw);

struct UploadLevelWeight {
  std::int64_t vertices = 0;  // welded, over all faces
  std::int64_t triangles = 0;
  std::int64_t blockBytes = 0;  // deflated
  double estimatedTriangles = 0;
};

// The deflated sizes of the last few blocks, keyed on the whole block: a block met again
// (an option that did not change it) is not deflated again. The key is compared byte for
// byte, so a size found is the size UploadBlockDeflate gives.
class UploadDeflateCache {
 public:
  explicit UploadDeflateCache(std::size_t capacity = 12) : capacity_(capacity) {}
  // The deflated size of raw; deflates and remembers it when not known.
  std::int64_t deflatedSize(const QByteArray& raw);
  std::size_t hits() const { return hits_; }

 private:
  struct Entry {
    QByteArray raw;
    std::int64_t bytes = 0;
  };
  std::size_t capacity_;
  std::size_t hits_ = 0;
  std::vector<Entry> entries_;  // most recently used last
};

// cache: where to look deflated sizes up (null: deflate every time).
UploadLevelWeight UploadLevelWeightMeasure(const UploadMesh& mesh,
                                           UploadDeflateCache* cache = nullptr);
// The same from the level's faces (UploadFacesBuild of a present mesh).
UploadLevelWeight UploadLevelWeightOfFaces(const std::vector<UploadFace>& faces,
                                           UploadDeflateCache* cache = nullptr);

// The triangles the world estimates from a block's size: max(bytes - 384, 16) / 16.
double UploadEstimatedTriangles(std::int64_t blockBytes);
// The download weight from the block sizes of high, medium, low and lowest (a level
// with 0 bytes takes the next higher level's) and the object's radius (half the
// diagonal of its size), metres.
double UploadDownloadWeight(const std::array<std::int64_t, 4>& blockBytes, double radius);

// The download weight as the object is scaled uniformly in the world: its largest side
// L scales the radius by L / (the exported largest side); the blocks stay.
//
// Each lower level counts for the ring of the region (an area of 102,944 m^2, radius
// kUploadRegionRadius) where the viewer would show it. Past a switch side the distance
// at which the viewer leaves that level (radius / 0.24 for medium, / 0.06 for low,
// / 0.03 for lowest) reaches the region's edge, and the level no longer counts.
inline constexpr double kUploadRegionArea = 102944;
inline constexpr double kUploadRegionRadius = 181.01959265036518;  // sqrt(kUploadRegionArea / pi)
// The largest sides the dialog's table and the report list, metres.
inline constexpr std::array<double, 9> kUploadTableSides{0.25, 0.5, 1, 2, 4, 8, 16, 32, 64};

struct UploadWeightAtSide {
  double side = 0;  // largest side, metres
  double download = 0;
  double landImpact = 0;  // the larger of download and the server weight
};

struct UploadWeightScale {
  // False when the report has no weights or the high level has no size (reason says why).
  bool valid = false;
  QString reason;
  std::array<std::int64_t, 4> blockBytes{};  // high, medium, low, lowest
  double exportedSide = 0;                   // the high level's largest side, metres
  double radiusPerSide = 0;                  // radius / largest side (the object's proportions)
  double serverWeight = kUploadServerWeight;
  // The largest sides past which medium, low and lowest no longer count, metres.
  std::array<double, 3> switchSides{};  // medium, low, lowest

  UploadWeightAtSide at(double side) const;
  std::vector<UploadWeightAtSide> at(const std::vector<double>& sides) const;
};

// The scale curve of a weighed report (UploadCheck): of the shape or of a set read back.
UploadWeightScale UploadWeightScaleOf(const UploadReport& report);

}  // namespace turnel
