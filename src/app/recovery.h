// Crash recovery. While the shape has unsaved changes, the window keeps a recovery copy of
// it: an XML shape document with the object size, beside a small note naming the document
// it belongs to, in the per-user application data folder. The copy is written at most once
// per interval after an edit and never during a drag; a save that leaves nothing unsaved,
// and a clean end, remove it. Each window holds a lock file beside its copy, so that a copy
// whose window is still running is never offered to another one, and two windows keep
// separate copies.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QLockFile;

namespace turnel {

class TSession;

// A copy left by a window that is gone.
struct TRecoveryCopy {
  QString copy;  // the XML shape document
  QString note;  // what it belongs to
  // The document file and its save type, or the file an untitled shape came from.
  QString documentPath;
  int documentType = -1;
  QString origin;
  // What the window's title called the document, at most kMaxTitleChars long.
  QString Title() const;
  // Held while this window deals with the copy; null when the lock file is no lock this
  // program writes (not a small regular file): the copy is then left junk.
  std::shared_ptr<QLockFile> lock;
  QString junk;  // why the copy is junk, "" when it is not
};

class TRecovery : public QObject {
  Q_OBJECT

 public:
  // How long after an edit the copy is written.
  static constexpr int kIntervalMs = 30000;
  // How soon a copy that fell due during a drag is tried again.
  static constexpr int kRetryMs = 500;
  // Whatever the folder holds, the start looks at no more than this: the copies offered
  // at once, the bytes of a note and of a lock file read, the characters a value of a
  // note keeps and a title shows.
  static constexpr int kMaxOffered = 10;
  static constexpr qint64 kMaxNoteBytes = 4096;
  static constexpr qint64 kMaxLockBytes = 1024;
  static constexpr int kMaxNoteValueChars = 1024;
  static constexpr int kMaxTitleChars = 80;

  // The folder of the copies: the application data folder + "/recovery".
  static QString Folder();

  TRecovery(TSession& session, int intervalMs, QObject* parent = nullptr);
  // A clean end: the copy goes.
  ~TRecovery() override;

  // After every change the window showed: schedules a copy when the shape differs from the
  // last copy; removes the copy when nothing is unsaved any more.
  void Changed();
  // Writes the copy now. False with *error when it could not be written.
  bool WriteNow(QString* error = nullptr);
  // Removes this window's copy.
  void Remove();
  bool HasCopy() const { return hasCopy_; }
  // The copy holds the shape as it is now.
  bool UpToDate() const { return hasCopy_ && key() == copied_; }
  bool Scheduled() const { return timer_.isActive(); }
  QString CopyPath() const;
  QString NotePath() const;

  // Copies whose windows are gone (their lock is free, or is junk), newest first: the
  // first `most`, each locked by the caller until it is dropped; *more counts the others
  // (looked at one lock at a time, none kept).
  static std::vector<TRecoveryCopy> Orphans(int most = kMaxOffered, int* more = nullptr);
  // Reads the note and checks that the copy is a readable shape document. False with
  // *reason otherwise. Only regular files are read (opened without blocking, and their
  // type checked once open), the note at most kMaxNoteBytes.
  static bool Check(TRecoveryCopy& c, QString* reason);
  // Deletes the copy, its note and its lock.
  static void Delete(TRecoveryCopy& c);
  // Deletes every copy whose window is gone, one at a time; how many.
  static int DeleteOrphans();

 signals:
  // A copy could not be written.
  void failed(const QString& message);

 private:
  struct Key {
    std::uint64_t serial = 0;
    std::array<double, 3> size{};
    bool warp = false;
    // A warp waiting for "Update" changes the shape but not the undo ring: its positions.
    std::size_t warpShape = 0;
    bool operator==(const Key&) const = default;
  };
  Key key() const;
  void due();

  TSession& session_;
  QString base_;  // folder + "/shape-<process>-<n>"
  int intervalMs_;
  QTimer timer_;
  std::unique_ptr<QLockFile> lock_;
  bool hasCopy_ = false;
  Key copied_;
};

}  // namespace turnel
