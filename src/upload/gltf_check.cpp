#include "upload/gltf_check.h"

#include <QFileInfo>

#include <array>
#include <map>

#include "files/gltf_read.h"
#include "upload/upload_set_files.h"

namespace turnel {

namespace {

// The uploader turns a glTF scene (+Y up) into its own frame (+Z up): x stays, y is the
// document's -z, z the document's y. Component r of a turned vector is sign * component
// `from` of the document's.
struct TurnRow {
  std::size_t from;
  double sign;
};
constexpr TurnRow kTurn[3] = {{0, 1}, {2, -1}, {1, 1}};

TDbl3D ZUp(const std::array<float, 3>& v) {
  TDbl3D out{};
  for (std::size_t r = 0; r < 3; ++r) out[r] = kTurn[r].sign * double(v[kTurn[r].from]);
  return out;
}

}  // namespace

FileResult GltfCheckReadDocument(const QString& path, UploadMesh& mesh) {
  mesh = UploadMesh{};
  GltfScene scene;
  if (FileResult r = GltfRead(path, scene); !r) return r;
  mesh.present = true;
  mesh.file = path;
  mesh.splitFrom = kUploadGltfSplitFrom;
  // The normals and texture coordinates kept per corner for the upload weights take memory
  // in proportion to the file, as the reader's own data does; beyond that they are dropped
  // and the set is not weighed.
  std::int64_t weightRoom = 4 * QFileInfo(path).size() + (std::int64_t(16) << 20);
  constexpr auto kWeightBytesPerCorner = std::int64_t(sizeof(TDbl3D) + sizeof(TDbl2D));
  for (GltfMeshData& m : scene.meshes) {
    // The uploader matches levels by the name of the (first) mesh.
    if (mesh.geometry.isEmpty()) mesh.geometry = m.meshName;
    const auto base = std::int32_t(mesh.positions.size());
    const std::size_t firstBlock = mesh.blocks.size();
    for (const auto& p : m.positions) mesh.positions.push_back(ZUp(p));
    // Primitives that share their triangles are one block, repeated in their materials.
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> blockOf;
    for (const GltfPrimitive& prim : m.primitives) {
      const auto [at, fresh] =
          blockOf.try_emplace({prim.firstTriangle, prim.triangles}, mesh.blocks.size());
      if (!fresh) {
        mesh.blocks[at->second].repeats.push_back(prim.material);
        continue;
      }
      UploadBlock block;
      block.material = prim.material;
      block.corners.reserve(3 * prim.triangles);
      block.keys.reserve(3 * prim.triangles);
      weightRoom -= std::int64_t(3 * prim.triangles) * kWeightBytesPerCorner;
      const bool weighable = weightRoom >= 0;
      for (std::size_t t = prim.firstTriangle; t < prim.firstTriangle + prim.triangles; ++t) {
        for (const std::uint32_t v : m.triangles[t]) {
          const TDbl3D p = ZUp(m.positions[v]);
          const TDbl3D n = m.normals.empty() ? TDbl3D{} : ZUp(m.normals[v]);
          // glTF counts v from the image's top row, the uploader from its bottom.
          const TDbl2D uv = m.uvs.empty() ? TDbl2D{} : TDbl2D{m.uvs[v][0], 1 - double(m.uvs[v][1])};
          block.corners.push_back(base + std::int32_t(v));
          block.keys.push_back(UploadVertexKey(p, n, uv));
          if (weighable) {
            block.normals.push_back(n);
            block.uvs.push_back(uv);
          }
        }
      }
      mesh.blocks.push_back(std::move(block));
    }
    // A mesh several nodes draw is one part, placed once per node.
    if (!m.placements.empty()) {
      UploadPart part;
      part.firstBlock = firstBlock;
      part.blocks = mesh.blocks.size() - firstBlock;
      for (const auto& c : m.placements) {
        // The node's matrix (column-major) in the +Z up frame: R M R^-1, R the turn ZUp.
        UploadTransform y{};
        for (std::size_t r = 0; r < 3; ++r) {
          for (std::size_t k = 0; k < 3; ++k) y[r * 4 + k] = c[k * 4 + r];
          y[r * 4 + 3] = c[12 + r];
        }
        UploadTransform t{};
        for (std::size_t r = 0; r < 3; ++r) {
          for (std::size_t k = 0; k < 3; ++k)
            t[r * 4 + k] = kTurn[r].sign * kTurn[k].sign * y[kTurn[r].from * 4 + kTurn[k].from];
          t[r * 4 + 3] = kTurn[r].sign * y[kTurn[r].from * 4 + 3];
        }
        part.placements.push_back(t);
      }
      mesh.parts.push_back(std::move(part));
    }
    m = GltfMeshData{};  // what is made no longer needs it
  }
  return FileResult::Ok();
}

FileResult GltfCheckReadSet(const QString& path, UploadSet& set, QString* title) {
  set = UploadSet{};
  const UploadSetFiles found = FindUploadSetFiles(path, false);
  std::array<QString, kUploadMeshes> files = found.files;
  // A high document that is missing, or no regular file, fails its read below with the
  // reason.
  if (files[kUploadHigh].isEmpty()) files[kUploadHigh] = found.high;
  int read = 0;
  for (int level = 0; level < kUploadMeshes; ++level) {
    const QString& p = files[std::size_t(level)];
    if (p.isEmpty()) continue;
    if (FileResult r = GltfCheckReadDocument(p, set.mesh[std::size_t(level)]); !r) return r;
    ++read;
  }
  if (title) {
    const QString first = QFileInfo(files[kUploadHigh]).fileName();
    *title = read > 1
                 ? QStringLiteral("Upload check of %1 and %2 more files").arg(first).arg(read - 1)
                 : QStringLiteral("Upload check of %1").arg(first);
  }
  return FileResult::Ok();
}

}  // namespace turnel
