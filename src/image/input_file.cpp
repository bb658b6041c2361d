#include "image/input_file.h"

#include <QFileInfo>

namespace turnel {

namespace {

bool fail(QString* reason, const QString& text) {
  if (reason) *reason = text;
  return false;
}

}  // namespace

bool OpenInputFile(QFile& file, const QString& path, std::int64_t maxBytes, QString* reason) {
  const QFileInfo info(path);
  // exists() and isFile() follow symbolic links: a link to a regular file is one. A path
  // that does not exist goes on to open(), which gives the system's reason.
  if (info.exists() && !info.isFile())
    return fail(reason, QStringLiteral("\"%1\" is not a regular file").arg(path));
  if (info.exists() && maxBytes != kAnyFileSize && info.size() > maxBytes)
    return fail(reason, QStringLiteral("\"%1\" is too large (%2 bytes, at most %3)")
                            .arg(path)
                            .arg(info.size())
                            .arg(maxBytes));
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly))
    return fail(reason, QStringLiteral("cannot open \"%1\": %2").arg(path, file.errorString()));
  return true;
}

bool ReadOpenFile(QFile& file, std::int64_t maxBytes, QByteArray& bytes, QString* reason) {
  const qint64 size = file.size();
  if (maxBytes != kAnyFileSize && size > maxBytes)
    return fail(reason, QStringLiteral("\"%1\" is too large (%2 bytes, at most %3)")
                            .arg(file.fileName())
                            .arg(size)
                            .arg(maxBytes));
  // Exactly the size seen at the open: a file that grows meanwhile is read as it was.
  bytes.resize(qsizetype(size));
  qint64 got = 0;
  while (got < size) {
    const qint64 r = file.read(bytes.data() + got, size - got);
    if (r < 0)
      return fail(
          reason,
          QStringLiteral("cannot read \"%1\": %2").arg(file.fileName(), file.errorString()));
    if (r == 0) break;  // it shrank
    got += r;
  }
  bytes.resize(qsizetype(got));
  return true;
}

}  // namespace turnel
