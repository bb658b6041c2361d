#include "upload/upload_weight.h"

#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

#include "image/work_threads.h"
#include "upload/face_index.h"

namespace turnel {

UploadWeighClock::time_point UploadWeighClock::now() noexcept {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

namespace {

// A normal under a placement: turned by its matrix and made unit length again.
TDbl3D PlaceNormal(const UploadTransform& m, const TDbl3D& n) {
  TDbl3D q{};
  for (std::size_t r = 0; r < 3; ++r)
    q[r] = m[r * 4] * n[0] + m[r * 4 + 1] * n[1] + m[r * 4 + 2] * n[2];
  const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  if (len > 0 && std::isfinite(len))
    for (double& v : q) v /= len;
  return q;
}

}  // namespace

void UploadFaceWelder::begin(std::vector<UploadFace>& out, std::size_t corners) {
  index_.reserve(corners);
  out_ = &out;
  used_ = 0;
}

void UploadFaceWelder::end() {
  out_->resize(used_);
  out_ = nullptr;
}

void UploadFaceWelder::start() {
  ++serial_;
  if (used_ == 0 || !(*out_)[used_ - 1].indices.empty()) {
    if (used_ < out_->size()) {
      UploadFace& f = (*out_)[used_];
      f.positions.clear();
      f.normals.clear();
      f.uvs.clear();
      f.indices.clear();
    } else {
      out_->emplace_back();
    }
    ++used_;
  }
  index_.clear();
}

void UploadFaceWelder::triangle(const std::uint64_t (&key)[3], const TDbl3D (&p)[3],
                                const TDbl3D (&n)[3], const TDbl2D (&t)[3]) {
  // The triangle before left the face full: this one starts the next.
  if (!roomForTriangle()) start();
  constexpr int kNone[3] = {-1, -1, -1};
  triangleInRoom(kNone, key, p, n, t);
}

void UploadFaceWelder::triangleInRoom(const int (&known)[3], const std::uint64_t (&key)[3],
                                      const TDbl3D (&p)[3], const TDbl3D (&n)[3],
                                      const TDbl2D (&t)[3]) {
  UploadFace& f = (*out_)[used_ - 1];
  for (std::size_t c = 0; c < 3; ++c) {
    std::uint16_t number = 0;
    if (known[c] >= 0) {
      number = std::uint16_t(known[c]);
    } else {
      const auto [at, added] = index_.tryEmplace(key[c], UploadVertexBitsOf(p[c], n[c], t[c]),
                                                 std::uint16_t(f.positions.size()));
      number = at;
      if (added) {
        f.positions.push_back(placement_ ? UploadPlace(*placement_, p[c]) : p[c]);
        f.normals.push_back(placement_ ? PlaceNormal(*placement_, n[c]) : n[c]);
        f.uvs.push_back(t[c]);
      }
    }
    f.indices.push_back(number);
  }
}

namespace {

// Fills faces from one drawing of a block. False when the deadline passed first (looked
// at every few thousand triangles).
// splits: whether the uploader splits the block at all (UploadBlockSplits).
bool WeldBlock(UploadFaceWelder& welder, const UploadMesh& m, const UploadBlock& b,
               const UploadTransform* placement, bool splits,
               UploadWeighClock::time_point deadline) {
  constexpr std::size_t kClockEvery = 3 << 14;
  const std::size_t n = b.corners.size() / 3 * 3;
  const std::size_t np = m.positions.size();
  const bool keyed = b.keys.size() >= n;
  welder.drawing(splits ? std::size_t(m.faceVertices) : SIZE_MAX, placement);
  for (std::size_t k = 0; k < n; k += 3) {
    if (k % kClockEvery == 0 && UploadWeighClock::now() > deadline) return false;
    std::uint64_t key[3];
    TDbl3D p[3], nor[3];
    TDbl2D t[3];
    bool ok = true;
    for (std::size_t c = 0; c < 3; ++c) {
      const auto at = std::size_t(b.corners[k + c]);
      if (at >= np) {
        ok = false;
        break;
      }
      p[c] = m.positions[at];
      nor[c] = k + c < b.normals.size() ? b.normals[k + c] : TDbl3D{0, 0, 0};
      t[c] = k + c < b.uvs.size() ? b.uvs[k + c] : TDbl2D{0, 0};
      key[c] = keyed ? b.keys[k + c] : UploadVertexKey(p[c], nor[c], t[c]);
    }
    if (ok) welder.triangle(key, p, nor, t);
  }
  return true;
}

// Binary LLSD, written into a buffer reserved for the whole block: the arrays are
// stored in place, value by value, without a call per byte.
class Writer {
 public:
  explicit Writer(QByteArray& out) : bytes(out) {}
  QByteArray& bytes;
  // n more bytes at the end, not yet written.
  char* grow(std::size_t n) {
    const qsizetype at = bytes.size();
    bytes.resize(at + qsizetype(n));
    return bytes.data() + at;
  }
  static char* put32(char* to, std::uint32_t v) {
    to[0] = char(v >> 24);
    to[1] = char((v >> 16) & 0xFF);
    to[2] = char((v >> 8) & 0xFF);
    to[3] = char(v & 0xFF);
    return to + 4;
  }
  void u32(std::uint32_t v) { put32(grow(4), v); }
  void mapBegin(std::uint32_t n) {
    bytes.append('{');
    u32(n);
  }
  void mapEnd() { bytes.append('}'); }
  void key(const char* k) {
    const auto n = std::uint32_t(std::char_traits<char>::length(k));
    bytes.append('k');
    u32(n);
    bytes.append(k, qsizetype(n));
  }
  void real(std::uint64_t bits) {
    char* to = grow(9);
    to[0] = 'r';
    put32(put32(to + 1, std::uint32_t(bits >> 32)), std::uint32_t(bits & 0xFFFFFFFFu));
  }
  // A domain's bounds as the uploader keeps them, in single precision, each written as a
  // real (its exact double).
  void domain(const float* lo, const float* hi, std::uint32_t n) {
    mapBegin(2);
    key("Max");
    bytes.append('[');
    u32(n);
    for (std::uint32_t i = 0; i < n; ++i) real(UploadSingleAsDoubleBits(hi[i]));
    bytes.append(']');
    key("Min");
    bytes.append('[');
    u32(n);
    for (std::uint32_t i = 0; i < n; ++i) real(UploadSingleAsDoubleBits(lo[i]));
    bytes.append(']');
    mapEnd();
  }
  // count 16-bit values as one binary, little-endian: value(k) gives the k-th.
  template <typename Value>
  void shorts(std::size_t count, Value value) {
    char* to = grow(5 + 2 * count);
    to[0] = 'b';
    to = put32(to + 1, std::uint32_t(count * 2));
    for (std::size_t k = 0; k < count; ++k, to += 2) {
      const std::uint16_t s = value(k);
      to[0] = char(s & 0xFF);
      to[1] = char(s >> 8);
    }
  }
};

// A 16-bit step cut toward zero from q, a value the uploader works out in single
// precision. What the cut cannot take (not a number, below 0, past 65535) is clamped
// first: converting it would be undefined.
std::uint16_t Step(float q) {
  if (!(q > 0.0f)) return 0;
  return q >= 65535.0f ? std::uint16_t(65535) : std::uint16_t(q);
}

// A coordinate over its domain [lo, lo + range]: (v - lo) / range * 65535. No range gives
// 0 / 0, which Step takes as 0.
std::uint16_t Quantise(float v, float lo, float range) { return Step((v - lo) / range * 65535.0f); }

// A normal's component over [-1, 1]: (n + 1) * 0.5 * 65535.
std::uint16_t QuantiseNormal(float n) { return Step((n + 1.0f) * 0.5f * 65535.0f); }

}  // namespace

void UploadFacesBuild(const UploadMesh& mesh, UploadFaceWelder& welder,
                      std::vector<UploadFace>& faces) {
  UploadFacesBuild(mesh, welder, faces, UploadWeighClock::time_point::max());
}

bool UploadFacesBuild(const UploadMesh& mesh, UploadFaceWelder& welder,
                      std::vector<UploadFace>& faces, UploadWeighClock::time_point deadline) {
  if (!mesh.present) {
    faces.clear();
    return true;
  }
  std::vector<const UploadPart*> partOf(mesh.blocks.size(), nullptr);
  for (const UploadPart& part : mesh.parts) {
    if (part.placements.empty()) continue;
    const std::size_t last = std::min(mesh.blocks.size(), part.firstBlock + part.blocks);
    for (std::size_t bi = std::min(part.firstBlock, last); bi < last; ++bi) partOf[bi] = &part;
  }
  // Every corner drawn, each repeat and placement counted: the most a face can hold.
  std::size_t corners = 0;
  for (std::size_t bi = 0; bi < mesh.blocks.size(); ++bi) {
    const std::size_t drawings =
        (mesh.blocks[bi].repeats.size() + 1) * (partOf[bi] ? partOf[bi]->placements.size() : 1);
    corners +=
        std::min(mesh.blocks[bi].corners.size() * drawings, std::size_t(kUploadFaceVertices));
  }
  welder.begin(faces, corners);
  for (std::size_t bi = 0; bi < mesh.blocks.size(); ++bi) {
    const UploadBlock& b = mesh.blocks[bi];
    const UploadPart* part = partOf[bi];
    const bool splits = UploadBlockSplits(mesh, b);
    for (std::size_t copy = 0; copy <= b.repeats.size(); ++copy) {
      bool onTime = true;
      if (!part)
        onTime = WeldBlock(welder, mesh, b, nullptr, splits, deadline);
      else
        for (const UploadTransform& t : part->placements)
          onTime = onTime && WeldBlock(welder, mesh, b, &t, splits, deadline);
      if (!onTime) {
        welder.end();
        return false;
      }
    }
  }
  welder.end();
  return true;
}

std::vector<UploadFace> UploadFacesBuild(const UploadMesh& mesh) {
  std::vector<UploadFace> faces;
  UploadFaceWelder welder;
  UploadFacesBuild(mesh, welder, faces);
  return faces;
}

QByteArray UploadBlockEncode(const std::vector<UploadFace>& faces, const TDbl3D& lo,
                             const TDbl3D& hi) {
  QByteArray out;
  UploadBlockEncode(faces, lo, hi, 1, out);
  return out;
}

void UploadBlockEncode(const std::vector<UploadFace>& faces, const TDbl3D& lo, const TDbl3D& hi,
                       double scale, QByteArray& out) {
  out.resize(0);
  Writer w(out);
  // The arrays' bytes and a little for the keys and domains of each face.
  std::size_t size = 16;
  for (const UploadFace& f : faces)
    size += 256 + 6 * f.positions.size() + 6 * f.normals.size() + 4 * f.uvs.size() +
            2 * f.indices.size();
  w.bytes.reserve(qsizetype(size));
  // The uploader's values are single precision from here on (UploadSingle): the level's
  // box, its extent and every value quantised over it, each step of the quantisation
  // (upload_check.h's UploadSingle says why no float is widened back in an expression).
  float plo[3], phi[3], prange[3];
  for (std::size_t a = 0; a < 3; ++a) {
    plo[a] = UploadSingle(lo[a]);
    phi[a] = UploadSingle(hi[a]);
    prange[a] = phi[a] - plo[a];
  }
  w.bytes.append('[');
  w.u32(std::uint32_t(faces.size()));
  for (const UploadFace& f : faces) {
    if (f.positions.size() < 3 || f.indices.empty()) {
      w.mapBegin(1);
      w.key("NoGeometry");
      w.bytes.append('1');
      w.mapEnd();
      continue;
    }
    w.mapBegin(6);
    w.key("Normal");
    w.shorts(3 * f.normals.size(),
             [&](std::size_t k) { return QuantiseNormal(UploadSingle(f.normals[k / 3][k % 3])); });
    w.key("Position");
    w.shorts(3 * f.positions.size(), [&](std::size_t k) {
      const std::size_t a = k % 3;
      return Quantise(UploadSingle(f.positions[k / 3][a] * scale), plo[a], prange[a]);
    });
    w.key("PositionDomain");
    w.domain(plo, phi, 3);
    // The face's own texture domain, in single precision.
    float tlo[2], thi[2], trange[2];
    for (std::size_t a = 0; a < 2; ++a) {
      tlo[a] = thi[a] = UploadSingle(f.uvs.front()[a]);
      for (const TDbl2D& t : f.uvs) {
        const float v = UploadSingle(t[a]);
        tlo[a] = std::min(tlo[a], v);
        thi[a] = std::max(thi[a], v);
      }
      trange[a] = thi[a] - tlo[a];
    }
    w.key("TexCoord0");
    w.shorts(2 * f.uvs.size(), [&](std::size_t k) {
      const std::size_t a = k % 2;
      return Quantise(UploadSingle(f.uvs[k / 2][a]), tlo[a], trange[a]);
    });
    w.key("TexCoord0Domain");
    w.domain(tlo, thi, 2);
    w.key("TriangleList");
    w.shorts(f.indices.size(), [&](std::size_t k) { return f.indices[k]; });
    w.mapEnd();
  }
  w.bytes.append(']');
}

QByteArray UploadBlockDeflate(const QByteArray& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()), 9) != Z_OK)
    return {};
  out.truncate(qsizetype(size));
  return out;
}

std::int64_t UploadBlockDeflatedSize(const QByteArray& raw) {
  return UploadBlockDeflatedSize(raw, UploadWeighClock::time_point::max());
}

std::int64_t UploadBlockDeflatedSize(const QByteArray& raw, UploadWeighClock::time_point deadline) {
  // The stream compress2 writes, counted through a small buffer instead of kept. The
  // input goes in slices without flushing, which leaves the stream as it is: only the
  // time is looked at between them. A slice takes well under a second even of the input
  // that makes level 9 slowest (short repeats it must compare thousands of times over).
  constexpr qsizetype kSlice = qsizetype(1) << 15;
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) return 0;
  std::array<Bytef, 1 << 16> chunk;
  const auto* in = reinterpret_cast<const Bytef*>(raw.constData());
  qsizetype fed = 0;
  int r = Z_OK;
  bool late = false;
  while (r == Z_OK) {
    if (z.avail_in == 0 && fed < raw.size()) {
      if (UploadWeighClock::now() > deadline) {
        late = true;
        break;
      }
      const qsizetype n = std::min(kSlice, raw.size() - fed);
      z.next_in = const_cast<Bytef*>(in + fed);
      z.avail_in = uInt(n);
      fed += n;
    }
    z.next_out = chunk.data();
    z.avail_out = uInt(chunk.size());
    r = deflate(&z, fed == raw.size() ? Z_FINISH : Z_NO_FLUSH);
  }
  const auto size = std::int64_t(z.total_out);
  deflateEnd(&z);
  if (late) return -1;
  return r == Z_STREAM_END ? size : 0;
}

std::int64_t UploadDeflateCache::deflatedSize(const QByteArray& raw) {
  return lookUp(raw, [&] { return UploadBlockDeflatedSize(raw); });
}

void UploadDeflateCache::deflatedSizes(std::span<const QByteArray* const> raws,
                                       std::span<std::int64_t> sizes, int threads) {
  // The blocks that neither the cache nor one before them in raws holds, deflated first.
  std::vector<std::size_t> fresh;
  for (std::size_t k = 0; k < raws.size(); ++k) {
    const QByteArray& raw = *raws[k];
    const bool known =
        capacity_ > 0 &&
        (std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.raw == raw; }) ||
         std::any_of(fresh.begin(), fresh.end(), [&](std::size_t f) { return *raws[f] == raw; }));
    if (!known) fresh.push_back(k);
  }
  std::vector<std::int64_t> made(fresh.size());
  RunSideBySide(fresh.size(), threads,
                [&](std::size_t f) { made[f] = UploadBlockDeflatedSize(*raws[fresh[f]]); });
  for (std::size_t k = 0; k < raws.size(); ++k) {
    sizes[k] = lookUp(*raws[k], [&] {
      // A block evicted since it was looked at above is deflated again, as in turn it would be.
      const auto it = std::find(fresh.begin(), fresh.end(), k);
      return it != fresh.end() ? made[std::size_t(it - fresh.begin())]
                               : UploadBlockDeflatedSize(*raws[k]);
    });
  }
}

template <typename Deflate>
std::int64_t UploadDeflateCache::lookUp(const QByteArray& raw, Deflate deflate) {
  for (std::size_t k = entries_.size(); k-- > 0;) {
    if (entries_[k].raw != raw) continue;
    Entry e = std::move(entries_[k]);
    entries_.erase(entries_.begin() + std::ptrdiff_t(k));
    entries_.push_back(std::move(e));
    ++hits_;
    return entries_.back().bytes;
  }
  if (capacity_ == 0) return deflate();
  if (entries_.size() >= capacity_) entries_.erase(entries_.begin());
  entries_.push_back(Entry{raw, deflate()});
  return entries_.back().bytes;
}

namespace {
// A level's weight from its faces, given up (late) when deadline passes first.
UploadLevelWeight WeightOfFaces(const std::vector<UploadFace>& levelFaces, double scale,
                                QByteArray& raw, UploadDeflateCache* cache,
                                UploadWeighClock::time_point deadline);
}  // namespace

UploadLevelWeight UploadLevelWeightMeasure(const UploadMesh& mesh, UploadDeflateCache* cache) {
  if (!mesh.present) return {};
  return UploadLevelWeightOfFaces(UploadFacesBuild(mesh), cache);
}

UploadLevelWeight UploadLevelWeightMeasure(const UploadMesh& mesh,
                                           UploadWeighClock::time_point deadline) {
  UploadLevelWeight r;
  if (!mesh.present) return r;
  std::vector<UploadFace> faces;
  UploadFaceWelder welder;
  if (!UploadFacesBuild(mesh, welder, faces, deadline)) {
    r.late = true;
    return r;
  }
  QByteArray raw;
  return WeightOfFaces(faces, 1, raw, nullptr, deadline);
}

UploadLevelWeight UploadLevelWeightOfFaces(const std::vector<UploadFace>& levelFaces,
                                           UploadDeflateCache* cache) {
  QByteArray raw;
  return UploadLevelWeightOfFaces(levelFaces, 1, raw, cache);
}

UploadLevelWeight UploadLevelWeightOfFaces(const std::vector<UploadFace>& levelFaces, double scale,
                                           QByteArray& raw, UploadDeflateCache* cache) {
  return WeightOfFaces(levelFaces, scale, raw, cache, UploadWeighClock::time_point::max());
}

void UploadLevelWeightDeflated(UploadLevelWeight& w, std::int64_t blockBytes) {
  w.blockBytes = blockBytes;
  w.estimatedTriangles = UploadEstimatedTriangles(blockBytes);
}

UploadLevelWeight UploadLevelWeightEncode(const std::vector<UploadFace>& levelFaces, double scale,
                                          QByteArray& raw) {
  UploadLevelWeight r;
  // An empty level still holds a face, without geometry.
  const std::vector<UploadFace> none(levelFaces.empty() ? 1 : 0);
  const std::vector<UploadFace>& faces = levelFaces.empty() ? none : levelFaces;
  TDbl3D lo{}, hi{};
  bool any = false;
  for (const UploadFace& f : faces) {
    r.vertices += std::int64_t(f.positions.size());
    r.triangles += std::int64_t(f.indices.size() / 3);
    for (const TDbl3D& p : f.positions)
      for (std::size_t a = 0; a < 3; ++a) {
        const double c = p[a] * scale;
        lo[a] = any ? std::min(lo[a], c) : c;
        hi[a] = any ? std::max(hi[a], c) : c;
        any = true;
      }
  }
  UploadBlockEncode(faces, lo, hi, scale, raw);
  return r;
}

namespace {

UploadLevelWeight WeightOfFaces(const std::vector<UploadFace>& levelFaces, double scale,
                                QByteArray& raw, UploadDeflateCache* cache,
                                UploadWeighClock::time_point deadline) {
  if (UploadWeighClock::now() > deadline) {
    UploadLevelWeight r;
    r.late = true;
    return r;
  }
  UploadLevelWeight r = UploadLevelWeightEncode(levelFaces, scale, raw);
  const std::int64_t bytes =
      cache ? cache->deflatedSize(raw) : UploadBlockDeflatedSize(raw, deadline);
  if (bytes < 0) {
    r.late = true;
    return r;
  }
  UploadLevelWeightDeflated(r, bytes);
  return r;
}

}  // namespace

TDbl3D UploadWeightSize(const TDbl3D& lo, const TDbl3D& hi) {
  TDbl3D size{};
  for (std::size_t a = 0; a < 3; ++a) size[a] = UploadAsSingle(hi[a]) - UploadAsSingle(lo[a]);
  return size;
}

double UploadWeightRadius(const TDbl3D& lo, const TDbl3D& hi) {
  const TDbl3D s = UploadWeightSize(lo, hi);
  return 0.5 * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
}

double UploadEstimatedTriangles(std::int64_t blockBytes) {
  return double(std::max<std::int64_t>(blockBytes - 384, 16)) / 16.0;
}

double UploadDownloadWeight(const std::array<std::int64_t, 4>& blockBytes, double radius) {
  // High, medium, low, lowest; a missing level takes the next higher one's size.
  std::array<double, 4> t{};
  std::int64_t above = blockBytes[0];
  for (std::size_t k = 0; k < 4; ++k) {
    if (blockBytes[k] > 0) above = blockBytes[k];
    t[k] = UploadEstimatedTriangles(above);
  }
  constexpr double kPi = std::numbers::pi;
  const double dmid = std::min(radius / 0.24, 512.0);
  const double dlow = std::min(radius / 0.06, 512.0);
  const double dlowest = std::min(radius / 0.03, 512.0);
  const double high = std::min(kPi * dmid * dmid, kUploadRegionArea);
  const double mid = std::min(kPi * dlow * dlow, kUploadRegionArea);
  const double low = std::min(kPi * dlowest * dlowest, kUploadRegionArea);
  std::array<double, 4> area{high, mid - high, low - mid, kUploadRegionArea - low};
  double sum = 0;
  for (double& a : area) {
    a = std::clamp(a, 1.0, kUploadRegionArea);
    sum += a;
  }
  double weight = 0;
  for (std::size_t k = 0; k < 4; ++k) weight += t[k] * area[k] / sum;
  return weight * 15000.0 / 250000.0;
}

UploadWeightAtSide UploadWeightScale::at(double side) const {
  UploadWeightAtSide p;
  p.side = side;
  if (!valid) return p;
  p.download = UploadDownloadWeight(blockBytes, side * radiusPerSide);
  p.landImpact = std::max(p.download, serverWeight);
  return p;
}

std::vector<UploadWeightAtSide> UploadWeightScale::at(const std::vector<double>& sides) const {
  std::vector<UploadWeightAtSide> out;
  out.reserve(sides.size());
  for (const double side : sides) out.push_back(at(side));
  return out;
}

UploadWeightScale UploadWeightScaleOf(const UploadReport& report) {
  UploadWeightScale s;
  const UploadMeshReport& high = report.mesh[kUploadHigh];
  if (!high.present) {
    s.reason = QStringLiteral("the set has no high level");
    return s;
  }
  if (!report.weighed) {
    s.reason = UploadNotWeighedReason(report);
    return s;
  }
  const TDbl3D& size = high.size;
  const double largest = std::max({size[0], size[1], size[2]});
  if (!(largest > 0) || !std::isfinite(largest) || high.blockBytes <= 0) {
    s.reason = QStringLiteral("the high level has no size");
    return s;
  }
  s.valid = true;
  for (int level = kUploadHigh; level <= kUploadLowest; ++level)
    s.blockBytes[std::size_t(level)] = report.mesh[std::size_t(level)].blockBytes;
  s.exportedSide = largest;
  // The radius the report was weighed at (of the box in single precision, UploadWeightRadius),
  // so that the curve at the exported side is the report's own figure.
  const double radius = report.weightRadius > 0
                            ? report.weightRadius
                            : 0.5 * std::sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]);
  s.radiusPerSide = radius / largest;
  s.serverWeight = report.serverWeight;
  // The viewer leaves medium at radius / 0.24, low at / 0.06, lowest at / 0.03.
  constexpr std::array<double, 3> kSwitchFactor{0.24, 0.06, 0.03};
  for (std::size_t k = 0; k < 3; ++k)
    s.switchSides[k] = kSwitchFactor[k] * kUploadRegionRadius / s.radiusPerSide;
  return s;
}

}  // namespace turnel
