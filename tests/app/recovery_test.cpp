// Crash recovery end to end: a real window process killed with SIGKILL after an edit
// leaves a recovery copy; the next start offers it with the document's name, and Recover
// gives back the edited shape byte for byte, unsaved, under that name. A clean exit and a
// save leave none, two windows keep separate copies, no copy is written during a drag, a
// copy that cannot be read is reported and kept, and leftovers made to stall the start
// (FIFOs, links to devices, huge notes, thousands of copies) are offered in one question
// without being read.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <deque>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

#include "app/dialog_seam.h"
#include "app/main_window.h"
#include "app/preview_panel.h"
#include "app/recovery.h"
#include "files/xml_document.h"
#include "model/cs_type.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "window_harness.h"

namespace turnel {
namespace {

const char* const kChildDir = "TURNEL_RECOVERY_CHILD";

class Dialogs : public TDialogSeam {
 public:
  QStringList messages;
  QStringList recoveryQuestions;
  std::deque<QString> files;
  int saveFilter = -1;
  std::deque<QMessageBox::StandardButton> answers;
  RecoveryAnswer recovery = RecoveryAnswer::Recover;

  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, int* index,
                       bool) override {
    if (saveFilter > 0) *index = saveFilter;
    if (files.empty()) return QString();
    QString f = files.front();
    files.pop_front();
    return f;
  }
  QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon, const QString&,
                                      const QString& text,
                                      QMessageBox::StandardButtons buttons) override {
    messages << text;
    if (!answers.empty()) {
      const auto a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
  }
  RecoveryAnswer AskRecovery(QWidget*, const QString&, const QString& text) override {
    recoveryQuestions << text;
    return recovery;
  }
};

QByteArray bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList copies() {
  return QDir(TRecovery::Folder()).entryList({"*.xml"}, QDir::Files, QDir::Name);
}

void settle(TMainFrm& w) { test::Settle(w); }

// Runs the event loop until `done` or about ten seconds passed.
template <class Done>
bool waitFor(Done done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > 10000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

std::unique_ptr<TMainFrm> window(Dialogs& dialogs, int intervalMs = 50) {
  TMainFrmOptions o;
  o.dialogs = &dialogs;
  o.recovery = true;
  o.recoveryIntervalMs = intervalMs;
  auto w = std::make_unique<TMainFrm>(o);
  w->show();
  settle(*w);
  return w;
}

void edit(TMainFrm& w, TAction a = TAction::AShapeOctagon) {
  w.action(TAction::AEditSelectAll)->trigger();
  w.action(a)->trigger();
  settle(w);
}

class RecoveryTest : public test::WindowTest {
 protected:
  QString path(const char* name) const { return home.filePath(QString::fromLatin1(name)); }

  Dialogs dialogs;
};

}  // namespace

// The window process the test below kills: saves vase.xml, edits it, waits for the
// recovery copy, writes what it shows to edited.xml, says so and waits to be killed.
TEST(RecoveryChild, EditsAndWaitsToBeKilled) {
  const QString dir = qEnvironmentVariable(kChildDir);
  if (dir.isEmpty()) GTEST_SKIP() << "run by RecoveryTest.AKilledWindowIsRecoveredByteForByte";
  Dialogs dialogs;
  auto w = window(dialogs);
  dialogs.files = {dir + "/vase.xml"};
  dialogs.saveFilter = kSaveXml;
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  ASSERT_TRUE(QFileInfo::exists(dir + "/vase.xml"));
  edit(*w);
  w->previewPanel()->spinBox(0)->setValue(2.5);  // the object size is part of the copy
  settle(*w);
  ASSERT_EQ(w->session().ObjectSize().ObjectSize[0], 2.5);
  ASSERT_TRUE(waitFor([&] { return w->recovery()->UpToDate(); }));
  ASSERT_EQ(w->session().ExportFile(dir + "/edited.xml", false), SaveStatus::Saved);
  QFile ready(dir + "/ready");
  ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
  ready.close();
  for (;;) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
}

TEST_F(RecoveryTest, AKilledWindowIsRecoveredByteForByte) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildDir, home.path());
  env.insert("XDG_DATA_HOME", home.path());
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=RecoveryChild.EditsAndWaitsToBeKilled"});
  ASSERT_TRUE(child.waitForStarted());
  QElapsedTimer t;
  t.start();
  while (!QFileInfo::exists(path("ready")) && child.state() == QProcess::Running &&
         t.elapsed() < 60000)
    QThread::msleep(20);
  ASSERT_TRUE(QFileInfo::exists(path("ready"))) << child.readAllStandardOutput().toStdString();
  ::kill(pid_t(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished());
  ASSERT_EQ(copies().size(), 1u);
  const QByteArray saved = bytes(path("vase.xml"));

  auto w = window(dialogs);
  w->offerRecovery();
  settle(*w);
  ASSERT_EQ(dialogs.recoveryQuestions.size(), 1);
  EXPECT_EQ(dialogs.recoveryQuestions[0],
            QStringLiteral("TURNEL4 was not closed properly. Recover the shape you were "
                           "editing?\r\n\r\nvase.xml"));
  // Unsaved, under the document's name; the document itself untouched.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("vase.xml[*] \u2014 TURNEL4"));
  EXPECT_TRUE(w->isWindowModified());
  EXPECT_EQ(w->session().DocumentPath(), path("vase.xml"));
  EXPECT_EQ(bytes(path("vase.xml")), saved);
  ASSERT_EQ(w->session().ExportFile(path("recovered.xml"), false), SaveStatus::Saved);
  EXPECT_EQ(bytes(path("recovered.xml")), bytes(path("edited.xml")));
  // This window's copy took over from the old one.
  ASSERT_EQ(copies().size(), 1u);
  EXPECT_EQ(QDir(TRecovery::Folder()).filePath(copies()[0]), w->recovery()->CopyPath());

  // "Save Last" writes vase.xml and the copy goes; a clean exit leaves nothing behind.
  w->action(TAction::AFileSaveLast)->trigger();
  settle(*w);
  EXPECT_FALSE(w->isWindowModified());
  EXPECT_EQ(bytes(path("vase.xml")), bytes(path("edited.xml")));
  EXPECT_TRUE(copies().isEmpty());
  edit(*w, TAction::AShapeCone);
  ASSERT_TRUE(waitFor([&] { return !copies().isEmpty(); }));
  dialogs.answers = {QMessageBox::Discard};
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(QDir(TRecovery::Folder()).entryList(QDir::Files).isEmpty());
}

// Two windows at once keep a copy each, and neither is offered while they run; a copy is
// not written while a button is held in the edit view; Discard deletes a copy.
TEST_F(RecoveryTest, TwoWindowsKeepSeparateCopiesAndDiscardDeletes) {
  auto a = window(dialogs);
  auto b = window(dialogs);
  edit(*a);
  edit(*b, TAction::AShapeCone);
  ASSERT_TRUE(waitFor([&] { return a->recovery()->HasCopy() && b->recovery()->HasCopy(); }));
  EXPECT_NE(a->recovery()->CopyPath(), b->recovery()->CopyPath());
  EXPECT_EQ(copies().size(), 2u);

  // While a drag is under way the copy waits for the release.
  b->session().Page().isDrag = true;
  edit(*b, TAction::AShapePrism);
  const QByteArray during = bytes(b->recovery()->CopyPath());
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(bytes(b->recovery()->CopyPath()), during);
  b->session().Page().isDrag = false;
  ASSERT_TRUE(waitFor([&] { return bytes(b->recovery()->CopyPath()) != during; }));

  // a ends without a clean exit: its copy stays for the next start, where Discard deletes
  // it; b's copy is not offered while b runs.
  const QString left = a->recovery()->CopyPath();
  QFile::copy(left, left + ".keep");
  a.reset();  // removes it (a clean end); put it back as a crash would have left it
  ASSERT_TRUE(QFile::rename(left + ".keep", left));
  dialogs.recovery = TDialogSeam::RecoveryAnswer::Discard;
  auto next = window(dialogs);
  next->offerRecovery();
  ASSERT_EQ(dialogs.recoveryQuestions.size(), 1);
  EXPECT_TRUE(dialogs.recoveryQuestions[0].endsWith(QStringLiteral("\r\n\r\nUntitled")));
  EXPECT_FALSE(QFileInfo::exists(left));
  EXPECT_FALSE(next->isWindowModified());
  EXPECT_TRUE(QFileInfo::exists(b->recovery()->CopyPath()));
}

// A copy that cannot be read is reported with its name and kept; nothing is asked.
TEST_F(RecoveryTest, AnUnreadableCopyIsReportedAndKept) {
  ASSERT_TRUE(QDir().mkpath(TRecovery::Folder()));
  const QString broken = QDir(TRecovery::Folder()).filePath("shape-999999-1.xml");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<?xml version=\"1.0\"?><document><vertex>");
  f.close();
  auto w = window(dialogs);
  w->offerRecovery();
  EXPECT_TRUE(dialogs.recoveryQuestions.isEmpty());
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains(broken)) << dialogs.messages[0].toStdString();
  EXPECT_TRUE(QFileInfo::exists(broken));
  EXPECT_FALSE(w->isWindowModified());
  // Reported again at the next start: it is never dropped silently.
  w.reset();
  auto again = window(dialogs);
  again->offerRecovery();
  EXPECT_EQ(dialogs.messages.size(), 2);
  EXPECT_TRUE(QFileInfo::exists(broken));
}

// Copies whose notes and locks are made to stall the start: FIFOs (an open waits for ever),
// links to /dev/zero (never ends), a sparse 3 GB note and one of a single 50 MB line. None
// is read; all of them are listed in one question, with short titles, and Discard All
// deletes them.
TEST_F(RecoveryTest, HostileLeftoversAreListedOnceWithoutBeingRead) {
  const QDir folder(TRecovery::Folder());
  ASSERT_TRUE(folder.mkpath("."));
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_TORUS, 9, 9, {});
  const auto copy = [&](int n) {
    const QString path = folder.filePath(QStringLiteral("shape-99999%1-1.xml").arg(n));
    EXPECT_TRUE(XMLSave(*cs, {1, 1, 1}, path, false).ok());
    return path;
  };
  const auto fifo = [](const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  };
  const auto swap = [](const QString& path, const char* ext) {
    return path.left(path.size() - 4) + QLatin1String(ext);
  };
  fifo(swap(copy(1), ".txt"));
  ASSERT_TRUE(QFile::link("/dev/zero", swap(copy(2), ".txt")));
  {
    QFile sparse(swap(copy(3), ".txt"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(qint64(3) << 30));
  }
  {
    QFile line(swap(copy(4), ".txt"));
    ASSERT_TRUE(line.open(QIODevice::WriteOnly));
    line.write("document=/");
    line.write(QByteArray(50 << 20, 'a'));
  }
  {
    QFile longName(swap(copy(5), ".txt"));
    ASSERT_TRUE(longName.open(QIODevice::WriteOnly));
    longName.write("document=/" + QByteArray(3000, 'b') + ".xml\ntype=0\n");
  }
  fifo(swap(copy(6), ".lock"));
  ASSERT_TRUE(QFile::link("/dev/zero", swap(copy(7), ".lock")));
  fifo(folder.filePath("shape-999998-1.xml"));

  dialogs.recovery = TDialogSeam::RecoveryAnswer::Discard;
  auto w = window(dialogs);
  w->offerRecovery();
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
  ASSERT_EQ(dialogs.recoveryQuestions.size(), 1);
  const QString& q = dialogs.recoveryQuestions[0];
  EXPECT_LT(q.size(), 3000);
  // Five copies can be read, titled from their notes (untitled where the note was not
  // read); the two with junk locks and the FIFO are listed with the reason.
  EXPECT_EQ(q.count(QStringLiteral("\r\nUntitled")), 4) << q.toStdString();
  EXPECT_TRUE(q.contains(QStringLiteral("\r\nbbbb"))) << q.toStdString();
  EXPECT_TRUE(q.contains(QStringLiteral("is not a regular file"))) << q.toStdString();
  EXPECT_TRUE(q.contains(QStringLiteral("is a link"))) << q.toStdString();
  EXPECT_TRUE(q.contains(QLatin1String(TMainFrm::kRecoveryChoice)));
  EXPECT_TRUE(folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty())
      << folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
             .join(' ')
             .toStdString();
  EXPECT_FALSE(w->isWindowModified());
}

// 10,000 junk copies: the start reads a few, holds no lock of the others, asks once, and
// Discard deletes them all.
TEST_F(RecoveryTest, ThousandsOfJunkCopiesMakeOneNotice) {
  const QDir folder(TRecovery::Folder());
  ASSERT_TRUE(folder.mkpath("."));
  for (int k = 0; k < 10000; ++k) {
    QFile f(folder.filePath(QStringLiteral("shape-1-%1.xml").arg(k)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("junk");
  }
  dialogs.answers.push_back(QMessageBox::Discard);
  auto w = window(dialogs);
  w->offerRecovery();
  EXPECT_TRUE(dialogs.recoveryQuestions.isEmpty());
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.messages[0].count(QStringLiteral("cannot be read")), TRecovery::kMaxOffered);
  EXPECT_TRUE(dialogs.messages[0].contains(
      QStringLiteral("... and %1 more recovery copies.").arg(10000 - TRecovery::kMaxOffered)));
  EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());
}

}  // namespace turnel
