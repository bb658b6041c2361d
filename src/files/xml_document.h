// The XML shape document: the program's own storage of a whole shape (type, grid size,
// object size, every position, the locks and the groups), and CSFitToCube, which every
// shape reader applies at its end.
#pragma once

#include <QByteArray>
#include <QString>

#include "files/read_options.h"
#include "image/file_result.h"
#include "model/cs_type.h"
#include "model/object_size.h"

namespace turnel {

inline constexpr char kXMLVersion[] = "ORVAE PROJECT Object DATA Ver1.0";
// Documents larger than this are refused; a full 257 x 257 document with every point
// locked and grouped is about 12 MB.
inline constexpr qint64 kXMLMaxBytes = qint64(64) << 20;

// The name written into <author>: the operating-system account name of the user.
QString XMLAuthorName();

// The whole document as written: CR LF lines, UTF-8, numbers in FileFormat. The author
// name is XML-escaped; objectSize is the x, y, z of <xyz_size>. Cost: one pass over the
// grid per section; no per-point allocation.
// symmetricScale (what "MaximizeWithSymmetry" on asks for): positions are written times
// 128/127, so that the read, which multiplies by 127/128 under that setting, gives the
// shape back and an open-and-save leaves the document as it was. A coordinate at the top
// of the cube is written as the largest value that the read does not shrink again.
QByteArray XMLDocumentBytes(const TCS& cs, const TDbl3D& objectSize, const QString& author,
                            bool symmetricScale = false);

// Writes the document to exactly `path` through an atomic save, scaled for the read as
// symmetricScale ("MaximizeWithSymmetry") says. On failure the old file stays whole and
// the result names the file and the reason.
FileResult XMLSave(const TCS& cs, const TDbl3D& objectSize, const QString& path,
                   bool symmetricScale);

// Reads a document into cs (CSDefault first when reset). Ok when the whole document was
// applied. On failure the reason is "XML Read Error: " and what went wrong; a document that
// is not well-formed XML applies nothing, a later fault (missing attribute, wrong root or
// version, grid size outside 2..257) keeps what was applied before it, and a file that
// cannot be opened (the system's reason), is not a regular file or is too large applies
// nothing. Success or not, the shape ends fitted into the coordinate cube (CSFitToCube
// with options.maximizeWithSymmetry). Points the document does not list keep their lock
// flag and group number. The <xyz_size> goes into *objectSize (when given) through
// ObjectSizeSet; a document that is not well-formed leaves it as it was.
// backup is the caller's scratch record for the state to go back to (overwritten); a
// caller that reads many documents keeps one so that a read does not map and fault in
// 3.6 MB afresh. Null: the read allocates its own.
FileResult XMLLoad(TCS& cs, const QString& path, bool reset, const ShapeReadOptions& options = {},
                   TObjectSize* objectSize = nullptr, TCS* backup = nullptr);
// The same on a document in memory.
FileResult XMLLoadBytes(TCS& cs, const QByteArray& bytes, bool reset,
                        const ShapeReadOptions& options = {}, TObjectSize* objectSize = nullptr,
                        TCS* backup = nullptr);

// Scales each axis about the origin so that the used grid fits into
// [-0.9921875, 1.0]; with maximizeWithSymmetry ("MaximizeWithSymmetry" on), every axis is
// also multiplied by 0.9921875.
void CSFitToCube(TCS& cs, bool maximizeWithSymmetry);

}  // namespace turnel
