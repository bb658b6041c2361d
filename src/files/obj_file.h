// Wavefront OBJ export of the grid (triangles or quadrangles, with an MTL material
// file and the texture as PNG) and the reader that turns an OBJ mesh back into a grid.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_naming.h"
#include "files/read_options.h"
#include "image/file_result.h"
#include "model/cs_type.h"

namespace turnel {

// What the OBJ writer follows.
struct ObjSaveOptions {
  bool triangles = true;             // triangles, else quadrangles
  bool maximizeWithSymmetry = true;  // "MaximizeWithSymmetry": coordinates times 128/127
};

// The mesh file's text for the shape: header, count comment, "v", "vt" and "f" lines,
// every line ended by CR LF. mtlName is the material file's name without folder.
// Coordinates are scaled by 128/127 when symmetricScale ("MaximizeWithSymmetry") is on.
// Cost: linear in the grid; one string of about 150 bytes per point.
std::string OBJMeshText(const TCS& cs, bool triangles, const QString& mtlName, bool symmetricScale);

// The files OBJSave writes for path before any numbering: B.obj, B.mtl and B.png for
// the base B of path (the mesh first).
QStringList OBJFileNames(const QString& path);

// Writes, for the base B of path: the texture as B.png (SaveImageFile), the material
// file B.mtl and the mesh B.obj, each numbered by UniqueFileName when naming.overwrite
// ("File OverWrite") is off, the mesh and material through atomic saves. On success path
// holds the mesh file's name as written; *written (when given) gets each file as it is
// written. The overwrite question is the caller's. Fails naming the file that cannot be
// written; files written before it stay.
FileResult OBJSave(const TCS& cs, QString& path, const ObjSaveOptions& options,
                   const QImage& texture, const FileNaming& naming, QStringList* written = nullptr);

// The largest OBJ file read. The reader's memory is about 13 times the file at worst (a
// file of bare "v" or "vt" lines); a 257 x 257 grid as this program writes it is under
// 10 MB, and other programs' files of it, with normals, about 15 MB.
inline constexpr std::int64_t kObjMaxBytes = std::int64_t(32) << 20;
// The largest material file read (it is only searched for its "map_Kd" line).
inline constexpr std::int64_t kMtlMaxBytes = std::int64_t(4) << 20;

// Reads an OBJ file into the grid. On failure the shape is left exactly as it was and the
// result tells why (the file cannot be read, see ReadTextFile, or holds no grid).
// typeRequest 0..3 forces the sculpt type, anything else detects it. mtlPath receives the
// full path of the last "mtllib" file, or "". The grid size comes from the texture
// coordinates; meshes without a usable texture grid are tried as spheres by their vertex
// count (OBJLoadSphereByCount). The shape read is fitted into the cube (CSFitToCube with
// options.maximizeWithSymmetry).
// Cost: linear in the file size, at most kObjMaxBytes.
FileResult OBJLoad(TCS& cs, const QString& path, QString& mtlPath, int typeRequest,
                   const ShapeReadOptions& options = {});

// The fallback for spheres: the number of "v" lines selects one of the seven grids of
// 1024 faces, and the lines fill the poles and the rows in order. Fails for any other
// count or a "v" line with fewer than three numbers, the shape then unchanged.
// dividedHorizontal sets the grid's PrimSpan (CSSizeSet).
FileResult OBJLoadSphereByCount(TCS& cs, const std::vector<std::string_view>& lines,
                                bool dividedHorizontal);

// texturePath gets the full path of the texture named by the last "map_Kd" line of a
// material file, resolved against the material file's folder; "" when there is none.
// Fails, texturePath "", when the file cannot be read (see ReadTextFile: not a regular
// file, or over kMtlMaxBytes).
FileResult MTLTexturePath(const QString& mtlPath, QString& texturePath);

// name taken relative to folder (an absolute name is returned unchanged); "" when the
// name is empty or the folder does not exist.
QString RelativePathResolve(const QString& folder, const QString& name);

}  // namespace turnel
