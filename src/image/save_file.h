// The one way the program writes a file: a QSaveFile whose every write is checked,
// flushed before it is committed, and committed. Qt 6.4's QSaveFile::commit() reports
// success when the only write error happens in its final flush (a full disk at the
// end of the file), so commit() alone cannot be trusted. On any failure the old file
// stays whole and the message names the file and the system's reason.
//
// It lives in image/, the lowest layer with Qt, so that the TGA and PNG writers here and
// every writer in files/ and above share it. settings/ (standard library only) has its
// own twin in IniFile::save.
#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

#include "image/file_result.h"

namespace turnel {

class CheckedSaveFile {
 public:
  explicit CheckedSaveFile(const QString& path);
  CheckedSaveFile(const CheckedSaveFile&) = delete;
  CheckedSaveFile& operator=(const CheckedSaveFile&) = delete;

  // Opens the temporary file. False with error() when it cannot be created.
  bool open();
  // Appends n bytes. False with error() on a short or failed write; once a write has
  // failed every later call does nothing and returns false.
  bool write(const char* data, qint64 n);
  bool write(QByteArrayView bytes) { return write(bytes.data(), bytes.size()); }
  // The device, for encoders that write through Qt (QImageWriter). Call fail() when the
  // encoder reports an error; commit() checks the device's own error as well.
  QIODevice* device() { return &file_; }
  // Records a failure with `reason` (the encoder's message, unless the file itself has an
  // error); commit() then refuses.
  void fail(const QString& reason);
  // Flushes, checks that every byte arrived, and replaces the old file. False with
  // error() on any failure, the old file then untouched.
  bool commit();

  // "Cannot create "<path>": <reason>" or "Cannot write "<path>": <reason>"; empty
  // while nothing failed.
  const QString& error() const { return error_; }
  // The reason alone (the system's message, or the encoder's).
  const QString& reason() const { return reason_; }
  const QString& path() const { return path_; }

 private:
  void setError(const char* what, const QString& reason);

  QSaveFile file_;
  QString path_;
  QString error_;
  QString reason_;
};

// Writes bytes as the whole file at path through CheckedSaveFile. Fails naming the file
// and the reason.
FileResult SaveFileBytes(const QString& path, QByteArrayView bytes);

}  // namespace turnel
