// What the world charges for a mesh: each level of detail is stored as one compressed
// block, and the download weight follows from the blocks' sizes and the object's size.
//
// A level's block: its triangles welded (equal position, normal and texture coordinate
// are one vertex), split into faces as the uploader splits them, each face a map of 16-bit
// quantised arrays, the list of faces written as binary LLSD and deflated (zlib, level 9,
// with its header). The server weight of one mesh object is 0.5; the physics weight is
// the server's own and is not estimated here.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "model/dbl3d.h"
#include "upload/face_index.h"
#include "upload/upload_check.h"

namespace turnel {

inline constexpr double kUploadServerWeight = 0.5;

// The clock a weighing's deadline is on: the time the weighing thread has run, so that a
// check on a busy machine is allowed the same work as on an idle one.
struct UploadWeighClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<UploadWeighClock>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept;
};

// One uploaded face after welding.
struct UploadFace {
  std::vector<TDbl3D> positions;
  std::vector<TDbl3D> normals;
  std::vector<TDbl2D> uvs;
  std::vector<std::uint16_t> indices;  // 3 per triangle
};

// Welds triangles into uploaded faces as the uploader does: equal keys are one vertex,
// a face is split where the next triangle's new vertices would not fit. Keeps its index
// and the faces' arrays from one level to the next, so welding again allocates nothing.
class UploadFaceWelder {
 public:
  // Faces into out, reusing the arrays it holds; corners: the most a face will take.
  void begin(std::vector<UploadFace>& out, std::size_t corners);
  // A drawing of a block: a face of its own, split after the triangle that leaves it with
  // faceVertices or more (the uploader's rule, kUploadFaceVertices; SIZE_MAX: a block the
  // uploader does not split), its new vertices put in place by the placement (null: as
  // they are).
  void drawing(std::size_t faceVertices, const UploadTransform* placement) {
    faceVertices_ = faceVertices;
    placement_ = placement;
    start();
  }
  // One triangle: the key (UploadVertexKey), position, normal and texture coordinate of
  // each corner.
  void triangle(const std::uint64_t (&key)[3], const TDbl3D (&p)[3], const TDbl3D (&n)[3],
                const TDbl2D (&t)[3]);
  // The face being filled takes the next triangle: no split before it.
  bool roomForTriangle() const { return index_.size() < faceVertices_; }
  // Changes whenever the face being filled changes or forgets its vertices: a number a
  // caller remembers for a vertex is good while this stays.
  std::uint64_t serial() const { return serial_; }
  // The numbers the corners of the last triangle got in the face being filled.
  std::array<std::uint16_t, 3> lastNumbers() const {
    const std::vector<std::uint16_t>& i = (*out_)[used_ - 1].indices;
    return {i[i.size() - 3], i[i.size() - 2], i[i.size() - 1]};
  }
  // A triangle while roomForTriangle(), some of whose corners the caller knows to be
  // vertices of the face being filled: known[c] >= 0 is that vertex's number (the
  // corner's key and values are not read), -1 a corner looked up by its key as above.
  void triangleInRoom(const int (&known)[3], const std::uint64_t (&key)[3], const TDbl3D (&p)[3],
                      const TDbl3D (&n)[3], const TDbl2D (&t)[3]);
  // A corner of this key and these values comes soon: its slot is fetched now (only a
  // hint).
  void prefetch(std::uint64_t key, const TDbl3D& p, const TDbl3D& n, const TDbl2D& t) const {
    index_.prefetch(key, UploadVertexBitsOf(p, n, t));
  }
  // Drops the faces of out that this welding did not fill.
  void end();

 private:
  void start();
  UploadFaceIndex index_;
  std::uint64_t serial_ = 0;
  std::vector<UploadFace>* out_ = nullptr;
  std::size_t used_ = 0;
  std::size_t faceVertices_ = kUploadFaceVertices;
  const UploadTransform* placement_ = nullptr;
};

// The faces of a mesh as the uploader makes them: blocks in order (each repeat and each
// placement a face of its own), welded, split as the mesh says (faceVertices, splitFrom).
std::vector<UploadFace> UploadFacesBuild(const UploadMesh& mesh);
// The same into faces, with the welder's storage.
void UploadFacesBuild(const UploadMesh& mesh, UploadFaceWelder& welder,
                      std::vector<UploadFace>& faces);
// The same, given up (false, the faces unfinished) when deadline passes first.
bool UploadFacesBuild(const UploadMesh& mesh, UploadFaceWelder& welder,
                      std::vector<UploadFace>& faces, UploadWeighClock::time_point deadline);

// The list of faces as binary LLSD, as the uploader makes it in single precision: every
// value taken as UploadSingle gives it, the domains (positions over [lo, hi], the level's
// whole box; texture coordinates over each face's own) kept as floats, and each value
// quantised as (v - lo) / (hi - lo) * 65535 in float arithmetic, cut toward zero; a
// normal's component as (n + 1) * 0.5 * 65535. The same faces give the same bytes
// whatever the build.
QByteArray UploadBlockEncode(const std::vector<UploadFace>& faces, const TDbl3D& lo,
                             const TDbl3D& hi);
// The same into out (its memory reused), positions taken times scale: the block of the
// faces scaled uniformly, without a scaled copy of them. lo and hi are of the scaled box.
void UploadBlockEncode(const std::vector<UploadFace>& faces, const TDbl3D& lo, const TDbl3D& hi,
                       double scale, QByteArray& out);
// zlib at level 9, header included.
QByteArray UploadBlockDeflate(const QByteArray& raw);
// Its size, without keeping the deflated bytes (0 when zlib fails).
std::int64_t UploadBlockDeflatedSize(const QByteArray& raw);
// The same, given up when deadline passes first (-1 then). The block is deflated a slice
// at a time with the time looked at between slices; the size is the one above.
std::int64_t UploadBlockDeflatedSize(const QByteArray& raw, UploadWeighClock::time_point deadline);

struct UploadLevelWeight {
  std::int64_t vertices = 0;  // welded, over all faces
  std::int64_t triangles = 0;
  std::int64_t blockBytes = 0;  // deflated
  double estimatedTriangles = 0;
  bool late = false;  // the deadline passed before the block was deflated: no size
};

// The deflated sizes of the last few blocks, keyed on the whole block: a block met again
// (an option that did not change it) is not deflated again. The key is compared byte for
// byte, so a size found is the size UploadBlockDeflate gives.
class UploadDeflateCache {
 public:
  explicit UploadDeflateCache(std::size_t capacity = 12) : capacity_(capacity) {}
  // The deflated size of raw; deflates and remembers it when not known.
  std::int64_t deflatedSize(const QByteArray& raw);
  // The deflated sizes of several blocks, each what deflatedSize would give had they come
  // one after the other (and the cache is left as that would leave it); the blocks it does
  // not know are deflated side by side on up to `threads` threads (WorkThreads).
  void deflatedSizes(std::span<const QByteArray* const> raws, std::span<std::int64_t> sizes,
                     int threads);
  std::size_t hits() const { return hits_; }

 private:
  struct Entry {
    QByteArray raw;
    std::int64_t bytes = 0;
  };
  std::size_t capacity_;
  std::size_t hits_ = 0;
  std::vector<Entry> entries_;  // most recently used last
  // deflatedSize with `deflate` making the size of a block not known.
  template <typename Deflate>
  std::int64_t lookUp(const QByteArray& raw, Deflate deflate);
};

// cache: where to look deflated sizes up (null: deflate every time).
UploadLevelWeight UploadLevelWeightMeasure(const UploadMesh& mesh,
                                           UploadDeflateCache* cache = nullptr);
// The same, given up (late) when deadline passes first.
UploadLevelWeight UploadLevelWeightMeasure(const UploadMesh& mesh,
                                           UploadWeighClock::time_point deadline);
// The same from the level's faces (UploadFacesBuild of a present mesh).
UploadLevelWeight UploadLevelWeightOfFaces(const std::vector<UploadFace>& faces,
                                           UploadDeflateCache* cache = nullptr);
// The same of the faces scaled uniformly by scale (> 0), encoded into raw (its memory
// reused from one level to the next).
UploadLevelWeight UploadLevelWeightOfFaces(const std::vector<UploadFace>& faces, double scale,
                                           QByteArray& raw, UploadDeflateCache* cache = nullptr);
// Its first part: the counts, and the block encoded into raw; blockBytes and
// estimatedTriangles are left for UploadLevelWeightDeflated.
UploadLevelWeight UploadLevelWeightEncode(const std::vector<UploadFace>& faces, double scale,
                                          QByteArray& raw);
// Its second part: the block's deflated size taken in.
void UploadLevelWeightDeflated(UploadLevelWeight& w, std::int64_t blockBytes);

// The triangles the world estimates from a block's size: max(bytes - 384, 16) / 16.
double UploadEstimatedTriangles(std::int64_t blockBytes);
// The box [lo, hi] as the uploader measures it, in single precision (UploadAsSingle): the
// same meshes read from any set give the same box, and so the same weight.
TDbl3D UploadWeightSize(const TDbl3D& lo, const TDbl3D& hi);
// The radius the weight is worked out for: half the diagonal of that box.
double UploadWeightRadius(const TDbl3D& lo, const TDbl3D& hi);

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
