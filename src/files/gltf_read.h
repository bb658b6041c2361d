// Reads glTF 2.0 binary documents (.glb) into plain triangle meshes, for checking an
// export set: every node that carries a mesh becomes one mesh with the node's transforms
// applied, its triangle primitives merged. Only what a mesh upload uses is read:
// positions, normals, the first texture coordinates, indices and the material names.
// Everything in the file is checked before it is used; a document this reader cannot
// take is refused with a reason, never half read.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

#include "image/file_result.h"

namespace turnel {

// One triangle primitive of a mesh: its material and its run of triangles.
struct GltfPrimitive {
  QString material;  // the material's name, "" when it has none or no material
  std::size_t firstTriangle = 0;
  std::size_t triangles = 0;
};

// One mesh the scene draws, read once however many nodes draw it. Primitives that reuse
// the same accessors share their vertices, and their triangles too when they reuse the
// indices as well (their runs then coincide).
struct GltfMeshData {
  QString nodeName;  // of the first node that draws it
  QString meshName;
  // Drawn by one node: positions and normals in the scene's frame (+Y up), the node's
  // transforms applied; placements is empty. Drawn by several: in the mesh's own frame,
  // and placements holds each node's world transform (column-major 4 x 4, as glTF
  // stores it), in the order the scene reaches them.
  std::vector<std::array<double, 16>> placements;
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;  // empty when the mesh has none
  std::vector<std::array<float, 2>> uvs;      // empty when the mesh has none
  std::vector<std::array<std::uint32_t, 3>> triangles;
  QStringList materials;  // the names of the materials its primitives use, in order
  std::vector<GltfPrimitive> primitives;
  bool textured = false;  // a material has a base colour texture with an image
};

struct GltfScene {
  QString generator;  // asset.generator, "" when absent
  std::vector<GltfMeshData> meshes;
};

// Parses the bytes of a .glb document. Fails, saying why, when they are not one this
// reader can take; scene is then empty. Cost: O(size of the document): the data it reads
// out of the binary chunk may come to at most kGltfDecodeFactor times its size plus
// kGltfDecodeExtra bytes (accessors read again and again by different meshes are
// refused beyond that), and the scene may place at most kGltfMaxPlacedTriangles
// triangles, counting every node and primitive that draws them.
FileResult GltfParse(const QByteArray& bytes, GltfScene& scene);

inline constexpr std::int64_t kGltfDecodeFactor = 4;
// The same limit as the pre-upload check's (kUploadMaxPlacedTriangles).
inline constexpr std::int64_t kGltfMaxPlacedTriangles = std::int64_t(1) << 24;
inline constexpr std::int64_t kGltfDecodeExtra = std::int64_t(16) << 20;

// The largest document read.
inline constexpr std::int64_t kGltfMaxBytes = std::int64_t(1) << 30;

// Reads the file at path (a regular file of at most kGltfMaxBytes, see OpenInputFile)
// and parses it. Every reason names the file.
FileResult GltfRead(const QString& path, GltfScene& scene);

}  // namespace turnel
