// The writers' option records filled from a settings record: the one place where the
// keys that shape a written file are read for the writers of files/.
#pragma once

#include "files/collada.h"
#include "files/file_naming.h"
#include "files/gltf.h"
#include "files/obj_file.h"
#include "files/sculpt_map.h"
#include "mesh/lod_mesh.h"
#include "settings/settings.h"

namespace turnel {

// "File OverWrite", and the notice that collects numbered names (may be null).
FileNaming FileNamingFrom(const Settings& s, RenameNotice* notice);
// "Hard Angle", "Optimize Mesh", "Fit Levels", "Fit Error" (fitted levels priced by the
// upload block at the node scale of "Scale").
LODOptions LODOptionsFrom(const Settings& s);
// The "Collada" keys.
ColladaOptions ColladaOptionsFrom(const Settings& s);
GltfOptions GltfOptionsFrom(const Settings& s);
// "MaximizeWithSymmetry"; triangles is the save type's.
ObjSaveOptions ObjSaveOptionsFrom(const Settings& s, bool triangles);
// "TgaSize", "Divided Horizontal", "Auto Maximize", "MaximizeWithSymmetry", "Output text
// for VASKO".
SculptMapSaveOptions SculptMapSaveOptionsFrom(const Settings& s);

}  // namespace turnel
