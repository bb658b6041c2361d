// Collada sets for the pre-upload check (upload_check.h): reading a written set of
// documents back into neutral meshes, and building the meshes an export of a shape would
// write, in memory and without writing anything.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "image/file_result.h"
#include "mesh/lod_mesh.h"
#include "model/cs_type.h"
#include "upload/upload_check.h"
#include "upload/upload_weight.h"

namespace turnel {

// One document: every <triangles> and <polylist> of every geometry its visual scene
// instances (all geometries when the scene instances none), positions through the node
// transforms and the asset's unit into metres. Polygons are fanned into triangles. The
// reader trusts nothing: a bad count, index or number fails, and so does a file that
// cannot be opened (with the system's reason); every reason names the file.
FileResult ColladaCheckReadDocument(const QString& path, UploadMesh& mesh);

// The documents of one set, found from any one of them (FindUploadSetFiles): named as the
// uploader loads a set, "B.dae", "B_LOD2.dae", "B_LOD1.dae", "B_LOD0.dae" and "B_PHYS.dae",
// or "B-high.dae", "B-medium.dae", "B-low.dae", "B-lowest.dae" and "B-phisics.dae" (or
// "-physics") for a path "B.dae" or "B-<suffix>.dae"; a document without such siblings is
// the high level alone. Fails when no document of the set exists (the system's reason for
// path) or one cannot be read. *title names the set.
FileResult ColladaCheckReadSet(const QString& path, UploadSet& set, QString* title = nullptr);

// What an export writes, as far as the check needs it.
struct ColladaCheckOptions {
  LODOptions lod;              // "Hard Angle", "Optimize Mesh"
  double scale = 1;            // "Scale"
  bool saveLOD = true;         // "Save LOD": four levels, else the high level alone
  bool savePhysics = true;     // "Save Cube Phisics"
  TDbl3D objectSize{1, 1, 1};  // the shape's "ObjectSize"
};

// The set an export of cs with these options would write, built in memory: the same
// meshes, numbers as written (five decimals) and the written node scale. O(export).
void ColladaCheckBuildSet(const TCS& cs, const ColladaCheckOptions& options, UploadSet& set);

// The same from meshes already built: levels (null: "Save LOD" off, high alone in
// meshes[0]) and the physics box (null: none). O(meshes).
void ColladaCheckSetFromMeshes(const std::array<TLODMesh, 4>& meshes, bool allLevels,
                               const TLODMesh* physics, const ColladaCheckOptions& options,
                               UploadSet& set);

// The values an export writes for a built level (five decimals) per vertex and texture
// coordinate, and each corner's as the uploader keys it. Keeps its arrays between levels.
class ColladaWrittenLevel {
 public:
  struct Corner {
    std::uint64_t key = 0;  // UploadVertexKey of the written position, normal and uv
    TDbl3D normal{};
    TDbl2D uv{};
  };
  // The written vertices and texture coordinates of lod. O(vertices).
  void prepare(const TLODMesh& lod);
  const TDbl3D& position(std::size_t v) const { return position_[v]; }
  // Corner k of triangle f of the level prepared. O(1).
  Corner corner(const TLODMesh& lod, const TFRec& f, std::size_t k) const {
    return corner(f, k, LODWritten(lod.N[std::size_t(f.np[k])].n));
  }
  // The same with its normal as written (LODWritten) already made.
  Corner corner(const TFRec& f, std::size_t k, const TDbl3D& normal) const {
    Corner c;
    c.normal = normal;
    c.uv = uv_[std::size_t(f.tp[k])];
    c.key = UploadVertexKey(positionKey_[std::size_t(f.vp[k])], c.normal, c.uv);
    return c;
  }

 private:
  TLODArray<TDbl3D> position_;
  TLODArray<std::uint64_t> positionKey_;
  TLODArray<TDbl2D> uv_;
};

// The faces the check welds of one built level (UploadFacesBuild of the mesh
// ColladaCheckSetFromMeshes makes of it, at node scale 1), straight from the built mesh:
// no document arrays in between. Keeps its storage from one level to the next.
class ColladaCheckLevelWelder {
 public:
  void weld(const TLODMesh& lod, std::vector<UploadFace>& faces);

 private:
  // A vertex of the face being filled that a built vertex's corners became.
  struct Known {
    std::int32_t t = -1;       // texture coordinate of the corner
    std::int32_t normal = -1;  // its normal's run (run_)
    std::int32_t number = 0;   // in the face
    std::uint64_t serial = 0;  // the welder's serial then
  };
  ColladaWrittenLevel written_;
  UploadFaceWelder welder_;
  TLODArray<std::int32_t> run_;            // per normal: its run of equal normals, counted from 0
  TLODArray<TDbl3D> runNormal_;            // per run: the normal as written
  TLODArray<std::array<Known, 2>> known_;  // per built vertex
};

}  // namespace turnel
