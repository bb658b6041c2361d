/*
 * Reads a binary glTF 2.0 file into a GltfScene. GltfRead loads the bytes, and GltfParse checks
 * the container header, splits off the JSON chunk and the binary chunk, and hands both to a
 * Reader. The Reader walks the node tree from the scene's roots, multiplying each node's local
 * transform into its parent's. It gathers every mesh a node draws, with the world transforms of
 * all nodes that draw it, then decodes each such mesh once: a single placement is baked into the
 * vertices, several are kept as placements. Every failed check throws Refused from deep in the
 * walk; GltfParse catches it, empties the scene and returns the reason. Decoded bytes, placed
 * triangles and placed coordinates are each capped.
 */
#include "files/gltf_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>

#include "files/gltf_format.h"
#include "files/set_limits.h"
#include "image/input_file.h"

namespace turnel {

namespace {

// Carries a refusal's reason from wherever a check fails up to GltfParse, its only catcher here.
// Because Refuse throws it, every check below ends the read at once, with no error returns to pass
// along.
struct Refused {
  QString why;
};

[[noreturn]] void Refuse(const QString& why) { throw Refused{why}; }

// Reads four bytes at `at` in the machine's order, which gltf_format.h asserts is little-endian
// like the container. memcpy allows any alignment. The caller must keep at + 4 within b.
std::uint32_t U32(const QByteArray& b, qsizetype at) {
  std::uint32_t v;
  std::memcpy(&v, b.constData() + at, 4);
  return v;
}

// A column-major 4 x 4 matrix as glTF stores it.
using Mat4 = std::array<double, 16>;
constexpr Mat4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Returns a times b for column-major matrices: entry (row r, column c) sits at c * 4 + r. A node's
// world transform is Mul(parent, local), which applies local first.
Mat4 Mul(const Mat4& a, const Mat4& b) {
  Mat4 m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k)
        m[std::size_t(c * 4 + r)] += a[std::size_t(k * 4 + r)] * b[std::size_t(c * 4 + k)];
  return m;
}

// An array member of numbers of exactly n entries, or fallback when absent.
template <std::size_t N>
std::array<double, N> Numbers(const QJsonObject& o, const char* key,
                              std::array<double, N> fallback) {
  // A present value that is not an array reads as an empty array. It then fails the count check
  // below, as an array of the wrong length does.
  if (!o.contains(key)) return fallback;
  const QJsonArray a = o.value(key).toArray();
  if (a.size() != qsizetype(N)) Refuse(QStringLiteral("\"%1\" needs %2 numbers").arg(key).arg(N));
  std::array<double, N> v{};
  for (std::size_t k = 0; k < N; ++k) {
    // Each entry must be a JSON number and finite; QJson holds integers as doubles too, so they
    // pass.
    if (!a[qsizetype(k)].isDouble() || !std::isfinite(a[qsizetype(k)].toDouble()))
      Refuse(QStringLiteral("\"%1\" holds a value that is not a number").arg(key));
    v[k] = a[qsizetype(k)].toDouble();
  }
  return v;
}

// A node's local transform. Its "matrix" is used as given when present; otherwise it is T * R * S
// from translation, quaternion (x, y, z, w) and scale, each defaulting to the identity's part.
// Example: scale (2, 2, 2) and translation (1, 0, 0), with no rotation, give diagonal 2, 2, 2, 1
// and column 3 = (1, 0, 0, 1).
Mat4 NodeMatrix(const QJsonObject& node) {
  if (node.contains("matrix")) return Numbers<16>(node, "matrix", kIdentity);
  const auto t = Numbers<3>(node, "translation", {0, 0, 0});
  const auto q = Numbers<4>(node, "rotation", {0, 0, 0, 1});
  const auto s = Numbers<3>(node, "scale", {1, 1, 1});
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  // The rotation matrix of q, written column by column. q is used as read, without normalising.
  const Mat4 r{1 - 2 * (y * y + z * z),
               2 * (x * y + z * w),
               2 * (x * z - y * w),
               0,
               2 * (x * y - z * w),
               1 - 2 * (x * x + z * z),
               2 * (y * z + x * w),
               0,
               2 * (x * z + y * w),
               2 * (y * z - x * w),
               1 - 2 * (x * x + y * y),
               0,
               0,
               0,
               0,
               1};
  Mat4 m = r;
  // Multiplies column c of the 3x3 part by s[c], giving R * S, so scale is applied before
  // rotation.
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k) m[std::size_t(c * 4 + k)] *= s[std::size_t(c)];
  // The translation goes into column 3, entries 12 to 14.
  m[12] = t[0];
  m[13] = t[1];
  m[14] = t[2];
  return m;
}

// Coordinates of a mesh drawn many times, as placed, stay within this (the check works
// out its box in double precision).
constexpr double kMaxCoordinate = 1e300;

// Used on every world transform, so a product that overflows to infinity, or a NaN, is refused at
// the node where it appears.
bool Finite(const Mat4& m) {
  return std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); });
}

// The document: its JSON and the binary chunk.
class Reader {
 public:
  // The decode budget for take() is kGltfDecodeFactor times the binary chunk's size plus
  // kGltfDecodeExtra, worked in 64 bits. root and bin are held by reference, so the Reader must
  // not outlive them.
  Reader(const QJsonObject& root, const QByteArray& bin)
      : root_(root),
        bin_(bin),
        decodeLeft_(kGltfDecodeFactor * std::int64_t(bin.size()) + kGltfDecodeExtra) {}

  void read(GltfScene& scene) {
    // The version must be exactly the string "2.0". Any required extension is refused.
    const QJsonObject asset = root_.value("asset").toObject();
    if (asset.value("version").toString() != QLatin1String("2.0"))
      Refuse(QStringLiteral("not a glTF 2.0 document"));
    if (root_.contains("extensionsRequired"))
      Refuse(QStringLiteral("the document requires extensions"));
    scene.generator = asset.value("generator").toString();
    // Missing arrays read as empty, so a later reference into them fails in object() with its kind
    // and number.
    nodes_ = root_.value("nodes").toArray();
    meshes_ = root_.value("meshes").toArray();
    accessors_ = root_.value("accessors").toArray();
    views_ = root_.value("bufferViews").toArray();
    const QJsonArray scenes = root_.value("scenes").toArray();
    QJsonArray roots;
    if (!scenes.isEmpty()) {
      // The "scene" index defaults to 0, and that scene's "nodes" are the roots.
      roots = object(scenes, root_.value("scene").toInt(0), "scene").value("nodes").toArray();
    } else {
      // No scene: every node is drawn.
      for (qsizetype k = 0; k < nodes_.size(); ++k) roots.append(k);
    }
    // One flag per node, shared by the whole walk.
    visited_.assign(std::size_t(nodes_.size()), false);
    for (const QJsonValue& n : roots) node(n, kIdentity, 0);

    // Each mesh the nodes draw, read once, in the order the scene first reaches it.
    std::int64_t placed = 0;
    // placed counts each mesh's triangles once per node that draws it. It is checked after each
    // mesh, so the limit bounds the whole scene as placed: a 1000-triangle mesh drawn by 3 nodes
    // adds 3000.
    for (Drawn& d : drawn_) {
      GltfMeshData out;
      out.nodeName = d.nodeName;
      mesh(object(meshes_, d.mesh, "mesh"), out);
      std::int64_t triangles = 0;
      for (const GltfPrimitive& p : out.primitives) triangles += std::int64_t(p.triangles);
      placed += triangles * std::int64_t(d.placements.size());
      if (placed > kMaxPlacedTriangles)
        Refuse(QStringLiteral("the scene places more than %1 triangles (mesh %2 has %3, drawn "
                              "by %4 nodes)")
                   .arg(kMaxPlacedTriangles)
                   .arg(d.mesh)
                   .arg(triangles)
                   .arg(d.placements.size()));
      // One placement is baked into the vertices and leaves out.placements empty. With several,
      // the vertices stay in the mesh's own frame and the transforms are handed on.
      if (d.placements.size() == 1) {
        place(d.placements.front(), d.mesh, out);
      } else {
        // Every placed coordinate, and every size, stays finite.
        std::array<double, 3> most{};
        // most[a] is the largest |coordinate| on axis a over the mesh's vertices.
        for (const auto& p : out.positions)
          for (std::size_t a = 0; a < 3; ++a) most[a] = std::max(most[a], double(std::fabs(p[a])));
        for (const Mat4& m : d.placements)
          for (std::size_t r = 0; r < 3; ++r) {
            // reach = |t_r| + Σ |m_rc| * most[c] bounds row r of m applied to any vertex. Example:
            // most = (2, 1, 1) and row (3, 0, 0, 5) give reach 5 + 6 = 11. The negated test also
            // refuses a NaN reach.
            double reach = std::fabs(m[12 + r]);
            for (std::size_t c = 0; c < 3; ++c) reach += std::fabs(m[c * 4 + r]) * most[c];
            if (!(reach <= kMaxCoordinate))
              Refuse(QStringLiteral("mesh %1 is placed beyond %2 m, out of range")
                         .arg(d.mesh)
                         .arg(kMaxCoordinate));
          }
        out.placements = std::move(d.placements);
      }
      scene.meshes.push_back(std::move(out));
    }
  }

 private:
  // A mesh the scene draws, and the world transforms of the nodes that draw it.
  struct Drawn {
    // Index into meshes_.
    qsizetype mesh = 0;
    // The name of the first node that reached the mesh.
    QString nodeName;
    // The world transform of each node that draws the mesh, in walk order.
    std::vector<Mat4> placements;
  };

  // Entry k of array, which must be an object.
  QJsonObject object(const QJsonArray& array, qsizetype k, const char* what) const {
    // Checks both the index range and that the entry is an object.
    if (k < 0 || k >= array.size() || !array[k].isObject())
      Refuse(QStringLiteral("no %1 %2").arg(what).arg(k));
    return array[k].toObject();
  }
  // Accepts only a JSON number that is a whole number from 0 to 1e15, so the cast is exact. For
  // example 2.5, -1 or the string "3" are refused.
  static qsizetype index(const QJsonValue& v, const char* what) {
    if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()) || v.toDouble() < 0 ||
        v.toDouble() > 1e15)
      Refuse(QStringLiteral("bad %1 reference").arg(what));
    return qsizetype(v.toDouble());
  }

  void node(const QJsonValue& ref, const Mat4& parent, int depth) {
    // Caps the recursion, so deep nesting cannot exhaust the stack. Roots start at depth 0.
    if (depth > 256) Refuse(QStringLiteral("nodes nested deeper than 256"));
    const qsizetype k = index(ref, "node");
    const QJsonObject n = object(nodes_, k, "node");
    // A node reached twice would be drawn twice or loop for ever.
    if (visited_[std::size_t(k)]) Refuse(QStringLiteral("node %1 is used twice").arg(k));
    visited_[std::size_t(k)] = true;
    // World transform = parent * local; the walk from the roots starts at kIdentity.
    const Mat4 m = Mul(parent, NodeMatrix(n));
    if (!Finite(m))
      Refuse(QStringLiteral("the transform of node %1 is not finite (it overflows)").arg(k));
    if (n.contains("mesh")) {
      const qsizetype mesh = index(n.value("mesh"), "mesh");
      // Checks that the mesh exists during the walk, before any mesh is read.
      object(meshes_, mesh, "mesh");
      // The first node to reach a mesh creates its entry, so drawn_ keeps first-reach order. Later
      // nodes only add their transform.
      auto [at, fresh] = drawnAt_.try_emplace(mesh, drawn_.size());
      if (fresh) drawn_.push_back(Drawn{mesh, n.value("name").toString(), {}});
      drawn_[at->second].placements.push_back(m);
    }
    // Children inherit m. A node whose "children" is missing or not an array has none.
    for (const QJsonValue& c : n.value("children").toArray()) node(c, m, depth + 1);
  }

  // A mesh drawn by one node: its positions and normals into the scene's frame.
  void place(const Mat4& m, qsizetype mesh, GltfMeshData& out) const {
    // Each coordinate is worked in double and must fit a float before narrowing. The negated test
    // also refuses a NaN.
    for (auto& p : out.positions) {
      std::array<float, 3> q{};
      for (int r = 0; r < 3; ++r) {
        const double v = m[std::size_t(r)] * p[0] + m[std::size_t(4 + r)] * p[1] +
                         m[std::size_t(8 + r)] * p[2] + m[std::size_t(12 + r)];
        if (!(std::fabs(v) <= double(std::numeric_limits<float>::max())))
          Refuse(QStringLiteral("mesh %1 is placed beyond the range of single-precision "
                                "coordinates (%2)")
                     .arg(mesh)
                     .arg(double(std::numeric_limits<float>::max())));
        q[std::size_t(r)] = float(v);
      }
      p = q;
    }
    // Under the identity the normals stay as the file holds them (renormalising would move
    // each by the rounding of its length: a set's normals read the same from any format).
    if (std::equal(m.begin(), m.begin() + 11, kIdentity.begin())) return;
    for (auto& nrm : out.normals) {
      // The linear part, renormalised: exact for rotations and uniform scales.
      std::array<double, 3> n{};
      for (int r = 0; r < 3; ++r)
        n[std::size_t(r)] = m[std::size_t(r)] * nrm[0] + m[std::size_t(4 + r)] * nrm[1] +
                            m[std::size_t(8 + r)] * nrm[2];
      // A zero or non-finite length divides by 1, and any component that is still not finite
      // becomes 0, so every normal written is finite.
      const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      const double d = len > 0 && std::isfinite(len) ? len : 1;
      std::array<float, 3> q{};
      for (std::size_t r = 0; r < 3; ++r) q[r] = std::isfinite(n[r] / d) ? float(n[r] / d) : 0.0f;
      nrm = q;
    }
  }

  // The run maps are cleared per mesh because their bases index this mesh's out.positions. A mesh
  // with no primitives is refused.
  void mesh(const QJsonObject& mesh, GltfMeshData& out) {
    out.meshName = mesh.value("name").toString();
    const QJsonArray prims = mesh.value("primitives").toArray();
    if (prims.isEmpty()) Refuse(QStringLiteral("a mesh without primitives"));
    vertexRuns_.clear();
    triangleRuns_.clear();
    for (qsizetype p = 0; p < prims.size(); ++p) primitive(object(prims, p, "primitive"), out);
  }

  // An accessor reference, or -1 for none.
  static qsizetype optional(const QJsonObject& o, const char* key, const char* what) {
    return o.contains(key) ? index(o.value(key), what) : -1;
  }

  void primitive(const QJsonObject& prim, GltfMeshData& out) {
    // "mode" defaults to triangles; any other value is refused.
    if (prim.value("mode").toInt(kGlTriangles) != kGlTriangles)
      Refuse(QStringLiteral("a primitive that is not made of triangles"));
    const QJsonObject attr = prim.value("attributes").toObject();
    if (!attr.contains("POSITION")) Refuse(QStringLiteral("a primitive without positions"));
    // Primitives of one mesh that name the same accessors share the vertices read for
    // the first of them.
    const std::array<qsizetype, 3> key{index(attr.value("POSITION"), "accessor"),
                                       optional(attr, "NORMAL", "accessor"),
                                       optional(attr, "TEXCOORD_0", "accessor")};
    // base is the primitive's first vertex in out.positions and nv its count. Both come either
    // from an earlier primitive with the same three accessors or from the vertices appended here.
    std::size_t base = 0, nv = 0;
    if (const auto run = vertexRuns_.find(key); run != vertexRuns_.end()) {
      std::tie(base, nv) = run->second;
    } else {
      base = out.positions.size();
      const std::vector<float> pos = floats(key[0], "VEC3");
      nv = pos.size() / 3;
      for (std::size_t k = 0; k < nv; ++k)
        out.positions.push_back({pos[3 * k], pos[3 * k + 1], pos[3 * k + 2]});
      if (key[1] >= 0) {
        const std::vector<float> nrm = floats(key[1], "VEC3");
        // Normals must match positions one for one, three floats each.
        if (nrm.size() != pos.size())
          Refuse(QStringLiteral("normals and positions differ in count"));
        for (std::size_t k = 0; k < nv; ++k)
          out.normals.push_back({nrm[3 * k], nrm[3 * k + 1], nrm[3 * k + 2]});
      }
      if (key[2] >= 0) {
        const std::vector<float> uv = floats(key[2], "VEC2");
        if (uv.size() / 2 != nv)
          Refuse(QStringLiteral("texture coordinates and positions differ in count"));
        for (std::size_t k = 0; k < nv; ++k) out.uvs.push_back({uv[2 * k], uv[2 * k + 1]});
      }
      // A mesh whose primitives disagree on the attributes has no per-vertex list to give.
      if ((!out.normals.empty() && out.normals.size() != out.positions.size()) ||
          (!out.uvs.empty() && out.uvs.size() != out.positions.size()))
        Refuse(QStringLiteral("the primitives of a mesh differ in their attributes"));
      // Records the run so later primitives naming the same accessors reuse it. The check above
      // refuses, for example, a primitive with normals over 4 vertices followed by one without
      // normals over 3: that gives 4 normals for 7 positions.
      vertexRuns_.emplace(key, std::pair{base, nv});
    }

    GltfPrimitive block;
    // Keyed by the indices accessor (-1 for none) and the vertex base, since the same indices over
    // another vertex run are other triangles.
    const std::pair<qsizetype, std::size_t> trianglesKey{optional(prim, "indices", "accessor"),
                                                         base};
    if (const auto run = triangleRuns_.find(trianglesKey); run != triangleRuns_.end()) {
      // A shared run points this block at triangles already appended, so none is stored twice.
      std::tie(block.firstTriangle, block.triangles) = run->second;
    } else {
      std::vector<std::uint32_t> idx;
      if (trianglesKey.first >= 0) {
        idx = indices(trianglesKey.first);
      } else {
        // Without indices, the vertices are taken in order, three per triangle. The 4 bytes per
        // generated index are charged to the budget like read ones.
        take(std::int64_t(nv) * 4, "vertices");
        idx.resize(nv);
        for (std::size_t k = 0; k < nv; ++k) idx[k] = std::uint32_t(k);
      }
      if (idx.size() % 3) Refuse(QStringLiteral("an index count that is not a multiple of 3"));
      block.firstTriangle = out.triangles.size();
      block.triangles = idx.size() / 3;
      for (std::size_t k = 0; k < idx.size(); k += 3) {
        // Indices are checked against this run's own vertex count before base is added, so one run
        // cannot reach another's vertices. With nv = 3, index 3 is refused.
        for (std::size_t c = 0; c < 3; ++c)
          if (idx[k + c] >= nv)
            Refuse(
                QStringLiteral("an index past the last vertex (%1 of %2)").arg(idx[k + c]).arg(nv));
        out.triangles.push_back({std::uint32_t(base + idx[k]), std::uint32_t(base + idx[k + 1]),
                                 std::uint32_t(base + idx[k + 2])});
      }
      triangleRuns_.emplace(trianglesKey, std::pair{block.firstTriangle, block.triangles});
    }
    // Each primitive with a material adds that material's name to out.materials, so a name may
    // appear more than once.
    if (prim.contains("material")) {
      const QJsonObject mat = object(root_.value("materials").toArray(),
                                     index(prim.value("material"), "material"), "material");
      block.material = mat.value("name").toString();
      out.materials << block.material;
      const QJsonObject tex =
          mat.value("pbrMetallicRoughness").toObject().value("baseColorTexture").toObject();
      // Follows material → base colour texture → source image. An image in the binary chunk counts
      // when its view has bytes; one with a "uri" counts without being read.
      if (tex.contains("index")) {
        const QJsonObject t = object(root_.value("textures").toArray(),
                                     index(tex.value("index"), "texture"), "texture");
        if (t.contains("source")) {
          const QJsonObject img =
              object(root_.value("images").toArray(), index(t.value("source"), "image"), "image");
          if (img.contains("bufferView")) {
            const QJsonObject view =
                object(views_, index(img.value("bufferView"), "buffer view"), "buffer view");
            out.textured = viewRange(view).second > 0;
          } else {
            out.textured = img.contains("uri");
          }
        }
      }
    }
    out.primitives.push_back(block);
  }

  // Counts bytes about to be read out of the binary chunk against what it can give.
  void take(std::int64_t bytes, const char* what) {
    // One budget covers every accessor read for the whole scene. Runs reused through the maps cost
    // nothing.
    decodeLeft_ -= bytes;
    if (decodeLeft_ < 0)
      Refuse(QStringLiteral("the document reads more %1 than its binary chunk holds (%2 times "
                            "its %3 bytes and %4 MB at most)")
                 .arg(what)
                 .arg(kGltfDecodeFactor)
                 .arg(bin_.size())
                 .arg(kGltfDecodeExtra >> 20));
  }

  // [offset, length) of a buffer view inside the binary chunk.
  std::pair<qsizetype, qsizetype> viewRange(const QJsonObject& view) const {
    // Only buffer 0 is read, and only when it has no "uri", so the data must be the file's binary
    // chunk.
    if (index(view.value("buffer"), "buffer") != 0)
      Refuse(QStringLiteral("data outside the binary chunk"));
    const QJsonObject buffer = object(root_.value("buffers").toArray(), 0, "buffer");
    if (buffer.contains("uri")) Refuse(QStringLiteral("data in an outside file"));
    const qsizetype offset =
        view.contains("byteOffset") ? index(view.value("byteOffset"), "byte offset") : 0;
    const qsizetype length = index(view.value("byteLength"), "byte length");
    const qsizetype declared = index(buffer.value("byteLength"), "byte length");
    // Bounds are compared by subtraction, so no sum overflows. The declared length may be shorter
    // than the chunk but not longer.
    if (declared > bin_.size() || offset > declared || length > declared - offset)
      Refuse(QStringLiteral("a buffer view past the end of the binary chunk"));
    return {offset, length};
  }

  // The bytes of an accessor's elements: start, stride and count, bounds checked.
  struct Span {
    const char* data;
    qsizetype stride;
    qsizetype count;
  };
  Span span(const QJsonObject& acc, qsizetype k, qsizetype elementSize) const {
    if (acc.contains("sparse")) Refuse(QStringLiteral("sparse accessors are not read"));
    if (!acc.contains("bufferView")) Refuse(QStringLiteral("accessor %1 has no data").arg(k));
    const QJsonObject view =
        object(views_, index(acc.value("bufferView"), "buffer view"), "buffer view");
    const auto [offset, length] = viewRange(view);
    const qsizetype count = index(acc.value("count"), "count");
    const qsizetype at =
        acc.contains("byteOffset") ? index(acc.value("byteOffset"), "byte offset") : 0;
    const qsizetype stride =
        view.contains("byteStride") ? index(view.value("byteStride"), "byte stride") : elementSize;
    // The stride must be at least one element and at most 252 bytes.
    if (stride < elementSize || stride > 252)
      Refuse(QStringLiteral("accessor %1 has a byte stride of %2 (%3 to 252 bytes)")
                 .arg(k)
                 .arg(stride)
                 .arg(elementSize));
    // (count - 1) * stride + elementSize bytes from at, within the view: worked out by
    // division, so that no product overflows.
    if (count > 0 &&
        (at > length - elementSize || count - 1 > (length - elementSize - at) / stride))
      Refuse(QStringLiteral("accessor %1 (offset %2, count %3, stride %4) reaches past the end of "
                            "its buffer view of %5 bytes")
                 .arg(k)
                 .arg(at)
                 .arg(count)
                 .arg(stride)
                 .arg(length));
    // Example for the check above: length 100, elementSize 12, at 4 and stride 16 allow count - 1
    // ≤ (100 - 12 - 4) / 16 = 5; the sixth element then spans bytes 84 to 96. A length below
    // elementSize makes the bound negative and is refused. With count 0 the pointer is never read
    // through.
    return {bin_.constData() + offset + at, stride, count};
  }

  std::vector<float> floats(qsizetype k, const char* type) {
    const QJsonObject acc = object(accessors_, k, "accessor");
    // Called only with "VEC3" or "VEC2", giving 3 or 2 components.
    const int n = QLatin1String(type) == QLatin1String("VEC3") ? 3 : 2;
    if (acc.value("type").toString() != QLatin1String(type) ||
        acc.value("componentType").toInt() != kGlFloat)
      Refuse(QStringLiteral("accessor %1 is not of %2 floats").arg(k).arg(type));
    const Span s = span(acc, k, 4 * n);
    // Charged before allocating, so an oversized count fails before memory is taken.
    take(std::int64_t(s.count) * 4 * n, "vertices");
    std::vector<float> v(std::size_t(s.count) * std::size_t(n));
    for (qsizetype e = 0; e < s.count; ++e) {
      // Copying element by element reads through any stride and alignment.
      std::memcpy(&v[std::size_t(e * n)], s.data + e * s.stride, std::size_t(4 * n));
      for (int c = 0; c < n; ++c)
        if (!std::isfinite(v[std::size_t(e * n + c)]))
          Refuse(QStringLiteral("accessor %1 holds a value that is not finite").arg(k));
    }
    return v;
  }

  std::vector<std::uint32_t> indices(qsizetype k) {
    const QJsonObject acc = object(accessors_, k, "accessor");
    const int type = acc.value("componentType").toInt();
    // The component size in bytes; 0 marks a type that is not an unsigned integer.
    const qsizetype size = type == kGlUnsignedByte    ? 1
                           : type == kGlUnsignedShort ? 2
                           : type == kGlUnsignedInt   ? 4
                                                      : 0;
    if (acc.value("type").toString() != QLatin1String("SCALAR") || size == 0)
      Refuse(QStringLiteral("accessor %1 holds indices that are not unsigned integers").arg(k));
    const Span s = span(acc, k, size);
    // Charged at 4 bytes per index, the size stored, whatever the component size.
    take(std::int64_t(s.count) * 4, "indices");
    std::vector<std::uint32_t> v(std::size_t(s.count));
    for (qsizetype e = 0; e < s.count; ++e) {
      std::uint32_t x = 0;
      // Copying 1 or 2 bytes into the low end of a zeroed value gives the index on the
      // little-endian machine that gltf_format.h asserts.
      std::memcpy(&x, s.data + e * s.stride, std::size_t(size));
      v[std::size_t(e)] = x;
    }
    return v;
  }

  const QJsonObject& root_;
  const QByteArray& bin_;
  QJsonArray nodes_, meshes_, accessors_, views_;
  std::vector<bool> visited_;
  std::vector<Drawn> drawn_;
  std::map<qsizetype, std::size_t> drawnAt_;  // mesh -> its entry in drawn_
  // Of the mesh being read: (positions, normals, texture coordinates) accessors -> (first
  // vertex, vertices); (indices accessor, first vertex) -> (first triangle, triangles).
  std::map<std::array<qsizetype, 3>, std::pair<std::size_t, std::size_t>> vertexRuns_;
  std::map<std::pair<qsizetype, std::size_t>, std::pair<std::size_t, std::size_t>> triangleRuns_;
  // Bytes left in the decode budget. It drops below zero only as take() refuses.
  std::int64_t decodeLeft_;
};

}  // namespace

// Parses a whole .glb held in memory. scene is emptied first and again on refusal, so a failed
// parse always leaves it empty.
FileResult GltfParse(const QByteArray& bytes, GltfScene& scene) {
  scene = GltfScene{};
  try {
    // The file needs at least the header and one chunk header (20 bytes), so the reads at 0, 4 and
    // 8 are in range.
    if (bytes.size() < kGlbHeaderSize + kGlbChunkHeaderSize || U32(bytes, 0) != kGlbMagic)
      Refuse(QStringLiteral("not a binary glTF file"));
    if (U32(bytes, 4) != 2)
      Refuse(QStringLiteral("glTF container version %1, not 2").arg(U32(bytes, 4)));
    // The header's total may be less than the bytes given; bytes past it are ignored.
    const qsizetype total = U32(bytes, 8);
    if (total > bytes.size() || total < kGlbHeaderSize + kGlbChunkHeaderSize)
      Refuse(QStringLiteral("the file is shorter than its header says"));
    QByteArray json, bin;
    qsizetype at = kGlbHeaderSize;
    // Walks chunk headers while a full one fits within total. Since total ≥ 20, chunk 0 is always
    // read and must be JSON.
    for (int chunk = 0; at + kGlbChunkHeaderSize <= total; ++chunk) {
      const qsizetype len = U32(bytes, at);
      const std::uint32_t type = U32(bytes, at + 4);
      at += kGlbChunkHeaderSize;
      // Compared against the bytes left, so no sum overflows.
      if (len > total - at) Refuse(QStringLiteral("a chunk runs past the end of the file"));
      if (chunk == 0 && type != kGlbChunkJson)
        Refuse(QStringLiteral("the first chunk is not JSON"));
      if (chunk == 0) json = bytes.mid(at, len);
      // The binary chunk shares the file's bytes; unknown chunks are skipped.
      if (chunk == 1 && type == kGlbChunkBin)
        bin = QByteArray::fromRawData(bytes.constData() + at, len);
      at += len;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    // Only a JSON object root is accepted.
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
      Refuse(QStringLiteral("the JSON chunk does not parse: %1").arg(parse.errorString()));
    const QJsonObject root = doc.object();
    Reader(root, bin).read(scene);
    return FileResult::Ok();
  } catch (const Refused& r) {
    scene = GltfScene{};
    return FileResult::Fail(r.why);
  }
}

// Reads the file through ReadInputFile, limited to kGltfMaxBytes, then parses it. A parse
// failure's reason is prefixed with the quoted path.
FileResult GltfRead(const QString& path, GltfScene& scene) {
  scene = GltfScene{};
  QByteArray bytes;
  if (FileResult r = ReadInputFile(path, kGltfMaxBytes, bytes); !r) return r;
  if (FileResult r = GltfParse(bytes, scene); !r)
    return FileResult::Fail(QStringLiteral("\"%1\": %2").arg(path, r.reason()));
  return FileResult::Ok();
}

}  // namespace turnel
