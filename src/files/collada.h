// Collada export for a mesh upload: one COLLADA 1.4 document per level of detail (or one
// of the full grid), a box-shaped physics document and a second OBJ of the full mesh,
// as the "Collada" settings choose. The meshes come from lod_mesh.h.
//
// Every file goes through an atomic save. A file that cannot be written throws
// std::runtime_error naming it; the files written before it stay.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "files/lod_mesh.h"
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

// The document text: CR LF lines, UTF-8 with a byte-order mark, numbers by FileFormat.
// Numbers the written entries of the mesh arrays into their p fields. author and date are
// inserted as given apart from XML escaping. Cost: one pass per array, no per-entry
// allocation beyond the growth of the output.
QByteArray ColladaDocumentBytes(const ColladaNames& names, const QString& author,
                                const QString& date, double scale, TLODMesh& mesh);

// One document: UniqueFileName(basePath + "-" + suffix, ".dae"), or basePath + ".dae"
// (numbered the same way) when suffix is empty. Author: the account name; date: now;
// scale: the "Scale" setting. Returns the file name written.
QString ColladaDocumentWrite(const QString& basePath, const QString& suffix,
                             const QString& texturePath, TLODMesh& mesh);

// The second OBJ's texts, for the material file name (without folder) and the texture
// reference; 8-bit text in the system's encoding, CR LF lines.
QByteArray ColladaObjBytes(const QString& mtlName, TLODMesh& mesh);
QByteArray ColladaMtlBytes(const QString& textureRef);

// The second OBJ of daePath: "<base>-Collada.obj" and its ".mtl" (material written
// first). Returns the mesh file's name.
QString ColladaObjWrite(const QString& daePath, const QString& texturePath, TLODMesh& mesh);

// All documents of one export for daePath (its extension is dropped) and the texture
// file already written at texturePath, following the "Collada" settings. The "Hard
// Angle" setting is 180 while the physics box is built and restored afterwards.
void ColladaSave(const TCS& cs, const QString& daePath, const QString& texturePath);

// The whole export for a chosen path, after the caller's overwrite question and option
// dialog: the texture as "<base>-tx.png" (numbered when overwriting is off), then
// ColladaSave. Returns the document path D that the names derive from.
QString ColladaExport(const TCS& cs, const QString& chosenPath, const QImage& texture);

}  // namespace turnel
