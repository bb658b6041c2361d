#include "image/save_file.h"

namespace turnel {

CheckedSaveFile::CheckedSaveFile(const QString& path) : file_(path), path_(path) {}

void CheckedSaveFile::setError(const char* what, const QString& reason) {
  if (!error_.isEmpty()) return;  // the first failure is the one that matters
  reason_ = reason;
  error_ = QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(what), path_, reason);
}

bool CheckedSaveFile::open() {
  if (file_.open(QIODevice::WriteOnly)) return true;
  setError("Cannot create", file_.errorString());
  return false;
}

bool CheckedSaveFile::write(const char* data, qint64 n) {
  if (!error_.isEmpty() || !file_.isOpen()) return false;
  if (n <= 0) return true;
  if (file_.write(data, n) == n && file_.error() == QFileDevice::NoError) return true;
  setError("Cannot write", file_.errorString());
  return false;
}

void CheckedSaveFile::fail(const QString& reason) {
  // The system's reason says more than an encoder's "device error".
  setError("Cannot write", file_.error() != QFileDevice::NoError ? file_.errorString() : reason);
}

bool CheckedSaveFile::commit() {
  if (error_.isEmpty() && !file_.isOpen()) setError("Cannot write", QStringLiteral("not open"));
  // The write buffer reaches the disk here, where a full disk shows; commit() would
  // close the file without telling.
  if (error_.isEmpty() && (!file_.flush() || file_.error() != QFileDevice::NoError))
    setError("Cannot write", file_.errorString());
  if (!error_.isEmpty()) {
    if (file_.isOpen()) file_.cancelWriting();
    return false;
  }
  if (file_.commit()) return true;
  setError("Cannot write", file_.errorString());
  return false;
}

FileResult SaveFileBytes(const QString& path, QByteArrayView bytes) {
  CheckedSaveFile f(path);
  if (f.open() && f.write(bytes) && f.commit()) return FileResult::Ok();
  return FileResult::Fail(f.error());
}

}  // namespace turnel
