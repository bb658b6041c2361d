#include "files/gltf.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "files/collada.h"
#include "files/file_naming.h"
#include "files/gltf_format.h"
#include "image/huge_block.h"
#include "image/png_encode.h"
#include "image/save_file.h"

namespace turnel {

namespace {

using Float3 = std::array<float, 3>;

// The shape's z (height) becomes glTF +Y, its y becomes -Z: a rotation, so the
// triangles keep their winding and the frame stays right-handed.
std::array<double, 3> YUp(const TDbl3D& v) { return {v[0], v[2], -v[1]}; }

// A number as the Collada documents write it (five decimals), so that both formats of
// one set hold the same meshes.
float Written(double v) { return float(LODWritten(v)); }

// The v a document stores for a texture coordinate whose v, counted from the image's bottom
// row as the Collada documents count it, is written as w (five decimals): 1 - w, the row
// counted from the top. The uploader counts from the bottom again, 1 - v in single
// precision, where the Collada set gives it w in single precision. Below 0.5 not every
// float is such a difference, so of the floats next to 1 - w the one is taken that gives
// back w's float exactly, else one that gives its 16-bit step over [0, 1] (the
// uploader's block): both sets then make the same block.
float FlippedV(double w) {
  const float single = float(w);
  const auto back = [](float v) { return 1.0f - v; };
  const auto step = [](float t) { return t * 65535.0f; };
  const float near = float(1 - w);
  float sameStep = near;
  bool stepFound = false;
  float up = near, down = near;
  for (int k = 0; k <= 4; ++k) {
    for (const float candidate : {up, down}) {
      if (back(candidate) == single) return candidate;
      if (!stepFound && std::trunc(step(back(candidate))) == std::trunc(step(single))) {
        sameStep = candidate;
        stepFound = true;
      }
    }
    up = std::nextafter(up, 2.0f);
    down = std::nextafter(down, -1.0f);
  }
  return sameStep;
}

// A unit normal in float, with five decimals as the Collada documents write it (still
// unit length within 1e-5); false when n has no direction.
bool UnitNormal(const TDbl3D& n, Float3& out) {
  const auto v = YUp(n);
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(len > 1e-12) || !std::isfinite(len)) return false;
  out = {Written(v[0] / len), Written(v[1] / len), Written(v[2] / len)};
  return true;
}

// A corner's normal: its own; one that cancelled out takes its face's normal, and a face
// without area the up axis: the validator and every viewer need unit length. The
// normals' own are worked out once each (w.unit, w.hasUnit), not once per corner.
Float3 CornerNormal(const TLODMesh& mesh, const TFRec& f, int k, GltfWork& w) {
  const auto i = std::size_t(f.np[k]);
  if (w.hasUnit[i] == 0) w.hasUnit[i] = UnitNormal(mesh.N[i].n, w.unit[i]) ? 1 : 2;
  if (w.hasUnit[i] == 1) return w.unit[i];
  Float3 n{0, 1, 0};
  UnitNormal(f.n, n);
  return n;
}

// Room for a vertex per corner: what is never written is never touched, and no array
// moves while it grows.
void Reserve(GltfWork& w, std::size_t corners) {
  w.next.reserve(corners);
  w.tex.reserve(corners);
  w.position.reserve(3 * corners);
  w.normal.reserve(3 * corners);
  w.uv.reserve(2 * corners);
  w.index.reserve(corners);
}

// glTF vertices of the triangles in use: one per distinct (vertex, texture coordinate,
// normal) at a source vertex, found by walking that vertex's chain.
void BuildVertices(const TLODMesh& mesh, double s, GltfWork& w) {
  std::size_t corners = 0;
  for (const TFRec& f : mesh.F) corners += f.isUse ? 3 : 0;
  Reserve(w, corners);
  w.head.assign(mesh.V.size(), -1);
  w.hasUnit.assign(mesh.N.size(), 0);
  w.unit.resize(mesh.N.size());
  w.next.clear();
  w.tex.clear();
  w.position.clear();
  w.normal.clear();
  w.uv.clear();
  w.index.clear();
  for (const TFRec& f : mesh.F) {
    if (!f.isUse) continue;
    for (int k = 0; k < 3; ++k) {
      const auto v = std::size_t(f.vp[k]);
      const std::int32_t t = f.tp[k];
      const Float3 n = CornerNormal(mesh, f, k, w);
      std::int32_t g = w.head[v];
      while (g >= 0 && !(w.tex[std::size_t(g)] == t &&
                         std::memcmp(&w.normal[3 * std::size_t(g)], n.data(), sizeof n) == 0))
        g = w.next[std::size_t(g)];
      if (g < 0) {
        g = std::int32_t(w.tex.size());
        w.next.push_back(w.head[v]);
        w.head[v] = g;
        w.tex.push_back(t);
        const auto p = YUp(mesh.V[v].v);
        w.position.insert(w.position.end(),
                          {float(s * LODWritten(p[0])), float(s * LODWritten(p[1])),
                           float(s * LODWritten(p[2]))});
        w.normal.insert(w.normal.end(), n.begin(), n.end());
        const TDbl2D& uv = mesh.T[std::size_t(t)].t;
        // glTF counts v from the image's top row.
        w.uv.insert(w.uv.end(), {Written(uv[0]), FlippedV(LODWritten(uv[1]))});
      }
      w.index.push_back(std::uint32_t(g));
    }
  }
}

QJsonObject View(qsizetype offset, qsizetype length, int target) {
  QJsonObject v{{"buffer", 0}, {"byteOffset", double(offset)}, {"byteLength", double(length)}};
  if (target) v.insert("target", target);
  return v;
}

QJsonArray Array3(const Float3& a) { return {double(a[0]), double(a[1]), double(a[2])}; }

qsizetype Padded(qsizetype n) { return (n + 3) / 4 * 4; }

// One document laid out: its JSON and the pieces of its binary chunk, each padded to
// four bytes when written. The pieces point into the writer's storage and the texture.
struct Layout {
  QByteArray json;
  std::array<QByteArrayView, 5> pieces;
  int count = 0;
  qsizetype binLength = 0;  // the pieces with their padding

  // Adds a piece; returns the offset it starts at in the binary chunk.
  qsizetype add(const void* data, qsizetype size) {
    const qsizetype at = binLength;
    pieces[std::size_t(count++)] = QByteArrayView(static_cast<const char*>(data), size);
    binLength += Padded(size);
    return at;
  }
  qsizetype total() const {
    return kGlbHeaderSize + kGlbChunkHeaderSize + Padded(json.size()) +
           (binLength ? kGlbChunkHeaderSize + binLength : 0);
  }
};

Layout LayOut(const QString& name, const QByteArray& png, double scale, const TLODMesh& mesh,
              GltfWork& work, const QString& levelSuffix) {
  BuildVertices(mesh, ColladaNodeScale(scale), work);
  const qsizetype nv = qsizetype(work.tex.size());
  const qsizetype ni = qsizetype(work.index.size());

  Layout out;
  QJsonObject node{{"name", name + levelSuffix}};
  QJsonObject root{
      {"asset", QJsonObject{{"version", "2.0"}, {"generator", "TURNEL4"}}},
      {"scene", 0},
      {"scenes", QJsonArray{QJsonObject{{"name", "Scene"}, {"nodes", QJsonArray{0}}}}},
  };
  if (ni > 0) {
    node.insert("mesh", 0);
    Float3 lo{}, hi{};
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::numeric_limits<float>::max();
      hi[a] = std::numeric_limits<float>::lowest();
    }
    for (qsizetype k = 0; k < nv; ++k) {
      for (int a = 0; a < 3; ++a) {
        const float c = work.position[std::size_t(3 * k + a)];
        lo[a] = std::min(lo[a], c);
        hi[a] = std::max(hi[a], c);
      }
    }
    // 65535 is the primitive restart value of 16-bit indices, so 65535 vertices fit.
    const bool wide = nv > 65535;
    const qsizetype indexSize = wide ? 4 : 2;
    const qsizetype pos = out.add(work.position.data(), nv * 12);
    const qsizetype nrm = out.add(work.normal.data(), nv * 12);
    const qsizetype tex = out.add(work.uv.data(), nv * 8);
    qsizetype idx = 0;
    if (wide) {
      idx = out.add(work.index.data(), ni * 4);
    } else {
      work.index16.resize(std::size_t(ni));
      for (qsizetype k = 0; k < ni; ++k)
        work.index16[std::size_t(k)] = std::uint16_t(work.index[std::size_t(k)]);
      idx = out.add(work.index16.data(), ni * 2);
    }
    QJsonArray views{View(pos, nv * 12, kGlArrayBuffer), View(nrm, nv * 12, kGlArrayBuffer),
                     View(tex, nv * 8, kGlArrayBuffer),
                     View(idx, ni * indexSize, kGlElementArrayBuffer)};
    QJsonObject positions{{"bufferView", 0}, {"componentType", kGlFloat}, {"count", double(nv)},
                          {"type", "VEC3"},  {"min", Array3(lo)},         {"max", Array3(hi)}};
    QJsonArray accessors{
        positions,
        QJsonObject{{"bufferView", 1},
                    {"componentType", kGlFloat},
                    {"count", double(nv)},
                    {"type", "VEC3"}},
        QJsonObject{{"bufferView", 2},
                    {"componentType", kGlFloat},
                    {"count", double(nv)},
                    {"type", "VEC2"}},
        QJsonObject{{"bufferView", 3},
                    {"componentType", wide ? kGlUnsignedInt : kGlUnsignedShort},
                    {"count", double(ni)},
                    {"type", "SCALAR"}},
    };
    root.insert(
        "meshes",
        QJsonArray{QJsonObject{
            {"name", name + "-Mesh"},
            {"primitives",
             QJsonArray{QJsonObject{
                 {"attributes", QJsonObject{{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}},
                 {"indices", 3},
                 {"material", 0},
                 {"mode", 4}}}}}});
    QJsonObject pbr{{"metallicFactor", 0}, {"roughnessFactor", 1}};
    if (!png.isEmpty()) {
      const qsizetype image = out.add(png.constData(), png.size());
      views.append(View(image, png.size(), 0));
      pbr.insert("baseColorTexture", QJsonObject{{"index", 0}});
      root.insert("images",
                  QJsonArray{QJsonObject{
                      {"name", name + "-tx"}, {"mimeType", "image/png"}, {"bufferView", 4}}});
      root.insert("samplers", QJsonArray{QJsonObject{{"magFilter", kGlLinear},
                                                     {"minFilter", kGlLinearMipmapLinear}}});
      root.insert("textures", QJsonArray{QJsonObject{{"sampler", 0}, {"source", 0}}});
    }
    root.insert("materials", QJsonArray{QJsonObject{{"name", name + "-Material"},
                                                    {"pbrMetallicRoughness", pbr}}});
    root.insert("accessors", accessors);
    root.insert("bufferViews", views);
    root.insert("buffers", QJsonArray{QJsonObject{{"byteLength", double(out.binLength)}}});
  }
  root.insert("nodes", QJsonArray{node});
  out.json = QJsonDocument(root).toJson(QJsonDocument::Compact);
  return out;
}

// The GLB container of a layout, handed to write(const char*, qsizetype) in order: header,
// JSON chunk padded with blanks, binary chunk with each piece padded with zeros.
template <typename Write>
void Emit(const Layout& l, Write&& write) {
  auto u32 = [&](std::uint32_t v) {
    const char c[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char(v >> 24)};
    write(c, 4);
  };
  static constexpr char kZeros[4] = {0, 0, 0, 0};
  static constexpr char kBlanks[4] = {' ', ' ', ' ', ' '};
  const qsizetype jsonLen = Padded(l.json.size());
  u32(kGlbMagic);
  u32(2);
  u32(std::uint32_t(l.total()));
  u32(std::uint32_t(jsonLen));
  u32(kGlbChunkJson);
  write(l.json.constData(), l.json.size());
  write(kBlanks, jsonLen - l.json.size());
  if (l.binLength == 0) return;
  u32(std::uint32_t(l.binLength));
  u32(kGlbChunkBin);
  for (int k = 0; k < l.count; ++k) {
    const QByteArrayView p = l.pieces[std::size_t(k)];
    write(p.data(), p.size());
    write(kZeros, Padded(p.size()) - p.size());
  }
}

// A document straight to its file, through an atomic save.
FileResult WriteDocument(const QString& path, const Layout& l) {
  CheckedSaveFile file(path);
  if (!file.open()) return FileResult::Fail(file.error());
  Emit(l, [&](const char* data, qsizetype n) {
    if (n > 0) file.write(data, n);
  });
  if (!file.commit()) return FileResult::Fail(file.error());
  return FileResult::Ok();
}

}  // namespace

QByteArray GltfDocumentBytes(const QString& name, const QByteArray& png, double scale,
                             const TLODMesh& mesh, GltfWork& work, const QString& levelSuffix) {
  const Layout l = LayOut(name, png, scale, mesh, work, levelSuffix);
  QByteArray out;
  out.reserve(l.total());
  Emit(l, [&](const char* data, qsizetype n) { out.append(QByteArrayView(data, n)); });
  return out;
}

QStringList GltfFileNames(const QString& glbPath, const GltfOptions& options) {
  const QString base = ChangeFileExt(glbPath, QString());
  QStringList names;
  auto add = [&](MeshSetLevel level) { names << base + UploaderSuffix(level) + ".glb"; };
  // The main file first: the full grid.
  add(MeshSetLevel::High);
  if (options.saveLOD)
    for (MeshSetLevel level : {MeshSetLevel::Medium, MeshSetLevel::Low, MeshSetLevel::Lowest})
      add(level);
  if (options.savePhysics) add(MeshSetLevel::Physics);
  return names;
}

FileResult GltfSave(const TCS& cs, const QString& glbPath, const QByteArray& png,
                    const GltfOptions& options, const FileNaming& naming, QStringList* written) {
  // The meshes of each level take the memory the ones before them gave back.
  const HugeBlockReuse reuse;
  const QString base = ChangeFileExt(glbPath, QString());
  const QString name = ColladaNamesFor(base, QString()).name;
  std::array<TLODMesh, 4> meshes;
  TLODMesh box;
  LODWork lod;
  GltfWork work;
  // Every mesh is built, and checked, before the first file is written.
  if (options.saveLOD)
    LODMeshSetBuild(cs, options.lod, meshes, lod);
  else
    LODMeshBuild(cs, 0, options.lod, meshes[0], lod);
  if (options.savePhysics) PhysicsBoxBuild(cs, 180, box, lod);
  if (FileResult r = ColladaMeshesCheck(meshes, options.saveLOD ? 4 : 1,
                                        options.savePhysics ? &box : nullptr);
      !r)
    return r;
  // The uploader takes the textures from the high level: only its document embeds one,
  // the others name the same material without a picture.
  auto write = [&](MeshSetLevel level, const TLODMesh& mesh) {
    const QString suffix = UploaderSuffix(level);
    const QString path = UniqueFileName(base + suffix, ".glb", naming);
    const QByteArray& picture = level == MeshSetLevel::High ? png : QByteArray();
    FileResult r = WriteDocument(path, LayOut(name, picture, options.scale, mesh, work, suffix));
    if (r && written) written->append(path);
    return r;
  };
  // Room for the high level, the largest, before the lowest is written.
  Reserve(work, 3 * meshes[0].F.size());
  for (int level = options.saveLOD ? 3 : 0; level >= 0; --level)
    if (FileResult r = write(MeshSetLevel(level), meshes[std::size_t(level)]); !r) return r;
  if (options.savePhysics) return write(MeshSetLevel::Physics, box);
  return FileResult::Ok();
}

FileResult GltfPngBytes(const QImage& texture, QByteArray& png) {
  png.clear();
  if (texture.isNull()) return FileResult::Ok();
  // The program's own encoder, as the Collada export writes its texture file: several
  // times faster than the platform's for a texture of the full grid.
  png = EncodePng(texture.hasAlphaChannel() ? texture
                                            : texture.convertToFormat(QImage::Format_ARGB32));
  if (png.isEmpty()) return FileResult::Fail(QStringLiteral("Cannot encode the texture as PNG"));
  return FileResult::Ok();
}

FileResult GltfExport(const TCS& cs, QString& path, const QImage& texture,
                      const GltfOptions& options, const FileNaming& naming, QStringList* written) {
  // The encoder's buffers, once the texture is encoded, serve the meshes.
  const HugeBlockReuse reuse;
  // The set's base is chosen by the caller; the documents are numbered one by one.
  path = ChangeFileExt(path, ".glb");
  QByteArray png;
  if (FileResult r = GltfPngBytes(texture, png); !r) return r;
  return GltfSave(cs, path, png, options, naming, written);
}

FileResult GltfExport(const TCS& cs, QString& path, PngRows& texture, const GltfOptions& options,
                      const FileNaming& naming, QStringList* written) {
  const HugeBlockReuse reuse;
  path = ChangeFileExt(path, ".glb");
  const QByteArray png = EncodePng(texture);
  if (png.isEmpty()) return FileResult::Fail(QStringLiteral("Cannot encode the texture as PNG"));
  return GltfSave(cs, path, png, options, naming, written);
}

}  // namespace turnel
