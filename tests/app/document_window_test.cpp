// The window's file commands around the document: "Save Last" and the unsaved-changes
// question write the file the title names, never the last export; Export Again repeats an
// export without a dialog; a declined question changes no remembered name; Ctrl+S without
// a document asks for a name; File > Open Recent. Every dialog goes through a scripted seam.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>

#include <deque>
#include <vector>

#include "app/dialog_seam.h"
#include "app/main_window.h"
#include "app/recent_files.h"
#include "image/tga.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "window_harness.h"

namespace turnel {
namespace {

// Answers every dialog from a script and records what was asked.
class Dialogs : public TDialogSeam {
 public:
  struct Call {
    QString kind;  // "open", "save", "message", "collada"
    QString text;
    QString startPath;
    int filterIndex = 0;
  };
  std::vector<Call> calls;
  std::deque<QString> files;                        // "" cancels
  int saveFilter = -1;                              // -1 keeps the preselected entry
  std::deque<QMessageBox::StandardButton> answers;  // empty: Ok or Yes
  bool colladaOk = true;

  QString OpenFileName(QWidget*, const QString&, const QString& start, const QString&) override {
    calls.push_back({"open", {}, start, 0});
    return next();
  }
  QString SaveFileName(QWidget*, const QString&, const QString& start, const QString&, int* index,
                       bool) override {
    calls.push_back({"save", {}, start, *index});
    if (saveFilter > 0) *index = saveFilter;
    return next();
  }
  QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon, const QString&,
                                      const QString& text,
                                      QMessageBox::StandardButtons buttons) override {
    calls.push_back({"message", text, {}, 0});
    if (!answers.empty()) {
      const auto a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
  }
  bool RunCollada(TColladaDlg&, Settings&) override {
    calls.push_back({"collada", {}, {}, 0});
    return colladaOk;
  }
  std::vector<Call> of(const char* kind) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.kind == QLatin1String(kind)) out.push_back(c);
    return out;
  }

 private:
  QString next() {
    if (files.empty()) return QString();
    QString f = files.front();
    files.pop_front();
    return f;
  }
};

QByteArray bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DocumentWindowTest : public test::WindowTest {
 protected:
  std::unique_ptr<TMainFrm> window() {
    TMainFrmOptions o;
    o.dialogs = &dialogs;
    return test::ShowWindow(o);
  }
  static void settle(TMainFrm& w) { test::Settle(w); }
  static void edit(TMainFrm& w, TAction a = TAction::AShapeOctagon) {
    w.action(TAction::AEditSelectAll)->trigger();
    w.action(a)->trigger();
    settle(w);
    ASSERT_TRUE(w.isWindowModified());
  }
  // A key press through the shortcut map, as a keyboard would deliver it.
  static bool key(TMainFrm& w, const char* keys) {
    const bool taken = test::PressShortcut(w, QKeySequence(QString::fromLatin1(keys)));
    settle(w);
    return taken;
  }
  // "Save ..." with the given type and name.
  void saveAs(TMainFrm& w, const QString& name, int type) {
    dialogs.files = {name};
    dialogs.saveFilter = type;
    w.action(TAction::AFileSave)->trigger();
    settle(w);
    dialogs.saveFilter = -1;
  }
  void open(TMainFrm& w, const QString& name) {
    dialogs.files = {name};
    w.action(TAction::AFileLoad)->trigger();
    settle(w);
  }
  QString path(const char* name) const { return home.filePath(QString::fromLatin1(name)); }
  QStringList daeSet() const {
    return QDir(home.path())
        .entryList({"vase*.dae", "vase*.png", "vase*.obj"}, QDir::Files, QDir::Name);
  }

  Dialogs dialogs;
};

}  // namespace

// Export vase.dae, open vase.xml, edit, close and answer Save: vase.xml is written, the
// Collada set is left alone and no dialog but the question shows.
TEST_F(DocumentWindowTest, CloseSavesTheDocumentNotTheLastExport) {
  {
    auto maker = window();
    saveAs(*maker, path("vase.xml"), kSaveXml);
    ASSERT_TRUE(QFileInfo::exists(path("vase.xml")));
  }
  auto w = window();
  saveAs(*w, path("vase.dae"), kSaveCollada);
  const QStringList set = daeSet();
  ASSERT_GE(set.size(), 2);
  std::vector<QByteArray> setBytes;
  for (const QString& f : set) setBytes.push_back(bytes(home.filePath(f)));
  // The export left the shape untitled and unsaved as it was.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Untitled[*] \u2014 TURNEL4"));

  open(*w, path("vase.xml"));
  edit(*w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("vase.xml[*] \u2014 TURNEL4"));
  w->updateActions();
  EXPECT_EQ(w->action(TAction::AFileSaveLast)->text(), QStringLiteral("Save \"vase.xml\""));
  EXPECT_EQ(w->action(TAction::AFileExportAgain)->text(),
            QStringLiteral("Export Again \"vase.dae\""));
  const QByteArray before = bytes(path("vase.xml"));

  dialogs.calls.clear();
  dialogs.answers = {QMessageBox::Save, QMessageBox::Yes};
  EXPECT_TRUE(w->close());
  ASSERT_FALSE(dialogs.calls.empty());
  EXPECT_EQ(dialogs.calls.front().text, QStringLiteral("Save changes to vase.xml?"));
  EXPECT_TRUE(dialogs.of("collada").empty());
  EXPECT_TRUE(dialogs.of("save").empty());
  EXPECT_NE(bytes(path("vase.xml")), before);
  EXPECT_EQ(daeSet(), set);
  for (qsizetype k = 0; k < set.size(); ++k)
    EXPECT_EQ(bytes(home.filePath(set[k])), setBytes[k]) << set[k].toStdString();
  EXPECT_FALSE(w->isVisible());
}

// Export Again: the set once more under the same names, with no dialog.
TEST_F(DocumentWindowTest, ExportAgainRewritesTheSet) {
  auto w = window();
  EXPECT_FALSE(w->action(TAction::AFileExportAgain)->isEnabled());
  saveAs(*w, path("vase.dae"), kSaveCollada);
  const QStringList set = daeSet();
  const QByteArray first = bytes(path("vase-high.dae"));
  ASSERT_FALSE(first.isEmpty());
  edit(*w, TAction::AShapeCone);
  dialogs.calls.clear();
  EXPECT_TRUE(key(*w, "Ctrl+Shift+E"));
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(daeSet(), set);
  EXPECT_NE(bytes(path("vase-high.dae")), first);
  // Still an export: the shape is as unsaved as before.
  EXPECT_TRUE(w->isWindowModified());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Untitled[*] \u2014 TURNEL4"));
}

// A declined overwrite question leaves "Save Last", "FilterIndex" and "SclpFile" alone.
TEST_F(DocumentWindowTest, ADeclinedOverwriteChangesNoRememberedName) {
  auto w = window();
  saveAs(*w, path("mine.xml"), kSaveXml);
  QFile taken(path("other.tga"));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.write("someone else's");
  taken.close();
  edit(*w);
  const QString last = w->session().LastFileName();
  const int filterIndex = w->settings().FilterIndex;
  dialogs.answers = {QMessageBox::No};
  saveAs(*w, path("other.tga"), kSaveTga);
  EXPECT_EQ(bytes(path("other.tga")), QByteArray("someone else's"));
  EXPECT_EQ(w->session().LastFileName(), last);
  EXPECT_EQ(w->settings().FilterIndex, filterIndex);
  w->updateActions();
  EXPECT_EQ(w->action(TAction::AFileSaveLast)->text(), QStringLiteral("Save \"mine.xml\""));
  // Ctrl+S writes the document, not the declined file.
  dialogs.calls.clear();
  EXPECT_TRUE(key(*w, "Ctrl+S"));
  EXPECT_TRUE(dialogs.of("save").empty());
  EXPECT_FALSE(w->isWindowModified());
  EXPECT_EQ(bytes(path("other.tga")), QByteArray("someone else's"));
}

// Ctrl+S with no document file opens the save dialog, XML preselected, starting beside the
// file the shape came from; a cancelled dialog changes nothing.
TEST_F(DocumentWindowTest, SaveWithoutADocumentAsksForAName) {
  auto w = window();
  edit(*w);
  dialogs.files = {QString()};
  EXPECT_TRUE(key(*w, "Ctrl+S"));
  ASSERT_EQ(dialogs.of("save").size(), 1u);
  EXPECT_EQ(dialogs.of("save")[0].filterIndex, kSaveXml);
  EXPECT_TRUE(w->isWindowModified());

  dialogs.files = {path("first.xml")};
  dialogs.saveFilter = kSaveXml;
  EXPECT_TRUE(key(*w, "Ctrl+Shift+S"));
  dialogs.saveFilter = -1;
  EXPECT_EQ(dialogs.of("save").back().filterIndex, 3);  // "Save ..." offers "FilterIndex"
  EXPECT_EQ(w->windowTitle(), QStringLiteral("first.xml[*] \u2014 TURNEL4"));
  EXPECT_FALSE(w->isWindowModified());

  // A sculpt map read from a PNG file is untitled; Save asks beside it, XML preselected.
  saveAs(*w, path("map.tga"), kSaveTga);
  QImage map;
  ASSERT_TRUE(ReadTGAFile(path("map.tga"), map).ok());
  ASSERT_TRUE(map.save(path("map.png")));
  open(*w, path("map.png"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Untitled (from map.png)[*] \u2014 TURNEL4"));
  w->updateActions();
  EXPECT_EQ(w->action(TAction::AFileSaveLast)->text(), QStringLiteral("Save Last"));
  dialogs.calls.clear();
  dialogs.files = {QString()};
  EXPECT_TRUE(key(*w, "Ctrl+S"));
  ASSERT_EQ(dialogs.of("save").size(), 1u);
  EXPECT_EQ(dialogs.of("save")[0].filterIndex, kSaveXml);
  EXPECT_EQ(dialogs.of("save")[0].startPath, path("map"));
}

// The unsaved-changes question with no document file opens the save dialog with XML
// preselected; choosing an export there saves no document, so the close is cancelled.
TEST_F(DocumentWindowTest, TheQuestionNeverSavesAnExport) {
  auto w = window();
  edit(*w);
  dialogs.answers = {QMessageBox::Save};
  dialogs.files = {path("out.dae")};
  dialogs.saveFilter = kSaveCollada;
  EXPECT_FALSE(w->close());
  dialogs.saveFilter = -1;
  ASSERT_EQ(dialogs.of("save").size(), 1u);
  EXPECT_EQ(dialogs.of("save")[0].filterIndex, kSaveXml);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isWindowModified());
  EXPECT_TRUE(QFileInfo::exists(path("out-high.dae")));

  dialogs.answers = {QMessageBox::Save};
  dialogs.files = {path("out.xml")};
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(QFileInfo::exists(path("out.xml")));
}

// File > Open Recent: the last ten files opened or saved, newest first, kept in Setup.ini
// in their own section; a file that is gone is taken off with a message.
TEST_F(DocumentWindowTest, OpenRecentListsTheLastTenFiles) {
  auto w = window();
  for (int k = 0; k < 12; ++k)
    saveAs(*w, home.filePath(QStringLiteral("f%1.xml").arg(k)), kSaveXml);
  saveAs(*w, path("set.dae"), kSaveCollada);  // an export the program cannot open
  open(*w, path("f3.xml"));
  QStringList expected{path("f3.xml")};
  for (int k = 11; k >= 2; --k)
    if (k != 3) expected.push_back(home.filePath(QStringLiteral("f%1.xml").arg(k)));
  EXPECT_EQ(w->recentFiles(), expected);

  // The menu shows them in that order, and a new window reads them back.
  emit w->recentMenu()->aboutToShow();
  const QList<QAction*> entries = w->recentMenu()->actions();
  ASSERT_EQ(entries.size(), 10);
  EXPECT_TRUE(entries[0]->text().endsWith(path("f3.xml")));
  IniFile ini;
  ASSERT_TRUE(ini.load(SettingsDefaultPath()));
  EXPECT_EQ(ini.value(TRecentFiles::kSection, "File1"), path("f3.xml").toStdString());

  // A missing file is reported and taken off; an existing one opens.
  QFile::remove(path("f11.xml"));
  dialogs.calls.clear();
  w->openRecent(path("f11.xml"));
  settle(*w);
  ASSERT_EQ(dialogs.of("message").size(), 1u);
  EXPECT_TRUE(dialogs.of("message")[0].text.contains(QStringLiteral("f11.xml")));
  EXPECT_FALSE(w->recentFiles().contains(path("f11.xml")));
  entries[2]->trigger();  // f10.xml
  settle(*w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("f10.xml[*] \u2014 TURNEL4"));
  EXPECT_EQ(w->recentFiles().front(), path("f10.xml"));

  auto second = window();
  EXPECT_EQ(second->recentFiles(), w->recentFiles());
}

}  // namespace turnel
