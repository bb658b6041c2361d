/*
 * Implements the file-backed ByteSource, which seeks and reads each requested range into one
 * reused buffer.
 */
#include "image/byte_source.h"

#include <utility>

namespace turnel {

FileByteSource::FileByteSource(QFile& file, QString what)
    : file_(file), what_(std::move(what)), size_(file.size()) {}

const std::uint8_t* FileByteSource::fail(const QString& problem) {
  // Only the first I/O error is kept. Its text is `what`, then the problem, then Qt's reason.
  if (error_.isEmpty()) error_ = what_ + problem + file_.errorString();
  return nullptr;
}

const std::uint8_t* FileByteSource::view(std::int64_t off, std::int64_t n) {
  if (!inside(off, n)) return nullptr;
  buf_.resize(std::size_t(n));
  // A zero-length view succeeds without seeking or touching the file.
  if (n == 0) return buf_.data();
  if (!file_.seek(off)) return fail(QStringLiteral(": cannot seek: "));
  std::int64_t got = 0;
  while (got < n) {
    const qint64 r = file_.read(reinterpret_cast<char*>(buf_.data()) + got, n - got);
    if (r < 0) return fail(QStringLiteral(": read error: "));
    // End of data before n bytes arrived gives nullptr without setting error(), the same as a
    // short file.
    if (r == 0) return nullptr;
    got += r;
  }
  return buf_.data();
}

}  // namespace turnel
