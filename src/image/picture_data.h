// Whether the bytes of a BMP, JPEG or PNG file are all there. Qt's codecs decode a BMP
// or JPEG that is cut short and fill the missing part in; a sculpt map read that way
// would silently give garbage. The checks walk the file's own structure (no decoding)
// and name what is missing.
#pragma once

#include <QByteArray>
#include <QString>

namespace turnel {

// "" when data holds a whole picture, or is of none of the three kinds (found by the
// signature, not the name: Qt's codec goes by the content too); otherwise what is cut
// short, e.g. "the JPEG data ends before its end marker".
//  BMP: uncompressed pixels all present; run-length data reaching its end marker or
//       the last row.
//  JPEG: the segments and scans reach the end-of-image marker.
//  PNG: the chunks reach the IEND chunk.
QString PictureDataProblem(const QByteArray& data);

}  // namespace turnel
