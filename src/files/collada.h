// Collada export for a mesh upload: one COLLADA 1.4 document per level of detail (or one
// of the full grid), a box-shaped physics document and a second OBJ of the full mesh,
// as the "Collada" settings choose. The meshes come from lod_mesh.h.
//
// Every file goes through an atomic save. A file that cannot be written fails the save
// with a reason naming it; the files written before it stay.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

#include "files/file_naming.h"
#include "image/file_result.h"
#include "image/png_encode.h"
#include "mesh/lod_mesh.h"
#include "model/cs_type.h"

namespace turnel {

// The ids and references of one document.
struct ColladaNames {
  QString name;  // node id: the base file name, "." and blanks made "_"
  QString mesh;  // name + "-Mesh"
  QString mat;   // name + "-Material"
  QString tex;   // texture file name without extension, "." and blanks made "_"; "" for none
  QString ref;   // the texture relative to the document's folder; "" for none
};

// Names for the documents of basePath (a path without extension; the documents lie in its
// folder) and the texture path (may be empty).
ColladaNames ColladaNamesFor(const QString& basePath, const QString& texturePath);

// The node scale written for a "Scale" setting: "Scale" x 128 / 255 with five decimals,
// but never so large that a shape spanning the whole cube ([-0.99219, 1.00000] as
// written) comes out wider than the 64 m a prim may have.
double ColladaNodeScale(double scale);

// The document text: CR LF lines, UTF-8 with a byte-order mark, numbers by FileFormat.
// Numbers the written entries of the mesh arrays into their p fields. author and date are
// inserted as given apart from XML escaping. Cost: one pass per array, no per-entry
// allocation beyond the growth of the output.
QByteArray ColladaDocumentBytes(const ColladaNames& names, const QString& author,
                                const QString& date, double scale, TLODMesh& mesh);

// One document: UniqueFileName(basePath + "-" + suffix, ".dae"), or basePath + ".dae"
// (numbered the same way) when suffix is empty. Author: the account name; date: now;
// scale: the "Scale" setting. *path gets the file name written.
FileResult ColladaDocumentWrite(const QString& basePath, const QString& suffix,
                                const QString& texturePath, double scale, TLODMesh& mesh,
                                const FileNaming& naming, QString* path = nullptr);

// The second OBJ's texts, for the material file name (without folder) and the texture
// reference; 8-bit text in the system's encoding, CR LF lines.
QByteArray ColladaObjBytes(const QString& mtlName, TLODMesh& mesh);
QByteArray ColladaMtlBytes(const QString& textureRef);

// The second OBJ of daePath: "<base>-Collada.obj" and its ".mtl" (material written
// first). *path gets the mesh file's name. *written (when given) gets each file as it
// is written.
FileResult ColladaObjWrite(const QString& daePath, const QString& texturePath, TLODMesh& mesh,
                           const FileNaming& naming, QString* path = nullptr,
                           QStringList* written = nullptr);

// What an export writes and how, from the "Collada" settings.
struct ColladaOptions {
  LODOptions lod;           // "Hard Angle", "Optimize Mesh"
  double scale = 1;         // "Scale"
  bool saveLOD = true;      // "Save LOD": four level-of-detail documents instead of one
  bool saveOBJ2 = false;    // "Save OBJ2": the second OBJ and its material
  bool savePhysics = true;  // "Save Cube Phisics": the physics document
  // "Uploader Names": the documents named as the uploader loads a set, "<base>.dae" (high),
  // "<base>_LOD2" (medium), "_LOD1" (low), "_LOD0" (lowest), "_PHYS" (physics), each node
  // named as its file; off: "<base>-high.dae", "-medium", ..., "-phisics", nodes "<base>".
  bool uploaderNames = false;
  // Threads the export may use (0: one per core; never more than the cores): the texture
  // is written while the meshes are built. The files are the same whatever the number.
  int threads = 0;
};

// Why meshes built for an export cannot be written (the uploader refuses a document
// without triangles): the first of levels[0 .. levelCount) without a triangle in use, or
// the physics box (null: none written). Ok when each has one. The message says what is
// wrong and that nothing was written: the exports check before their first file.
FileResult ColladaMeshesCheck(const std::array<TLODMesh, 4>& levels, int levelCount,
                              const TLODMesh* physics);

// Every file ColladaExport writes for chosenPath before any numbering, the most
// detailed document first: "<base>-high.dae", "-medium", "-low", "-lowest" (or
// "<base>.dae"), "<base>-tx.png", "<base>-Collada.mtl" and ".obj", "<base>-phisics.dae";
// with options.uploaderNames "<base>.dae", "<base>_LOD2.dae", "_LOD1", "_LOD0", the
// texture and second OBJ as before, "<base>_PHYS.dae".
QStringList ColladaFileNames(const QString& chosenPath, const ColladaOptions& options);

// All documents of one export for daePath (its extension is dropped) and the texture
// file already written at texturePath, as options say. The physics box always takes a
// crease angle of 180, whatever options.lod says. *written (when given) gets each file
// as it is written. Meshes without triangles write nothing (ColladaMeshesCheck).
FileResult ColladaSave(const TCS& cs, const QString& daePath, const QString& texturePath,
                       const ColladaOptions& options, const FileNaming& naming,
                       QStringList* written = nullptr);

// The whole export for a chosen path, after the caller's overwrite question and option
// dialog: the texture as "<base>-tx.png" (numbered when overwriting is off and it is
// taken), then ColladaSave. path goes in as the chosen path and comes back as the
// document path D = "<base>.dae" that the names derive from. *written (when given) gets
// each file as it is written. The texture is let go once written (a 4096 x 4096 one is
// 64 MB), so pass it moved when it is yours.
FileResult ColladaExport(const TCS& cs, QString& path, QImage texture,
                         const ColladaOptions& options, const FileNaming& naming,
                         QStringList* written = nullptr);
// The same with a texture handed to the PNG encoder a row at a time, so that a drawn one
// need never be held whole; the same file as the QImage form gives an ARGB32 image of
// those pixels when texture.alpha() is true.
FileResult ColladaExport(const TCS& cs, QString& path, PngRows& texture,
                         const ColladaOptions& options, const FileNaming& naming,
                         QStringList* written = nullptr);

}  // namespace turnel
