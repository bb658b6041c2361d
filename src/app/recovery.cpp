#include "app/recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QLockFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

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

// Opens path for reading without blocking (the open of a FIFO waits for a writer for ever)
// and without following a link, and checks once it is open that it is a regular file of
// at most maxBytes; then reads it into *bytes when asked. False with *why otherwise.
bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* why) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *why = QStringLiteral("cannot open \"%1\": %2")
               .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) {
    *why = QStringLiteral("\"%1\" is not a regular file").arg(path);
  } else if (st.st_size > maxBytes) {
    ok = false;
    *why = QStringLiteral("\"%1\" is too large (%2 bytes, at most %3)")
               .arg(path)
               .arg(qint64(st.st_size))
               .arg(maxBytes);
  } else if (bytes) {
    bytes->resize(qsizetype(st.st_size));
    qsizetype got = 0;
    while (got < bytes->size()) {
      const ssize_t r = ::read(fd, bytes->data() + got, std::size_t(bytes->size() - got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;  // an error or a file that shrank: what was read
      got += r;
    }
    bytes->resize(got);
  }
  ::close(fd);
  return ok;
}

// Why the lock file beside a copy is none this program writes, "" when it is one or is
// absent. QLockFile opens and reads a lock it finds: a FIFO would block it, a link to a
// device or a huge file would never end.
QString LockJunk(const QString& lock) {
  const QFileInfo info(lock);
  if (info.isSymLink()) return QStringLiteral("its lock file \"%1\" is a link").arg(lock);
  if (!info.exists()) return {};
  if (!info.isFile()) return QStringLiteral("its lock file \"%1\" is not a regular file").arg(lock);
  if (info.size() > TRecovery::kMaxLockBytes)
    return QStringLiteral("its lock file \"%1\" is too large (%2 bytes)").arg(lock).arg(info.size());
  return {};
}

// At most `most` characters: the middle gives way to an ellipsis.
QString Elided(const QString& s, int most) {
  if (s.size() <= most) return s;
  const int head = (most - 1) / 2;
  return s.left(head) + QChar(0x2026) + s.right(most - 1 - head);
}

// The copies in the folder, newest first: every entry of the name, FIFOs and links to
// devices included (such a copy is junk to show and to discard, never to open).
QFileInfoList CopiesInFolder() {
  return QDir(TRecovery::Folder())
      .entryInfoList({QString::fromLatin1(kPrefix) + QStringLiteral("*.xml")},
                     QDir::Files | QDir::System | QDir::Hidden, QDir::Time);
}

// The copy of info when its window is gone (its lock is free, or junk), locked unless
// lock is false and there is no lock file at all (a window takes its lock before it
// writes a copy, so that one has none); false while its window runs.
bool OrphanOf(const QFileInfo& info, TRecoveryCopy& c, bool lock = true) {
  c.copy = info.absoluteFilePath();
  c.note = notePathOf(c.copy);
  c.junk = LockJunk(lockPathOf(c.copy));
  if (!c.junk.isEmpty()) return true;
  if (!lock && !QFileInfo::exists(lockPathOf(c.copy))) return true;
  auto held = std::make_shared<QLockFile>(lockPathOf(c.copy));
  // Only the process's end makes a lock stale, never its age: a window may run for days.
  held->setStaleLockTime(0);
  if (!held->tryLock(0)) return false;  // its window is still running
  c.lock = std::move(held);
  return true;
}

QByteArray noteBytes(const TSession& s) {
  QByteArray out;
  out += "document=" + s.DocumentPath().toUtf8() + '\n';
  out += "type=" + QByteArray::number(s.DocumentType()) + '\n';
  out += "origin=" + s.DocumentOrigin().toUtf8() + '\n';
  return out;
}

}  // namespace

QString TRecoveryCopy::Title() const {
  constexpr int kMost = TRecovery::kMaxTitleChars;
  if (!documentPath.isEmpty()) return Elided(ExtractFileName(documentPath), kMost);
  if (!origin.isEmpty())
    return Elided(QStringLiteral("%1 (from %2)")
                      .arg(QString::fromLatin1(kUntitledName), ExtractFileName(origin)),
                  kMost);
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

std::vector<TRecoveryCopy> TRecovery::Orphans(int most, int* more) {
  std::vector<TRecoveryCopy> out;
  if (more) *more = 0;
  for (const QFileInfo& info : CopiesInFolder()) {
    if (int(out.size()) >= most && !more) break;
    TRecoveryCopy c;
    // Those beyond the first are only counted.
    if (!OrphanOf(info, c, int(out.size()) < most)) continue;
    if (int(out.size()) < most)
      out.push_back(std::move(c));
    else
      ++*more;  // its lock goes with c
  }
  return out;
}

bool TRecovery::Check(TRecoveryCopy& c, QString* reason) {
  QString why;
  const auto fail = [&] {
    if (reason) *reason = why;
    return false;
  };
  if (!c.junk.isEmpty()) {
    why = c.junk;
    return fail();
  }
  // A note that is missing, no small regular file, or names no document leaves the shape
  // untitled.
  QByteArray note;
  if (ReadRegularFile(c.note, kMaxNoteBytes, &note, &why)) {
    for (const QByteArray& line : note.split('\n')) {
      const qsizetype eq = line.indexOf('=');
      if (eq < 0) continue;
      const QByteArray name = line.left(eq);
      const QString value = QString::fromUtf8(line.mid(eq + 1)).left(kMaxNoteValueChars);
      if (name == "document") c.documentPath = value;
      if (name == "type") c.documentType = value.toInt();
      if (name == "origin") c.origin = value;
    }
  }
  // The copy's type and size, checked once open, before the shape reader opens it.
  if (!ReadRegularFile(c.copy, kXMLMaxBytes, nullptr, &why)) return fail();
  auto shape = NewTCS();
  if (!LoadShapeFile(*shape, c.copy, kDefaultType, &why)) return fail();
  return true;
}

void TRecovery::Delete(TRecoveryCopy& c) {
  QFile::remove(c.copy);
  QFile::remove(c.note);
  if (c.lock) c.lock->unlock();
  // A lock file that is no lock: removing it opens nothing.
  if (!c.junk.isEmpty()) QFile::remove(lockPathOf(c.copy));
  c.lock.reset();
}

int TRecovery::DeleteOrphans() {
  int deleted = 0;
  for (const QFileInfo& info : CopiesInFolder()) {
    TRecoveryCopy c;
    if (!OrphanOf(info, c, false)) continue;
    Delete(c);
    ++deleted;
  }
  return deleted;
}

}  // namespace turnel
