#include "image/input_file.h"

#include <QFileInfo>

#include "image/huge_block.h"

namespace turnel {

namespace {

QString tooLarge(const QString& path, qint64 size, std::int64_t maxBytes) {
  return QStringLiteral("\"%1\" is too large (%2 bytes, at most %3)")
      .arg(path)
      .arg(size)
      .arg(maxBytes);
}

}  // namespace

FileResult OpenInputFile(QFile& file, const QString& path, std::int64_t maxBytes) {
  const QFileInfo info(path);
  // exists() and isFile() follow symbolic links: a link to a regular file is one. A path
  // that does not exist goes on to open(), which gives the system's reason.
  if (info.exists() && !info.isFile())
    return FileResult::Fail(QStringLiteral("\"%1\" is not a regular file").arg(path));
  if (info.exists() && maxBytes != kAnyFileSize && info.size() > maxBytes)
    return FileResult::Fail(tooLarge(path, info.size(), maxBytes));
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly))
    return FileResult::Fail(QStringLiteral("cannot open \"%1\": %2").arg(path, file.errorString()));
  return FileResult::Ok();
}

FileResult ReadOpenFile(QFile& file, std::int64_t maxBytes, QByteArray& bytes) {
  const qint64 size = file.size();
  if (maxBytes != kAnyFileSize && size > maxBytes)
    return FileResult::Fail(tooLarge(file.fileName(), size, maxBytes));
  // Exactly the size seen at the open: a file that grows meanwhile is read as it was.
  bytes.resize(qsizetype(size));
  AdviseHugePages(bytes.data(), std::size_t(size));  // a big file is read into fresh pages
  qint64 got = 0;
  while (got < size) {
    const qint64 r = file.read(bytes.data() + got, size - got);
    if (r < 0)
      return FileResult::Fail(
          QStringLiteral("cannot read \"%1\": %2").arg(file.fileName(), file.errorString()));
    if (r == 0) break;  // it shrank
    got += r;
  }
  bytes.resize(qsizetype(got));
  return FileResult::Ok();
}

FileResult ReadInputFile(const QString& path, std::int64_t maxBytes, QByteArray& bytes) {
  QFile file;
  if (FileResult r = OpenInputFile(file, path, maxBytes); !r) return r;
  return ReadOpenFile(file, maxBytes, bytes);
}

}  // namespace turnel
