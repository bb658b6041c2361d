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
  // What the window's title called the document.
  QString Title() const;
  // Held while this window deals with the copy.
  std::shared_ptr<QLockFile> lock;
};

class TRecovery : public QObject {
  Q_OBJECT

 public:
  // How long after an edit the copy is written.
  static constexpr int kIntervalMs = 30000;
  // How soon a copy that fell due during a drag is tried again.
  static constexpr int kRetryMs = 500;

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

  // Copies whose windows are gone (their lock is free), newest first; each comes locked
  // by the caller until it is dropped.
  static std::vector<TRecoveryCopy> Orphans();
  // Reads the note and checks that the copy is a readable shape document. False with
  // *reason otherwise.
  static bool Check(TRecoveryCopy& c, QString* reason);
  // Deletes the copy, its note and its lock.
  static void Delete(TRecoveryCopy& c);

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
