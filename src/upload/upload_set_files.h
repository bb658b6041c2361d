// Which files of a folder make one written mesh set, found from any one of them. A set is
// named one of two ways: as the uploader loads it, NAME.ext (high), NAME_LOD2 (medium),
// NAME_LOD1 (low), NAME_LOD0 (lowest) and NAME_PHYS (physics); or by this program's older
// names, NAME-medium, -low, -lowest and -phisics (or -physics), the high level NAME-high.dae
// (or NAME.dae alone) for Collada and NAME.glb for glTF.
#pragma once

#include <QString>

#include <array>

#include "upload/upload_check.h"

namespace turnel {

// The documents of the set that path belongs to, per level (high, medium, low, lowest,
// physics; "" where none), and how many exist. The file given is taken as what it is
// whenever its own set exists: "rock-low.glb" beside "rock-low_LOD2.glb" is the high level
// of the set rock-low, not the low level of rock. Otherwise a name ending in a level's
// suffix names that level of the set it cuts to, when that set has another file. A file
// without such siblings is the high level alone. colladaLegacy: the older Collada names
// (the high level "-high", "NAME.dae" naming the set).
struct UploadSetFiles {
  std::array<QString, kUploadMeshes> files;  // the files that exist
  QString high;                              // the high level's name, whether it exists or not
  int found = 0;                             // files that exist
};
UploadSetFiles FindUploadSetFiles(const QString& path, bool colladaLegacy);

}  // namespace turnel
