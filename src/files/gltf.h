// glTF 2.0 binary export for a mesh upload: the same set of meshes as the Collada export
// (one document per level of detail or one of the full grid, and the physics box), each a
// self-contained .glb named as the uploader loads a set. The texture PNG is embedded in the
// high level's document, where the uploader takes textures from; the other documents name
// the same material without a picture.
//
// Geometry is +Y up and right-handed: the shape's height axis z becomes +Y and its y axis
// -Z, and the "Scale" factor of the Collada scene node is applied to the positions, so a
// document has the same size in metres as its Collada twin. Every document names its mesh
// and material as the Collada documents do and its node NAME with the level's uploader
// suffix, so the uploader matches the levels.
//
// The JSON is written with Qt's JSON classes; the binary chunk is laid out here.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

#include "files/file_naming.h"
#include "image/file_result.h"
#include "image/png_encode.h"
#include "mesh/lod_mesh.h"
#include "model/cs_type.h"

namespace turnel {

// What an export writes, from the "Collada" settings.
struct GltfOptions {
  LODOptions lod;           // "Hard Angle", "Optimize Mesh"
  double scale = 1;         // "Scale"; the documents are ColladaNodeScale(scale) the grid's size
  bool saveLOD = true;      // four levels, or one document of the full grid
  bool savePhysics = true;  // the physics box document
};

// Reused storage of the writer: the corner table that merges equal corners into glTF
// vertices and the vertex and index data of one document, which the file is written from.
// Its arrays are as large as the mesh's (TLODArray: huge pages, kept for reuse within an
// export).
struct GltfWork {
  TLODArray<std::int32_t> head;      // per source vertex: its first glTF vertex, -1 none
  TLODArray<std::int32_t> next;      // per glTF vertex: the next one of the same source vertex
  TLODArray<std::int32_t> tex;       // per glTF vertex: its texture coordinate entry
  TLODArray<float> position;         // 3 per glTF vertex
  TLODArray<float> normal;           // 3 per glTF vertex
  TLODArray<float> uv;               // 2 per glTF vertex
  TLODArray<std::uint32_t> index;    // 3 per triangle
  TLODArray<std::uint16_t> index16;  // index as 16 bits, when the vertices fit
  // Per source normal: its unit normal as written, once worked out (hasUnit 1; 2: it
  // has no direction; 0: not yet).
  TLODArray<std::array<float, 3>> unit;
  TLODArray<std::uint8_t> hasUnit;
};

// One .glb document of mesh at the Collada node scale of "Scale" `scale`: node `name` +
// levelSuffix (UploaderSuffix of its level), mesh name + "-Mesh", material name +
// "-Material" with png (may be empty: no texture) as base colour; every level of a set
// has the same mesh and material names. Positions, normals and texture coordinates are
// the Collada document's numbers (five decimals) stored as float. A corner's position,
// normal and texture coordinate become one glTF vertex; equal corners share it. Indices
// are 16-bit unless more than 65535 vertices need 32 bits. A mesh without triangles gives
// a node without mesh. Cost: O(F) plus a short walk per corner over the corners already
// made at the same vertex; no allocation once work has grown.
QByteArray GltfDocumentBytes(const QString& name, const QByteArray& png, double scale,
                             const TLODMesh& mesh, GltfWork& work,
                             const QString& levelSuffix = QString());

// The file names an export of glbPath writes before any numbering, the main file first,
// named as the uploader loads a set: NAME.glb (the full grid), then NAME_LOD2 (medium),
// NAME_LOD1 (low) and NAME_LOD0 (lowest) with "Save LOD", then NAME_PHYS.glb (the physics
// box). They are written lowest level first.
QStringList GltfFileNames(const QString& glbPath, const GltfOptions& options);

// Builds and writes every document of glbPath (numbered names when naming.overwrite,
// "File OverWrite", is off, as every other writer); png is embedded in the high level's.
// The levels are the Collada export's (LODMeshSetBuild), the physics box has a crease angle
// of 180. Meshes without triangles write nothing (ColladaMeshesCheck). *written (when
// given) gets each file as it is written. Fails naming a file that cannot be written;
// earlier files stay.
FileResult GltfSave(const TCS& cs, const QString& glbPath, const QByteArray& png,
                    const GltfOptions& options, const FileNaming& naming,
                    QStringList* written = nullptr);

// The texture as PNG bytes with alpha in png (empty for a null texture).
FileResult GltfPngBytes(const QImage& texture, QByteArray& png);

// The whole export for a chosen path after the caller's question and option dialog:
// D = the chosen path with ".glb", then GltfSave(D). path goes in as the chosen path and
// comes back as D.
FileResult GltfExport(const TCS& cs, QString& path, const QImage& texture,
                      const GltfOptions& options, const FileNaming& naming,
                      QStringList* written = nullptr);
// The same with a texture handed to the PNG encoder a row at a time (a drawn one need never
// be held whole); the same file as the QImage form gives an ARGB32 image of those pixels
// when texture.alpha() is true.
FileResult GltfExport(const TCS& cs, QString& path, PngRows& texture, const GltfOptions& options,
                      const FileNaming& naming, QStringList* written = nullptr);

}  // namespace turnel
