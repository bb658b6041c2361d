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
// placement a face of its own), welded, split at kUploadFaceVertices.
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

}  // namespace turnel
