// glTF sets for the pre-upload check (upload_check.h): a written set of .glb documents
// read back into neutral meshes.
#pragma once

#include <QString>

#include "image/file_result.h"
#include "upload/upload_check.h"

namespace turnel {

// One document: every mesh its scene draws, with the node transforms applied; each
// triangle primitive is one block. The positions are in metres, turned +Z up as the
// uploader turns them (the document's x, -z, y), and texture coordinates counted from the
// image's bottom row, so a set reads as its Collada twin. Fails
// when the document cannot be read (gltf_read.h trusts nothing).
FileResult GltfCheckReadDocument(const QString& path, UploadMesh& mesh);

// The documents of one set, found from any one of them (FindUploadSetFiles): "B.glb" (the
// high level), then "B_LOD2.glb", "B_LOD1.glb", "B_LOD0.glb" and "B_PHYS.glb" as the
// uploader names a set, or the older "B-medium.glb", "B-low.glb", "B-lowest.glb" and
// "B-phisics.glb" (or "-physics"). A path "B<suffix>.glb" names the set B unless the file
// starts a set of its own. Fails when the high document is missing or one cannot be read
// (a missing one with the system's reason). *title names the set.
FileResult GltfCheckReadSet(const QString& path, UploadSet& set, QString* title = nullptr);

}  // namespace turnel
