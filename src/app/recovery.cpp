#include "app/recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>

#include "files/file_naming.h"
#include "files/xml_document.h"
#include "image/save_file.h"
#include "model/undo.h"
#include "session/session.h"
#include "session/shape_files.h"

namespace turnel {

namespace {

const char* const kPrefix = "shape-";

// Windows of one process tell their copies apart by a number of their own.
std::atomic<int> gNextWindow{1};

QString lockPathOf(const QString& copy) { return ChangeFileExt(copy, QStringLiteral(".lock")); }
QString notePathOf(const QString& copy) { return ChangeFileExt(copy, QStringLiteral(".txt")); }

QByteArray noteBytes(const TSession& s) {
  QByteArray out;
  out += "document=" + s.DocumentPath().toUtf8() + '\n';
  out += "type=" + QByteArray::number(s.DocumentType()) + '\n';
  out += "origin=" + s.DocumentOrigin().toUtf8() + '\n';
  return out;
}

}  // namespace

QString TRecoveryCopy::Title() const {
  if (!documentPath.isEmpty()) return ExtractFileName(documentPath);
  if (!origin.isEmpty())
    return QStringLiteral("%1 (from %2)")
        .arg(QString::fromLatin1(kUntitledName), ExtractFileName(origin));
  return QString::fromLatin1(kUntitledName);
}

QString TRecovery::Folder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/recovery");
}

TRecovery::TRecovery(TSession& session, int intervalMs, QObject* parent)
    : QObject(parent), session_(session), intervalMs_(intervalMs) {
  base_ = Folder() + u'/' + QString::fromLatin1(kPrefix) +
          QString::number(QCoreApplication::applicationPid()) + u'-' +
          QString::number(gNextWindow++);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &TRecovery::due);
}

TRecovery::~TRecovery() { Remove(); }

QString TRecovery::CopyPath() const { return base_ + QStringLiteral(".xml"); }
QString TRecovery::NotePath() const { return base_ + QStringLiteral(".txt"); }

TRecovery::Key TRecovery::key() const {
  Key k;
  k.serial = UBufCurrentSerial(session_.UndoRing());
  k.size = session_.ObjectSize().ObjectSize;
  k.warp = session_.WarpPending();
  const TCS& cs = session_.CS();
  if (k.warp && !session_.Page().isDrag)
    k.warpShape = qHashBits(&cs.CP[0], sizeof(cs.CP[0]) * std::size_t(cs.CPMaxI));
  return k;
}

void TRecovery::Changed() {
  if (!session_.IsModified()) {
    timer_.stop();
    Remove();
    return;
  }
  if (hasCopy_ && key() == copied_) return;
  if (!timer_.isActive()) timer_.start(intervalMs_);
}

void TRecovery::due() {
  // The shape is half-way through an edit while a button is held.
  if (session_.Page().isDrag) {
    timer_.start(kRetryMs);
    return;
  }
  if (!session_.IsModified()) {
    Remove();
    return;
  }
  QString error;
  if (!WriteNow(&error)) emit failed(error);
}

bool TRecovery::WriteNow(QString* error) {
  timer_.stop();
  if (!lock_) {
    if (!QDir().mkpath(Folder())) {
      if (error) *error = QStringLiteral("Cannot make the folder \"%1\".").arg(Folder());
      return false;
    }
    auto lock = std::make_unique<QLockFile>(lockPathOf(CopyPath()));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
      if (error) *error = QStringLiteral("Cannot lock the recovery copy \"%1\".").arg(CopyPath());
      return false;
    }
    lock_ = std::move(lock);
  }
  const Key k = key();
  // The note first: a copy never stands without the name of its document.
  FileResult r = SaveFileBytes(NotePath(), noteBytes(session_));
  if (r)
    r = XMLSave(session_.CS(), session_.ObjectSize().ObjectSize, CopyPath(),
                session_.SettingsRecord().MaximizeWithSymmetry);
  if (!r) {
    if (error) *error = QStringLiteral("The recovery copy was not written: ") + r.reason();
    return false;
  }
  hasCopy_ = true;
  copied_ = k;
  return true;
}

void TRecovery::Remove() {
  timer_.stop();
  if (hasCopy_) {
    QFile::remove(CopyPath());
    QFile::remove(NotePath());
    hasCopy_ = false;
  }
  lock_.reset();  // unlocking removes the lock file
  copied_ = Key{};
}

std::vector<TRecoveryCopy> TRecovery::Orphans() {
  std::vector<TRecoveryCopy> out;
  const QDir dir(Folder());
  const QFileInfoList found = dir.entryInfoList(
      {QString::fromLatin1(kPrefix) + QStringLiteral("*.xml")}, QDir::Files, QDir::Time);
  for (const QFileInfo& info : found) {
    const QString copy = info.absoluteFilePath();
    auto lock = std::make_shared<QLockFile>(lockPathOf(copy));
    // Only the process's end makes a lock stale, never its age: a window may run for days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) continue;  // its window is still running
    TRecoveryCopy c;
    c.copy = copy;
    c.note = notePathOf(copy);
    c.lock = std::move(lock);
    out.push_back(std::move(c));
  }
  return out;
}

bool TRecovery::Check(TRecoveryCopy& c, QString* reason) {
  QFile note(c.note);
  if (note.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : note.readAll().split('\n')) {
      const qsizetype eq = line.indexOf('=');
      if (eq < 0) continue;
      const QByteArray name = line.left(eq);
      const QString value = QString::fromUtf8(line.mid(eq + 1));
      if (name == "document") c.documentPath = value;
      if (name == "type") c.documentType = value.toInt();
      if (name == "origin") c.origin = value;
    }
  }
  // A note that is missing or names no document leaves the shape untitled.
  auto shape = NewTCS();
  QString error;
  if (!LoadShapeFile(*shape, c.copy, kDefaultType, &error)) {
    if (reason) *reason = error;
    return false;
  }
  return true;
}

void TRecovery::Delete(TRecoveryCopy& c) {
  QFile::remove(c.copy);
  QFile::remove(c.note);
  if (c.lock) c.lock->unlock();
  c.lock.reset();
}

}  // namespace turnel
