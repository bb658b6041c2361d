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
    QString text;  // a message's text, a file dialog's title
    QString startPath;
    int filterIndex = 0;
    QString filter;  // a file dialog's
  };
  std::vector<Call> calls;
  std::deque<QString> files;                        // "" cancels
  int saveFilter = -1;                              // -1 keeps the preselected entry
  std::deque<QMessageBox::StandardButton> answers;  // empty: Ok or Yes
  bool colladaOk = true;

  QString OpenFileName(QWidget*, const QString&, const QString& start, const QString&) override {
    calls.push_back({"open", {}, start, 0, {}});
    return next();
  }
  QString SaveFileName(QWidget*, const QString& title, const QString& start,
                       const QString& filter, int* index, bool) override {
    calls.push_back({"save", title, start, *index, filter});
    if (saveFilter > 0) *index = saveFilter;
    return next();
  }
  QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon, const QString&,
                                      const QString& text,
                                      QMessageBox::StandardButtons buttons) override {
    calls.push_back({"message", text, {}, 0, {}});
    if (!answers.empty()) {
      const auto a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
  }
  bool RunCollada(TColladaDlg&, Settings&) override {
    calls.push_back({"collada", {}, {}, 0, {}});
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
  static void setOverwrite(TMainFrm& w, bool on) {
    Settings next = w.settings();
    next.FileOverWrite = on;
    w.session().SetSettings(next);
  }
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
  dialogs.answers = {QMessageBox::Save};
  EXPECT_TRUE(w->close());
  // The question alone: the document's own file is replaced without another.
  ASSERT_EQ(dialogs.calls.size(), 1u);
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
  // "Save ..." of an untitled shape offers XML too.
  EXPECT_EQ(dialogs.of("save").back().filterIndex, kSaveXml);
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

// Ctrl+S and the close question's Save write an opened document onto its own file without
// any question and under its own name, whether "File OverWrite" asks or numbers; Save ...
// onto that file asks nothing either, onto another existing file it asks.
TEST_F(DocumentWindowTest, SaveWritesTheDocumentOntoItsOwnFileWithoutAQuestion) {
  {
    auto maker = window();
    saveAs(*maker, path("vase.xml"), kSaveXml);
    saveAs(*maker, path("pot.obj"), kSaveObjQuads);
  }
  for (const bool overwrite : {true, false}) {
    SCOPED_TRACE(overwrite ? "File OverWrite on" : "File OverWrite off");
    auto w = window();
    setOverwrite(*w, overwrite);
    open(*w, path("vase.xml"));
    edit(*w);
    QByteArray before = bytes(path("vase.xml"));
    dialogs.calls.clear();
    EXPECT_TRUE(key(*w, "Ctrl+S"));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_NE(bytes(path("vase.xml")), before);
    EXPECT_FALSE(w->isWindowModified());

    // The close question's Save: nothing more is asked.
    edit(*w, TAction::AShapeCone);
    before = bytes(path("vase.xml"));
    dialogs.calls.clear();
    dialogs.answers = {QMessageBox::Save};
    EXPECT_TRUE(w->close());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Save changes to vase.xml?"));
    EXPECT_NE(bytes(path("vase.xml")), before);

    // An OBJ document: its whole set (mesh, material, texture) is its own.
    auto obj = window();
    setOverwrite(*obj, overwrite);
    open(*obj, path("pot.obj"));
    edit(*obj, overwrite ? TAction::AShapeOctagon : TAction::AShapeHexagon);
    before = bytes(path("pot.obj"));
    dialogs.calls.clear();
    EXPECT_TRUE(key(*obj, "Ctrl+S"));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_NE(bytes(path("pot.obj")), before);
    EXPECT_FALSE(obj->isWindowModified());
    EXPECT_EQ(QDir(home.path()).entryList({"vase*", "pot*"}, QDir::Files, QDir::Name),
              (QStringList{"pot.mtl", "pot.obj", "pot.png", "vase.xml"}));
  }

  // Save ... onto the document itself asks nothing; onto another file that exists it asks.
  auto w = window();
  setOverwrite(*w, true);
  open(*w, path("vase.xml"));
  edit(*w);
  dialogs.calls.clear();
  saveAs(*w, path("vase.xml"), kSaveXml);
  EXPECT_TRUE(dialogs.of("message").empty());
  EXPECT_FALSE(w->isWindowModified());
  edit(*w, TAction::AShapeHexagon);
  dialogs.answers = {QMessageBox::No};
  saveAs(*w, path("pot.obj"), kSaveObjQuads);
  ASSERT_EQ(dialogs.of("message").size(), 1u);
  EXPECT_TRUE(dialogs.of("message")[0].text.contains(QStringLiteral("Do you want to replace")))
      << dialogs.of("message")[0].text.toStdString();
  EXPECT_TRUE(w->isWindowModified());
}

// Save ... offers the document's own name and type; an untitled shape is offered as
// "untitled" with XML, never under an earlier document's name.
TEST_F(DocumentWindowTest, SaveOffersTheDocumentOrUntitled) {
  auto w = window();
  saveAs(*w, path("pot.obj"), kSaveObjTriangles);
  dialogs.files = {QString()};
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  EXPECT_EQ(dialogs.of("save").back().startPath, path("pot"));
  EXPECT_EQ(dialogs.of("save").back().filterIndex, kSaveObjTriangles);

  // What New makes (this seam shows no New dialog).
  w->session().NewShape(SCTYPE_SPHERE, 32, 32);
  settle(*w);
  dialogs.files = {QString()};
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  EXPECT_EQ(dialogs.of("save").back().startPath, path("untitled"));
  EXPECT_EQ(dialogs.of("save").back().filterIndex, kSaveXml);
}

// File > Export ... writes a Collada or glTF set, remembers its folder and type, and leaves
// the document, its title and its unsaved mark alone.
TEST_F(DocumentWindowTest, ExportWritesASetAndLeavesTheDocumentAlone) {
  {
    auto maker = window();
    saveAs(*maker, path("vase.xml"), kSaveXml);
  }
  ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("exports")));
  auto w = window();
  open(*w, path("vase.xml"));
  edit(*w);
  const QByteArray document = bytes(path("vase.xml"));
  const QString title = w->windowTitle();
  w->updateActions();
  ASSERT_TRUE(w->action(TAction::AFileExport)->isEnabled());

  dialogs.calls.clear();
  dialogs.files = {home.filePath(QStringLiteral("exports/vase"))};
  EXPECT_TRUE(key(*w, "Ctrl+Alt+E"));
  ASSERT_EQ(dialogs.of("save").size(), 1u);
  const auto first = dialogs.of("save")[0];
  EXPECT_EQ(first.text, QStringLiteral("Export"));
  EXPECT_EQ(first.filter, QStringLiteral("Collada set|*.dae|glTF set|*.glb"));
  EXPECT_EQ(first.filterIndex, 1);
  EXPECT_EQ(first.startPath, path("vase"));  // beside the document the first time
  EXPECT_EQ(dialogs.of("collada").size(), 1u);
  EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("exports/vase-high.dae"))));
  EXPECT_EQ(bytes(path("vase.xml")), document);
  EXPECT_EQ(w->windowTitle(), title);
  EXPECT_TRUE(w->isWindowModified());
  w->updateActions();
  EXPECT_EQ(w->action(TAction::AFileSaveLast)->text(), QStringLiteral("Save \"vase.xml\""));
  EXPECT_EQ(w->action(TAction::AFileExportAgain)->text(),
            QStringLiteral("Export Again \"vase.dae\""));

  // The glTF set, chosen in the dialog, which now starts in the export folder.
  dialogs.calls.clear();
  dialogs.files = {home.filePath(QStringLiteral("exports/vase"))};
  dialogs.saveFilter = 2;
  w->action(TAction::AFileExport)->trigger();
  settle(*w);
  dialogs.saveFilter = -1;
  ASSERT_EQ(dialogs.of("save").size(), 1u);
  EXPECT_EQ(dialogs.of("save")[0].startPath, home.filePath(QStringLiteral("exports/vase")));
  EXPECT_EQ(dialogs.of("save")[0].filterIndex, 1);
  EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("exports/vase.glb"))));
  EXPECT_EQ(bytes(path("vase.xml")), document);
  EXPECT_EQ(w->windowTitle(), title);
  EXPECT_TRUE(w->isWindowModified());

  // Remembered in Setup.ini: the next window offers the folder and the glTF set.
  w->action(TAction::AFileSaveLast)->trigger();
  settle(*w);
  w.reset();
  auto next = window();
  open(*next, path("vase.xml"));
  dialogs.calls.clear();
  dialogs.files = {QString()};
  next->action(TAction::AFileExport)->trigger();
  settle(*next);
  ASSERT_EQ(dialogs.of("save").size(), 1u);
  EXPECT_EQ(dialogs.of("save")[0].startPath, home.filePath(QStringLiteral("exports/vase")));
  EXPECT_EQ(dialogs.of("save")[0].filterIndex, 2);
}

// Ctrl+Shift+Z redoes as Ctrl+Y does.
TEST_F(DocumentWindowTest, CtrlShiftZRedoes) {
  auto w = window();
  auto points = [&w] {
    const TCS& cs = w->session().CS();
    std::vector<TDbl3D> out;
    for (int i = 0; i < cs.CPMaxI; ++i)
      for (int j = 0; j < cs.CPMaxJ; ++j) out.push_back(cs.CP[i][j]);
    return out;
  };
  const std::vector<TDbl3D> start = points();
  edit(*w, TAction::AShapeCone);
  const std::vector<TDbl3D> edited = points();
  ASSERT_NE(edited, start);
  for (const char* redo : {"Ctrl+Shift+Z", "Ctrl+Y"}) {
    SCOPED_TRACE(redo);
    EXPECT_TRUE(key(*w, "Ctrl+Z"));
    EXPECT_EQ(points(), start);
    EXPECT_TRUE(key(*w, redo));
    EXPECT_EQ(points(), edited);
  }
}

}  // namespace turnel
