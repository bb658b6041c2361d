#include "image/byte_source.h"

#include "image/image_error.h"

#include <utility>

namespace turnel {

FileByteSource::FileByteSource(QFile& file, QString what)
    : file_(file), what_(std::move(what)), size_(file.size()) {}

const std::uint8_t* FileByteSource::view(std::int64_t off, std::int64_t n) {
  if (!inside(off, n)) return nullptr;
  buf_.resize(std::size_t(n));
  if (n == 0) return buf_.data();
  if (!file_.seek(off))
    throw ImageError(
        (what_ + QStringLiteral(": cannot seek: ") + file_.errorString()).toStdString());
  std::int64_t got = 0;
  while (got < n) {
    const qint64 r = file_.read(reinterpret_cast<char*>(buf_.data()) + got, n - got);
    if (r < 0)
      throw ImageError(
          (what_ + QStringLiteral(": read error: ") + file_.errorString()).toStdString());
    if (r == 0) return nullptr;
    got += r;
  }
  return buf_.data();
}

}  // namespace turnel
