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

// A unit normal in float, with five decimals as the Collada documents write it (still
// unit length within 1e-5). A corner normal that cancelled out takes its face's normal,
// and a face without area the up axis: the validator and every viewer need unit length.
Float3 UnitNormal(const TDbl3D& corner, const TDbl3D& face) {
  for (const TDbl3D* n : {&corner, &face}) {
    const auto v = YUp(*n);
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 1e-12 && std::isfinite(len))
      return {Written(v[0] / len), Written(v[1] / len), Written(v[2] / len)};
  }
  return {0, 1, 0};
}

// glTF vertices of the triangles in use: one per distinct (vertex, texture coordinate,
// normal) at a source vertex, found by walking that vertex's chain.
void BuildVertices(const TLODMesh& mesh, double s, GltfWork& w) {
  w.head.assign(mesh.V.size(), -1);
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
      const Float3 n = UnitNormal(mesh.N[std::size_t(f.np[k])].n, f.n);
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
        w.uv.insert(w.uv.end(), {Written(uv[0]), float(1 - LODWritten(uv[1]))});
      }
      w.index.push_back(std::uint32_t(g));
    }
  }
}

// Appends raw bytes and pads to four bytes; returns the offset they start at.
qsizetype AppendAligned(QByteArray& bin, const void* data, qsizetype size) {
  const qsizetype at = bin.size();
  bin.append(static_cast<const char*>(data), size);
  while (bin.size() % 4) bin.append('\0');
  return at;
}

QJsonObject View(qsizetype offset, qsizetype length, int target) {
  QJsonObject v{{"buffer", 0}, {"byteOffset", double(offset)}, {"byteLength", double(length)}};
  if (target) v.insert("target", target);
  return v;
}

QJsonArray Array3(const Float3& a) { return {double(a[0]), double(a[1]), double(a[2])}; }

void AppendU32(QByteArray& b, std::uint32_t v) {
  const char c[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
  b.append(c, 4);
}

// The GLB container: header, JSON chunk padded with blanks, binary chunk padded with zeros.
QByteArray Container(const QByteArray& json, const QByteArray& bin) {
  const qsizetype jsonLen = (json.size() + 3) / 4 * 4;
  const qsizetype binLen = (bin.size() + 3) / 4 * 4;
  const qsizetype total = kGlbHeaderSize + kGlbChunkHeaderSize + jsonLen +
                          (bin.isEmpty() ? 0 : kGlbChunkHeaderSize + binLen);
  QByteArray out;
  out.reserve(total);
  AppendU32(out, kGlbMagic);
  AppendU32(out, 2);
  AppendU32(out, std::uint32_t(total));
  AppendU32(out, std::uint32_t(jsonLen));
  AppendU32(out, kGlbChunkJson);
  out.append(json);
  out.append(jsonLen - json.size(), ' ');
  if (!bin.isEmpty()) {
    AppendU32(out, std::uint32_t(binLen));
    AppendU32(out, kGlbChunkBin);
    out.append(bin);
    out.append(binLen - bin.size(), '\0');
  }
  return out;
}

}  // namespace

QByteArray GltfDocumentBytes(const QString& name, const QByteArray& png, double scale,
                             const TLODMesh& mesh, GltfWork& work, const QString& levelSuffix) {
  BuildVertices(mesh, ColladaNodeScale(scale), work);
  const qsizetype nv = qsizetype(work.tex.size());
  const qsizetype ni = qsizetype(work.index.size());

  QJsonObject node{{"name", name + levelSuffix}};
  QJsonObject root{
      {"asset", QJsonObject{{"version", "2.0"}, {"generator", "TURNEL4"}}},
      {"scene", 0},
      {"scenes", QJsonArray{QJsonObject{{"name", "Scene"}, {"nodes", QJsonArray{0}}}}},
  };
  QByteArray& bin = work.bin;
  bin.clear();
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
    bin.reserve(nv * 32 + ni * indexSize + png.size() + 8);
    const qsizetype pos = AppendAligned(bin, work.position.data(), nv * 12);
    const qsizetype nrm = AppendAligned(bin, work.normal.data(), nv * 12);
    const qsizetype tex = AppendAligned(bin, work.uv.data(), nv * 8);
    qsizetype idx = bin.size();
    if (wide) {
      idx = AppendAligned(bin, work.index.data(), ni * 4);
    } else {
      bin.resize(idx + ni * 2);
      auto* out = reinterpret_cast<std::uint16_t*>(bin.data() + idx);
      for (qsizetype k = 0; k < ni; ++k) out[k] = std::uint16_t(work.index[std::size_t(k)]);
      while (bin.size() % 4) bin.append('\0');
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
      const qsizetype image = AppendAligned(bin, png.constData(), png.size());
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
    root.insert("buffers", QJsonArray{QJsonObject{{"byteLength", double(bin.size())}}});
  }
  root.insert("nodes", QJsonArray{node});
  return Container(QJsonDocument(root).toJson(QJsonDocument::Compact), bin);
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
  const QString base = ChangeFileExt(glbPath, QString());
  const QString name = ColladaNamesFor(base, QString()).name;
  std::array<TLODMesh, 4> meshes;
  LODWork lod;
  GltfWork work;
  auto write = [&](MeshSetLevel level, const TLODMesh& mesh) {
    const QString suffix = UploaderSuffix(level);
    const QString path = UniqueFileName(base + suffix, ".glb", naming);
    FileResult r =
        SaveFileBytes(path, GltfDocumentBytes(name, png, options.scale, mesh, work, suffix));
    if (r && written) written->append(path);
    return r;
  };
  if (options.saveLOD) {
    LODMeshSetBuild(cs, options.lod, meshes, lod);
    for (int level = 3; level >= 0; --level)
      if (FileResult r = write(MeshSetLevel(level), meshes[std::size_t(level)]); !r) return r;
  } else {
    LODMeshBuild(cs, 0, options.lod, meshes[0], lod);
    if (FileResult r = write(MeshSetLevel::High, meshes[0]); !r) return r;
  }
  if (options.savePhysics) {
    PhysicsBoxBuild(cs, 180, meshes[0], lod);
    return write(MeshSetLevel::Physics, meshes[0]);
  }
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
  // The set's base is chosen by the caller; the documents are numbered one by one.
  path = ChangeFileExt(path, ".glb");
  QByteArray png;
  if (FileResult r = GltfPngBytes(texture, png); !r) return r;
  return GltfSave(cs, path, png, options, naming, written);
}

}  // namespace turnel
