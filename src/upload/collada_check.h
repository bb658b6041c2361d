// Collada sets for the pre-upload check (upload_check.h): reading a written set of
// documents back into neutral meshes, and building the meshes an export of a shape would
// write, in memory and without writing anything.
#pragma once

#include <QString>

#include "image/file_result.h"
#include "mesh/lod_mesh.h"
#include "model/cs_type.h"
#include "upload/upload_check.h"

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

}  // namespace turnel
