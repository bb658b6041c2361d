// Opening a file that a reader is about to read: only a regular file (a FIFO would block
// the open for ever, a device such as /dev/zero never ends, a folder has no bytes), and
// only up to a size that the reader can afford to hold. Every reader of the program, and
// every reader of a file named inside another file, opens through here, so that a missing
// or unusable file is reported one way, with the system's reason.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

#include "image/file_result.h"

namespace turnel {

// No size limit: for readers that never hold the whole file (they read what a checked
// header asks for).
inline constexpr std::int64_t kAnyFileSize = -1;

// Checks path, then opens it for reading into file (which must be closed). Fails, the
// reason naming the file as given, when
//   it cannot be opened:      cannot open "PATH": <the system's reason>
//   it is not a regular file: "PATH" is not a regular file
//   it is larger than maxBytes (unless kAnyFileSize):
//                             "PATH" is too large (N bytes, at most M)
// The checks come before the open, so a FIFO is never opened.
FileResult OpenInputFile(QFile& file, const QString& path, std::int64_t maxBytes);

// Reads an open file (as opened by OpenInputFile) up to the size it had at the start: a
// file that grows meanwhile is read as it was, one that shrinks gives what is left. Fails
// on a read error or when that size is over maxBytes (unless kAnyFileSize).
FileResult ReadOpenFile(QFile& file, std::int64_t maxBytes, QByteArray& bytes);

// OpenInputFile and ReadOpenFile in one: the whole file at path into bytes.
FileResult ReadInputFile(const QString& path, std::int64_t maxBytes, QByteArray& bytes);

}  // namespace turnel
