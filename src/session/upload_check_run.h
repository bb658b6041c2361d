// The pre-upload check as the window and turnel4-cli run it: of the shape, as a Collada
// export with the current "Collada" settings and "ObjectSize" would write it (nothing is
// written), or of a Collada set already on disk.
#pragma once

#include <QString>

#include "model/cs_type.h"
#include "settings/settings.h"
#include "upload/upload_check.h"

namespace turnel {

struct UploadCheckRun {
  bool ok = false;  // false: the set could not be read (error says why)
  QString error;
  QString title;  // first line of the report
  UploadReport report;
};

// name: what the report calls the shape (a file name, or "" for the shape in the editor);
// the "Collada" options come from settings.
// weigh: also the upload blocks and weights (UploadCheck); the status line needs none.
UploadCheckRun UploadCheckShape(const TCS& cs, const Settings& settings, const TDbl3D& objectSize,
                                const QString& name, bool weigh = true);
// A written set, found from any of its documents: Collada (ColladaCheckReadSet) or, for a
// .glb path, glTF (GltfCheckReadSet).
UploadCheckRun UploadCheckColladaSet(const QString& path);
// Whether path names a written set UploadCheckColladaSet reads (by its extension).
bool UploadCheckReadsSet(const QString& path);

}  // namespace turnel
