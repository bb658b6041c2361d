// The main window end to end: menus and shortcuts drive the session, a drag in the edit
// view edits the profile and one Undo takes it back, the window keeps its minimum size,
// drops and the command line open files, the status bar follows, and every dialog and
// message box is reached through the dialog seam with its own title, filter and text.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>
#include <deque>
#include <functional>
#include <vector>

#include "app/collada_dialog.h"
#include "app/collada_weight_view.h"
#include "app/dialog_seam.h"
#include "app/edit_view.h"
#include "app/main_window.h"
#include "app/new_dialog.h"
#include "app/upload_check_dialog.h"
#include "model/cs_type.h"
#include "model/object_size.h"
#include "session/shape_files.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

// Readable failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

// What QTest uses to let a key press go through the shortcut map first.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace turnel {
namespace {

// Every dialog answered from a script; every call recorded.
class ScriptedDialogs : public TDialogSeam {
 public:
  struct Call {
    QString kind;  // "open", "save", "message", "new", "setup", "collada", "about"
    QString title;
    QString text;  // message text or file filter
    QString startPath;
    int filterIndex = 0;
    bool confirmOverwrite = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = {};
  };
  static Call call(const char* kind, const QString& title = {}, const QString& text = {},
                   const QString& startPath = {}) {
    Call c;
    c.kind = QString::fromLatin1(kind);
    c.title = title;
    c.text = text;
    c.startPath = startPath;
    return c;
  }
  std::vector<Call> calls;
  std::deque<QString> fileAnswers;                         // "" cancels
  int saveFilterAnswer = -1;                               // -1 keeps the preselected entry
  std::deque<QMessageBox::StandardButton> messageAnswers;  // empty: the first button offered
  std::function<bool(TNewDlg&)> newAnswer = [](TNewDlg&) { return false; };
  std::function<void(Settings&)> setupAnswer = [](Settings&) {};
  bool colladaAnswer = false;
  bool colladaObj2Enabled = false;  // the "Save .dae and .obj File" box at the last run
  QString colladaTitle;             // the option dialog's title at the last run
  bool colladaWeighs = false;       // the dialog had the shape to weigh at the last run

  QString OpenFileName(QWidget*, const QString& title, const QString& startPath,
                       const QString& filter) override {
    calls.push_back(call("open", title, filter, startPath));
    return nextFile();
  }
  QString SaveFileName(QWidget*, const QString& title, const QString& startPath,
                       const QString& filter, int* filterIndex, bool confirm) override {
    Call c = call("save", title, filter, startPath);
    c.filterIndex = *filterIndex;
    c.confirmOverwrite = confirm;
    calls.push_back(c);
    if (saveFilterAnswer > 0) *filterIndex = saveFilterAnswer;
    return nextFile();
  }
  QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon icon, const QString& title,
                                      const QString& text,
                                      QMessageBox::StandardButtons buttons) override {
    Call c = call("message", title, text);
    c.icon = icon;
    c.buttons = buttons;
    calls.push_back(c);
    if (!messageAnswers.empty()) {
      const auto a = messageAnswers.front();
      messageAnswers.pop_front();
      return a;
    }
    for (auto b : {QMessageBox::Ok, QMessageBox::Yes}) {
      if (buttons.testFlag(b)) return b;
    }
    return QMessageBox::NoButton;
  }
  bool RunNew(TNewDlg& dialog, const Settings& settings, int type, int w, int h) override {
    calls.push_back(call("new"));
    dialog.prepare(settings, type, w, h);
    return newAnswer(dialog);
  }
  void RunSetup(TSetupDlg&, Settings& settings) override {
    calls.push_back(call("setup"));
    setupAnswer(settings);
  }
  bool RunCollada(TColladaDlg& dialog, Settings&) override {
    calls.push_back(call("collada"));
    colladaObj2Enabled = dialog.saveObj2Box()->isEnabled();
    colladaTitle = dialog.windowTitle();
    colladaWeighs = dialog.weightView()->hasShape();
    return colladaAnswer;
  }
  void RunAbout(TAboutDlg&) override { calls.push_back(call("about")); }
  void RunUploadCheck(TUploadCheckDlg& dialog) override {
    calls.push_back(call("upload-check", dialog.windowTitle(), dialog.reportView()->toPlainText()));
  }

  std::vector<Call> callsOf(const QString& kind) const {
    std::vector<Call> out;
    for (const auto& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }

 private:
  QString nextFile() {
    if (fileAnswers.empty()) return QString();
    QString f = fileAnswers.front();
    fileAnswers.pop_front();
    return f;
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    // Setup.ini goes to a folder of this test, never to the user's.
    qputenv("XDG_DATA_HOME", home_.path().toLocal8Bit());
  }

  // A change of settings made where the window keeps them (the Setup dialog's fields,
  // the save options), as the program would make it.
  template <class Edit>
  static void editSettings(TMainFrm& w, Edit edit) {
    Settings next = w.settings();
    edit(next);
    w.session().SetSettings(next);
  }

  std::unique_ptr<TMainFrm> makeWindow(const QString& file = QString()) {
    TMainFrmOptions o;
    o.fileArgument = file;
    o.dialogs = &dialogs_;
    return std::make_unique<TMainFrm>(o);
  }

  // Shows the window and lets the first passes run.
  void showAndSettle(TMainFrm& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    settle(w);
  }

  static void settle(TMainFrm& w) {
    for (int k = 0; k < 5; ++k) {
      QApplication::processEvents();
      w.runIdleNow();
    }
  }

  QString dataPath(const QString& name) const { return home_.filePath(name); }

  // A small shape document: a 17 x 9 torus.
  QString writeTorusXml(const QString& name) {
    auto cs = NewTCS();
    CSNew(*cs, SCTYPE_TORUS, 17, 9, {});
    CSSnapshot(*cs);
    const QString path = dataPath(name);
    QString error;
    SaveOptions opts;
    opts.confirmOverwrite = false;
    EXPECT_EQ(SaveShapeFile(*cs, path, opts, &error), SaveStatus::Saved) << error.toStdString();
    return path;
  }

  QTemporaryDir home_;
  ScriptedDialogs dialogs_;
};

bool sameGrid(const TCS& a, const TCS& b) {
  if (a.CPMaxI != b.CPMaxI || a.CPMaxJ != b.CPMaxJ || a.ScType != b.ScType) return false;
  for (int i = 0; i < a.CPMaxI; ++i)
    for (int j = 0; j < a.CPMaxJ; ++j)
      for (int c = 0; c < 3; ++c)
        if (a.CP[i][j][c] != b.CP[i][j][c]) return false;
  return true;
}

std::unique_ptr<TCS> copyOf(const TCS& cs) {
  auto out = NewTCS();
  *out = cs;
  return out;
}

// A key press through the shortcut map, then the release to the focused widget, as a
// keyboard would deliver them.
bool shortcut(TMainFrm& w, const char* keys) {
  const QKeyCombination kc = QKeySequence(QString::fromLatin1(keys))[0];
  // Window shortcuts need the window to be the active one. Other test programs open
  // windows on the same virtual display and take the X focus, so make it active here,
  // right before the key arrives.
  QApplication::setActiveWindow(&w);
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
  const bool taken = qt_sendShortcutOverrideEvent(target, 0, kc.key(), kc.keyboardModifiers());
  QKeyEvent release(QEvent::KeyRelease, kc.key(), kc.keyboardModifiers());
  QApplication::sendEvent(target, &release);
  return taken;
}

void mouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, p, w->mapToGlobal(p), button, held, mods);
  QApplication::sendEvent(w, &e);
}

QStringList entries(const QMenu* m) {
  QStringList out;
  for (QAction* a : m->actions()) out.push_back(a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

QMenu* subMenu(const QMenu* m, const QString& title) {
  for (QAction* a : m->actions())
    if (a->menu() && a->text() == title) return a->menu();
  return nullptr;
}

QMenu* topMenu(const TMainFrm& w, const QString& title) {
  for (QAction* a : w.mainMenu()->actions())
    if (a->menu() && a->text() == title) return a->menu();
  return nullptr;
}

TEST_F(MainWindowTest, StartsWithTheSphereTheLayoutAndTheStatusTexts) {
  auto w = makeWindow();
  EXPECT_TRUE(w->isFirst());
  // Until the first show, input and commands do nothing.
  w->action(TAction::AEditSelectAll)->trigger();
  mouse(w->editView(), QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton);
  mouse(w->editView(), QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(w->session().CS().Count, 0);
  EXPECT_FALSE(w->runIdleNow() && w->idlePasses() > 0);
  showAndSettle(*w);
  EXPECT_FALSE(w->isFirst());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Untitled[*] \u2014 TURNEL4"));
  EXPECT_FALSE(w->isWindowModified());
  EXPECT_EQ(w->statusField(0)->text(), QStringLiteral("SculptType:SPHERE"));
  EXPECT_EQ(w->statusField(1)->text(), QStringLiteral("Aspect Ratio:32x32"));
  EXPECT_EQ(w->statusField(2)->text(), QStringLiteral("Sculpted Prim:Initial Data"));
  EXPECT_EQ(w->statusField(3)->text(), QStringLiteral("Texture:Initial Data"));
  EXPECT_EQ(w->coordLabel()->text(), QStringLiteral("---,---"));
  EXPECT_EQ(w->width(), TMainFrm::kMinWidth);
  EXPECT_EQ(w->height(), TMainFrm::kMinHeight);

  // Left third: the preview; the edit view shows the page's picture at its own size.
  const int total = w->splitter()->width();
  EXPECT_NEAR(w->leftPane()->width(), total / 3, 8);
  const QImage& img = w->session().Page().Image;
  EXPECT_EQ(img.size(), w->editView()->size());
  EXPECT_EQ(w->editView()->imageSource(), &img);

  // Bottom row.
  EXPECT_EQ(w->editLevelBox()->count(), 3);
  EXPECT_EQ(w->editLevelBox()->currentText(), QStringLiteral("Near"));
  EXPECT_EQ(w->editModeBox()->itemText(0), QStringLiteral("Normal"));
  EXPECT_EQ(w->editModeBox()->itemText(1), QStringLiteral("Warp"));
  EXPECT_FALSE(w->updateButton()->isVisible());

  // Nothing to undo, nothing to export again; "Save Last" names no file before there is one.
  EXPECT_FALSE(w->action(TAction::AEditUndo)->isEnabled());
  EXPECT_EQ(w->action(TAction::AFileSaveLast)->text(), QStringLiteral("Save Last"));
  EXPECT_FALSE(w->action(TAction::AFileExportAgain)->isEnabled());
}

TEST_F(MainWindowTest, ResizingBelowTheMinimumIsSetBack) {
  auto w = makeWindow();
  showAndSettle(*w);
  w->resize(800, 600);
  settle(*w);
  EXPECT_EQ(w->size(), QSize(1024, 710));
  w->resize(1200, 800);
  settle(*w);
  EXPECT_EQ(w->size(), QSize(1200, 800));
  EXPECT_NEAR(w->leftPane()->width(), w->splitter()->width() / 3, 8);
  EXPECT_EQ(w->session().Page().Image.size(), w->editView()->size());
  // The splitter lets the preview shrink to 20 pixels, and the edit view follows.
  w->splitter()->setSizes({0, w->splitter()->width()});
  settle(*w);
  EXPECT_EQ(w->leftPane()->width(), 20);
  EXPECT_EQ(w->session().Page().Image.size(), w->editView()->size());
}

TEST_F(MainWindowTest, MenusFollowTheCommandTableOrder) {
  auto w = makeWindow();
  QStringList titles;
  for (QAction* a : w->mainMenu()->actions()) titles.push_back(a->text());
  EXPECT_EQ(titles, (QStringList{"File", "Edit", "Shape", "View", "Help"}));

  const QStringList file = entries(topMenu(*w, "File"));
  EXPECT_EQ(file.filter(QRegularExpression("^[^-]")),
            (QStringList{"New ...", "Open ...", "Open Recent", "Save Last", "Save ...",
                         "Export ...", "Export Again", "Check for Upload ...", "Setup ...",
                         "Exit"}));
  EXPECT_EQ(entries(topMenu(*w, "Edit")),
            (QStringList{"Undo", "Redo", "-", "Align", "Rotate", "Equal Intervals",
                         "Equal Distance", "Twist", "Maximize", "Lock / Unlock", "Select",
                         "Grouping", "Smooth", "Magnet"}));
  EXPECT_EQ(
      entries(topMenu(*w, "Shape")),
      (QStringList{"Cylinder", "Prism", "Pillar", "Pentagon", "Hexagon", "Heptagon", "Octagon", "-",
                   "Crystallized", "-", "Fill Pillar", "Cushion", "Bevel", "Ball", "Cap", "Cone"}));
  EXPECT_EQ(entries(topMenu(*w, "View")),
            (QStringList{"Zoom", "Fit", "Reset Zoom", "Reset Position", "Grid", "Disp Mesh", "-",
                         "Level of Detail", "-", "Disp Background", "Load Background..."}));
  EXPECT_EQ(entries(topMenu(*w, "Help")),
            (QStringList{"TURNEL4 Help", "Mouse and Keyboard", "-", "About ..."}));
  EXPECT_EQ(entries(w->popupMenu()),
            (QStringList{"Lock / Unlock", "Select", "Grouping", "Rotate", "Align",
                         "Equal Intervals", "Equal Distance", "Equal Curves", "Twist", "Smooth",
                         "Magnet", "-", "Reset Position", "Reset Zoom"}));
  EXPECT_EQ(entries(subMenu(w->popupMenu(), "Lock / Unlock")),
            (QStringList{"Lock", "Unlock", "Unlock All", "Reverse"}));
  EXPECT_EQ(entries(subMenu(topMenu(*w, "Edit"), "Smooth")),
            (QStringList{"Gauss Smooth", "Moving Average", "Horizontal Moving Average",
                         "Vertical Moving Average"}));
  EXPECT_EQ(entries(subMenu(topMenu(*w, "View"), "Zoom")),
            (QStringList{"x2", "x3", "x4", "x5", "x6", "x7", "x8"}));
  EXPECT_EQ(entries(subMenu(topMenu(*w, "View"), "Grid")), (QStringList{"None", "1", "4", "8"}));
  EXPECT_EQ(entries(subMenu(topMenu(*w, "View"), "Level of Detail")),
            (QStringList{"Near", "Middle", "Far"}));

  // Shortcuts as the table gives them.
  EXPECT_EQ(w->action(TAction::AEditEqDistance)->shortcut(), QKeySequence("Ctrl+Shift+D"));
  EXPECT_EQ(w->action(TAction::AFileSave)->shortcut(), QKeySequence("Ctrl+Alt+S"));
  EXPECT_EQ(w->action(TAction::AEditUndo)->shortcut(), QKeySequence("Ctrl+Z"));
  // The desktop's own keys beside them.
  EXPECT_EQ(w->action(TAction::AFileSave)->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl+Alt+S"), QKeySequence("Ctrl+Shift+S")}));
  EXPECT_EQ(w->action(TAction::AFileLoad)->shortcuts(),
            QList<QKeySequence>{QKeySequence("Ctrl+O")});
  EXPECT_EQ(w->action(TAction::AFileExit)->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl+X"), QKeySequence("Ctrl+Q")}));
  EXPECT_EQ(w->action(TAction::AFileExportAgain)->shortcuts(),
            QList<QKeySequence>{QKeySequence("Ctrl+Shift+E")});
  EXPECT_EQ(w->action(TAction::AFileExport)->shortcuts(),
            QList<QKeySequence>{QKeySequence("Ctrl+Alt+E")});
  EXPECT_EQ(w->action(TAction::AEditRedo)->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
  // No key runs two commands.
  QList<QKeySequence> keys;
  for (QAction* a : w->actions())
    for (const QKeySequence& k : a->shortcuts()) {
      EXPECT_FALSE(keys.contains(k)) << k.toString().toStdString();
      keys.push_back(k);
    }
  EXPECT_FALSE(w->action(TAction::AEditEqCurves)->isEnabled());
}

TEST_F(MainWindowTest, ShortcutsAndMenuCommandsEditTheShapeAndTheUndoState) {
  auto w = makeWindow();
  showAndSettle(*w);
  TSession& s = w->session();
  const auto start = copyOf(s.CS());

  // Nothing selected: Rotate+ and Magnet are disabled and their shortcuts do nothing.
  EXPECT_FALSE(w->action(TAction::AEditRotate0)->isEnabled());
  shortcut(*w, "Ctrl+R");
  shortcut(*w, "Ctrl+B");
  settle(*w);
  EXPECT_TRUE(sameGrid(s.CS(), *start));
  EXPECT_FALSE(w->action(TAction::AEditUndo)->isEnabled());

  // Select All by its shortcut: 994 distinct points of the 33 x 33 sphere.
  EXPECT_TRUE(shortcut(*w, "Ctrl+A"));
  settle(*w);
  EXPECT_EQ(s.CS().Count, 994);
  EXPECT_TRUE(w->action(TAction::AEditUndo)->isEnabled());
  EXPECT_TRUE(w->action(TAction::AEditRotate0)->isEnabled());

  // A menu command changes the profile; Undo by its shortcut brings it back.
  w->action(TAction::AShapeCone)->trigger();
  settle(*w);
  EXPECT_FALSE(sameGrid(s.CS(), *start));
  const auto cone = copyOf(s.CS());
  EXPECT_TRUE(shortcut(*w, "Ctrl+Z"));
  settle(*w);
  EXPECT_TRUE(sameGrid(s.CS(), *start));
  EXPECT_EQ(s.CS().Count, 994);
  EXPECT_TRUE(w->action(TAction::AEditRedo)->isEnabled());
  EXPECT_TRUE(shortcut(*w, "Ctrl+Y"));
  settle(*w);
  EXPECT_TRUE(sameGrid(s.CS(), *cone));

  // "None" and then an arrow key: nothing selected, nothing moves.
  EXPECT_TRUE(shortcut(*w, "Ctrl+N"));
  settle(*w);
  EXPECT_EQ(s.CS().Count, 0);
  EXPECT_FALSE(w->action(TAction::AEditMagnet)->isEnabled());

  // Check marks follow the settings: Far, then Near sets both levels back to 1.
  w->action(TAction::AViewLOD3)->trigger();
  settle(*w);
  EXPECT_TRUE(w->action(TAction::AViewLOD3)->isChecked());
  EXPECT_EQ(w->editLevelBox()->currentText(), QStringLiteral("Far"));
  w->action(TAction::AViewLOD1)->trigger();
  settle(*w);
  EXPECT_EQ(w->settings().ViewLevel, 1);
  EXPECT_EQ(w->settings().EditLevel, 1);
  EXPECT_TRUE(w->action(TAction::AViewLOD1)->isChecked());
  EXPECT_FALSE(w->action(TAction::AViewLOD3)->isChecked());

  // Enabling by sculpt type: Cushion for a sphere only.
  EXPECT_TRUE(w->action(TAction::AShapeCushion)->isEnabled());
}

TEST_F(MainWindowTest, ArrowKeysMoveTheSelectionAndOneUndoTakesItBack) {
  auto w = makeWindow();
  showAndSettle(*w);
  TSession& s = w->session();
  const auto start = copyOf(s.CS());
  w->action(TAction::AEditSelectAll)->trigger();
  settle(*w);
  w->editView()->setFocus();
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(w->editView(), &up);
  settle(*w);
  EXPECT_FALSE(sameGrid(s.CS(), *start));
  w->action(TAction::AEditUndo)->trigger();
  settle(*w);
  EXPECT_TRUE(sameGrid(s.CS(), *start));
}

TEST_F(MainWindowTest, ADragInTheEditViewMovesTheProfileAndOneUndoBringsItBack) {
  auto w = makeWindow();
  showAndSettle(*w);
  TSession& s = w->session();
  const auto start = copyOf(s.CS());
  EditView* view = w->editView();

  // A side point of the current column, where the page draws it.
  const int i = s.Page().CrSide, j = 16;
  const QPointF at = s.Page().ToScreen(s.Page().Project(s.CS().CP[i][j]));
  ASSERT_TRUE(view->rect().contains(at.toPoint()));

  mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step) {
    mouse(view, QEvent::MouseMove, at + QPointF(10 * step, 0), Qt::NoButton, Qt::LeftButton);
    settle(*w);
  }
  mouse(view, QEvent::MouseButtonRelease, at + QPointF(40, 0), Qt::LeftButton, Qt::NoButton);
  settle(*w);

  EXPECT_FALSE(sameGrid(s.CS(), *start));
  // The lathe carries the new profile to the other columns: the radius of row j grew
  // everywhere.
  const auto radius = [](const TDbl3D& p) { return std::hypot(p[0], p[1]); };
  const int other = (i + s.CS().CPMaxI / 2) % (s.CS().CPMaxI - 1);
  EXPECT_GT(radius(s.CS().CP[i][j]), radius(start->CP[i][j]) + 0.05);
  EXPECT_NEAR(radius(s.CS().CP[other][j]), radius(s.CS().CP[i][j]), 1e-6);
  EXPECT_NE(w->coordLabel()->text(), QStringLiteral("---,---"));
  ASSERT_TRUE(w->action(TAction::AEditUndo)->isEnabled());

  w->action(TAction::AEditUndo)->trigger();
  settle(*w);
  EXPECT_TRUE(sameGrid(s.CS(), *start));
}

TEST_F(MainWindowTest, TheSoftwareCursorFollowsThePointerMinusItsHotSpot) {
  auto w = makeWindow();
  showAndSettle(*w);
  EditView* view = w->editView();
  const QPointF p(40, 30);  // in a corner, away from the shape and the frame
  QEnterEvent enter(p, view->mapToGlobal(p), view->mapToGlobal(p));
  QApplication::sendEvent(view, &enter);
  mouse(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(view->softCursorVisible());
  EXPECT_EQ(view->softCursor(), ARROWW);
  EXPECT_EQ(view->softCursorPos(), QPoint(40, 30));
  EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);

  // Space held: the open hand, placed by its hot spot (1, 4), at once.
  view->setFocus();
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(view, &space);
  EXPECT_EQ(view->softCursor(), HANDO);
  EXPECT_EQ(view->softCursorPos(), QPoint(39, 26));
  QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(view, &spaceUp);
  EXPECT_EQ(view->softCursor(), ARROWW);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view, &leave);
  EXPECT_FALSE(view->softCursorVisible());
}

TEST_F(MainWindowTest, WheelOutsideTheViewZoomsAboutItsCentre) {
  auto w = makeWindow();
  showAndSettle(*w);
  TSession& s = w->session();
  auto turn = [&](QWidget* target, QPointF p) {
    for (int k = 0; k < 3; ++k) {  // the page zooms on every third notification
      QWheelEvent e(p, target->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(target, &e);
    }
    settle(*w);
  };
  const double zoom = s.Page().Edit_Zoom;
  // Over the bottom row, where no control takes the wheel (the turn reaches the right
  // pane): about the centre.
  turn(w->rightPane(), w->coordLabel()->mapTo(w->rightPane(), QPointF(2, 2)));
  EXPECT_GT(s.Page().Edit_Zoom, zoom);
  EXPECT_EQ(s.Page().Edit_X, 0.f);
  EXPECT_EQ(s.Page().Edit_Y, 0.f);
  // Inside the view away from the centre: the view pans to keep that point.
  turn(w->editView(), QPointF(20, 20));
  EXPECT_NE(s.Page().Edit_X, 0.f);
}

TEST_F(MainWindowTest, ScrollBarsPanTheViewUnlessSmartScrollBarIsOn) {
  auto w = makeWindow();
  showAndSettle(*w);
  TSession& s = w->session();
  EXPECT_EQ(w->horizontalBar()->minimum(), 0);
  EXPECT_EQ(w->horizontalBar()->maximum(), 100);
  EXPECT_EQ(w->horizontalBar()->singleStep(), 10);
  EXPECT_EQ(w->horizontalBar()->value(), 50);
  w->horizontalBar()->setValue(70);
  settle(*w);
  EXPECT_GT(s.Page().Edit_X, 0.f);
  EXPECT_EQ(w->horizontalBar()->value(), 70);

  editSettings(*w, [](Settings& st) { st.SmartScrollBar = true; });
  const float x = s.Page().Edit_X;
  w->horizontalBar()->setValue(20);
  w->verticalBar()->setValue(90);
  settle(*w);
  EXPECT_EQ(s.Page().Edit_X, x);
  EXPECT_EQ(s.Page().Edit_Y, 0.f);
}

TEST_F(MainWindowTest, DroppingOneFileOpensItTwoOpenNothing) {
  const QString torus = writeTorusXml("ring.xml");
  const QString other = writeTorusXml("other.xml");
  auto w = makeWindow();
  showAndSettle(*w);
  auto drop = [&](const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->editView(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent e(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->editView(), &e);
    settle(*w);
  };
  drop({QUrl::fromLocalFile(torus), QUrl::fromLocalFile(other)});
  EXPECT_EQ(w->statusField(0)->text(), QStringLiteral("SculptType:SPHERE"));
  EXPECT_EQ(w->statusField(2)->text(), QStringLiteral("Sculpted Prim:Initial Data"));
  EXPECT_FALSE(w->action(TAction::AEditUndo)->isEnabled());

  drop({QUrl::fromLocalFile(torus)});
  EXPECT_EQ(w->statusField(0)->text(), QStringLiteral("SculptType:TORUS"));
  EXPECT_EQ(w->statusField(1)->text(), QStringLiteral("Aspect Ratio:16x8"));
  EXPECT_EQ(w->statusField(2)->text(), QStringLiteral("Sculpted Prim:ring.xml"));
  EXPECT_EQ(w->statusField(3)->text(), QStringLiteral("Texture:Initial Data"));
  EXPECT_EQ(w->session().LastFileName(), torus);
  // Opening is one undo step: Undo brings the sphere back.
  EXPECT_TRUE(w->action(TAction::AEditUndo)->isEnabled());
  // A torus: no "Fill Pillar", no "Cushion".
  EXPECT_FALSE(w->action(TAction::AShapeFillPillar)->isEnabled());
  EXPECT_FALSE(w->action(TAction::AShapeCushion)->isEnabled());
  w->action(TAction::AEditUndo)->trigger();
  settle(*w);
  EXPECT_EQ(w->session().CS().ScType, SCTYPE_SPHERE);
  EXPECT_EQ(w->statusField(1)->text(), QStringLiteral("Aspect Ratio:32x32"));
}

TEST_F(MainWindowTest, TheCommandLineFileIsOpenedBeforeTheWindowShows) {
  const QString torus = writeTorusXml("start.xml");
  {
    auto w = makeWindow(torus);
    EXPECT_EQ(w->session().CS().ScType, SCTYPE_TORUS);
    EXPECT_EQ(w->statusField(2)->text(), QStringLiteral("Sculpted Prim:start.xml"));
    EXPECT_EQ(w->session().LastFileName(), torus);
    // Read while the window was built.
    EXPECT_TRUE(w->session().StartWasPrefetched());
    // Opening at start is not an undo step.
    EXPECT_FALSE(w->action(TAction::AEditUndo)->isEnabled());
  }
  auto w = makeWindow(dataPath("missing.tga"));
  EXPECT_EQ(w->session().CS().ScType, SCTYPE_SPHERE);
  EXPECT_EQ(w->statusField(2)->text(), QStringLiteral("Sculpted Prim:Initial Data"));
  EXPECT_TRUE(dialogs_.callsOf("message").empty());
}

TEST_F(MainWindowTest, OpenUsesItsTitleFilterAndTheLastFile) {
  const QString torus = writeTorusXml("ring.xml");
  auto w = makeWindow();
  showAndSettle(*w);
  dialogs_.fileAnswers = {QString()};  // cancelled: nothing changes
  w->action(TAction::AFileLoad)->trigger();
  settle(*w);
  dialogs_.fileAnswers = {torus};
  w->action(TAction::AFileLoad)->trigger();
  settle(*w);
  dialogs_.fileAnswers = {QString()};
  w->action(TAction::AFileLoad)->trigger();
  const auto opens = dialogs_.callsOf("open");
  ASSERT_EQ(opens.size(), 3u);
  EXPECT_EQ(opens[0].title, QStringLiteral("Load Sculped Prim Texture"));
  EXPECT_EQ(opens[0].text,
            QStringLiteral("All File|*.tga;*.bmp;*.jpg;*.png;*.obj;*.xml|BMP File|*.bmp|TGA File|"
                           "*.tga|JPEG File|*.jpg|PNG File|*.png|OBJ File|*.obj|KILNOR XML File|"
                           "*.xml|TURNEL Template|*.txt"));
  EXPECT_TRUE(opens[0].startPath.isEmpty());
  // The second time it starts at the file opened last.
  EXPECT_EQ(opens[2].startPath, torus);
  EXPECT_EQ(w->statusField(2)->text(), QStringLiteral("Sculpted Prim:ring.xml"));

  // The filter as the Qt dialog shows it: eight entries, ".txt" only in the last.
  const QStringList qt = QtNameFilters(ShapeOpenFilter());
  ASSERT_EQ(qt.size(), 8);
  EXPECT_EQ(qt[0], QStringLiteral("All File (*.tga *.bmp *.jpg *.png *.obj *.xml)"));
  EXPECT_EQ(qt[7], QStringLiteral("TURNEL Template (*.txt)"));
}

TEST_F(MainWindowTest, TheRealFileDialogsAreSetUpAsAsked) {
  const QString filter = ShapeSaveFilter();
  QFileDialog save;
  SetUpSaveDialog(save, QString::fromLatin1(TMainFrm::kSaveTitle), dataPath("model"), filter, 3,
                  false);
  EXPECT_EQ(save.windowTitle(), QStringLiteral("Save Sclpted Prims"));
  EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
  ASSERT_EQ(save.nameFilters().size(), 6);
  EXPECT_EQ(save.nameFilters()[5], QStringLiteral("glTF binary (*.glb)"));
  EXPECT_EQ(save.selectedNameFilter(), QStringLiteral("OBJ File(Mesh of Quadrangles) (*.obj)"));
  EXPECT_EQ(ChosenFilterIndex(save, filter), 3);
  EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(QDir(save.directory()).canonicalPath(), QDir(home_.path()).canonicalPath());
  save.selectNameFilter(save.nameFilters()[1]);
  EXPECT_EQ(ChosenFilterIndex(save, filter), 2);  // same pattern, told apart by the name

  QFileDialog confirming;
  SetUpSaveDialog(confirming, "t", QString(), filter, 1, true);
  EXPECT_FALSE(confirming.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(ChosenFilterIndex(confirming, filter), 1);

  QFileDialog open;
  SetUpOpenDialog(open, QString::fromLatin1(TMainFrm::kOpenTitle), QString(), ShapeOpenFilter());
  EXPECT_EQ(open.windowTitle(), QStringLiteral("Load Sculped Prim Texture"));
  EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(open.selectedNameFilter(), QtNameFilters(ShapeOpenFilter())[0]);
  EXPECT_EQ(DisplayText("a\rb\r\nc"), QStringLiteral("a\nb\nc"));
}

TEST_F(MainWindowTest, SaveWarnsAboutTheViewLevelThenSavesAndSaveLastFollows) {
  auto w = makeWindow();
  showAndSettle(*w);
  w->action(TAction::AViewLOD2)->trigger();
  settle(*w);

  // Type 1 (TGA) chosen under the name model.obj: model.tga is written.
  const QString chosen = dataPath("model.obj");
  dialogs_.fileAnswers = {chosen};
  dialogs_.saveFilterAnswer = 1;
  EXPECT_TRUE(shortcut(*w, "Ctrl+Alt+S"));
  settle(*w);
  ASSERT_GE(dialogs_.calls.size(), 2u);
  const auto& warn = dialogs_.calls[dialogs_.calls.size() - 2];
  EXPECT_EQ(warn.kind, QStringLiteral("message"));
  EXPECT_EQ(warn.icon, QMessageBox::Warning);
  EXPECT_EQ(warn.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(warn.text, QStringLiteral("View Level is not Near.\rPlease set View Level to Near and "
                                      "check the global image of a sculpted Prim saved."));
  const auto& save = dialogs_.calls.back();
  EXPECT_EQ(save.kind, QStringLiteral("save"));
  EXPECT_EQ(save.title, QStringLiteral("Save Sclpted Prims"));
  EXPECT_EQ(save.text, QStringLiteral("TGA File|*.tga|OBJ File(Mesh of Triangles)|*.obj|OBJ "
                                      "File(Mesh of Quadrangles)|*.obj|XML File|*.xml|Collada "
                                      "File|*.dae|glTF binary|*.glb"));
  EXPECT_EQ(save.filterIndex, int(kSaveXml));  // an untitled shape is offered as XML
  // The file dialog asks nothing: the save's own question covers every file it writes.
  EXPECT_FALSE(save.confirmOverwrite);
  EXPECT_TRUE(QFileInfo::exists(dataPath("model.tga")));
  EXPECT_FALSE(QFileInfo::exists(chosen));
  EXPECT_EQ(w->settings().FilterIndex, 1);
  EXPECT_EQ(w->session().StType(), 1);
  ASSERT_TRUE(w->action(TAction::AFileSaveLast)->isVisible());
  EXPECT_EQ(w->action(TAction::AFileSaveLast)->text(), QStringLiteral("Save \"model.tga\""));

  // "Save Last": no dialog and no question: model.tga is the document's own file.
  w->action(TAction::AEditSelectAll)->trigger();
  w->action(TAction::AShapeCone)->trigger();
  settle(*w);
  QFile map(dataPath("model.tga"));
  ASSERT_TRUE(map.open(QIODevice::ReadOnly));
  const QByteArray before = map.readAll();
  map.close();
  const size_t callsBefore = dialogs_.calls.size();
  EXPECT_TRUE(shortcut(*w, "Ctrl+S"));
  settle(*w);
  EXPECT_EQ(dialogs_.calls.size(), callsBefore);
  ASSERT_TRUE(map.open(QIODevice::ReadOnly));
  EXPECT_NE(map.readAll(), before);

  // The next "Save ..." starts where the last one wrote, without the extension.
  w->action(TAction::AViewLOD1)->trigger();
  dialogs_.fileAnswers = {QString()};
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  const auto& again = dialogs_.calls.back();
  EXPECT_EQ(again.kind, QStringLiteral("save"));  // Near: no warning first
  EXPECT_EQ(again.startPath, dataPath("model"));
  EXPECT_EQ(again.filterIndex, 1);
}

TEST_F(MainWindowTest, ColladaSaveAsksForItsOptionsBeforeTheOverwriteQuestion) {
  auto w = makeWindow();
  showAndSettle(*w);
  dialogs_.fileAnswers = {dataPath("mesh.dae")};
  dialogs_.saveFilterAnswer = 5;
  dialogs_.colladaAnswer = false;  // Cancel in the option dialog: nothing is written
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  EXPECT_EQ(dialogs_.callsOf("collada").size(), 1u);
  EXPECT_TRUE(dialogs_.colladaWeighs);
  EXPECT_TRUE(QDir(home_.path()).entryList({"*.dae", "*.png"}).isEmpty());
  EXPECT_TRUE(w->uploadStatusField()->text().isEmpty());

  dialogs_.fileAnswers = {dataPath("mesh.dae")};
  dialogs_.colladaAnswer = true;
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  EXPECT_EQ(dialogs_.callsOf("collada").size(), 2u);
  EXPECT_FALSE(QDir(home_.path()).entryList({"*.dae"}).isEmpty());
  // The start sphere uploads cleanly; the status bar says so after the save.
  EXPECT_EQ(w->uploadStatusField()->text(), QStringLiteral("Upload check: no problems"));

  // Saved again: the options first (they decide the files), then one question that
  // names the files they would replace.
  editSettings(*w, [](Settings& st) {
    st.SaveLOD = true;
    st.SaveOBJ2 = false;
    st.SaveCubePhisics = false;
  });
  dialogs_.fileAnswers = {dataPath("mesh.dae")};
  dialogs_.messageAnswers = {QMessageBox::No};
  const size_t before = dialogs_.calls.size();
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  ASSERT_EQ(dialogs_.calls.size(), before + 3);
  EXPECT_EQ(dialogs_.calls[before + 1].kind, QStringLiteral("collada"));
  EXPECT_EQ(dialogs_.calls[before + 2].kind, QStringLiteral("message"));
  EXPECT_EQ(dialogs_.calls[before + 2].text,
            QStringLiteral("These files already exist:\r\nmesh-high.dae\r\nmesh-medium.dae\r\n"
                           "mesh-low.dae\r\nmesh-lowest.dae\r\nmesh-tx.png\r\nDo you want to "
                           "replace them?"));
}

TEST_F(MainWindowTest, SaveAsksOnceForEveryFileOfTheSetAndTellsWhatItWrote) {
  auto w = makeWindow();
  showAndSettle(*w);
  // An earlier export left pot.png and pot.mtl: an OBJ save of pot would replace both.
  for (const char* name : {"pot.png", "pot.mtl"}) {
    QFile f(dataPath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  auto read = [&](const char* name) {
    QFile f(dataPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  dialogs_.fileAnswers = {dataPath("pot.obj")};
  dialogs_.saveFilterAnswer = 2;  // OBJ File (Mesh of Triangles)
  dialogs_.messageAnswers = {QMessageBox::No};
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  auto asked = dialogs_.callsOf("message");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].icon, QMessageBox::Warning);
  EXPECT_EQ(asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(asked[0].text, QStringLiteral("These files already exist:\r\npot.mtl\r\npot.png\r\n"
                                          "Do you want to replace them?"));
  EXPECT_EQ(read("pot.png"), "old");
  EXPECT_EQ(read("pot.mtl"), "old");
  EXPECT_FALSE(QFileInfo::exists(dataPath("pot.obj")));
  EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty());

  // Yes: the three files are written and the status bar says so.
  dialogs_.fileAnswers = {dataPath("pot.obj")};
  dialogs_.messageAnswers = {QMessageBox::Yes};
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  EXPECT_EQ(dialogs_.callsOf("message").size(), 2u);
  EXPECT_TRUE(read("pot.obj").startsWith("# "));
  EXPECT_NE(read("pot.png"), "old");
  EXPECT_EQ(w->statusBar()->currentMessage(), QStringLiteral("Saved pot.obj and 2 more files"));

  // With "File OverWrite" off nothing is asked: the whole set moves to pot_001. (Of a new
  // shape: pot.obj is now the document, which a save onto itself replaces.)
  w->session().NewShape(SCTYPE_SPHERE, 32, 32);
  editSettings(*w, [](Settings& st) { st.FileOverWrite = false; });
  dialogs_.fileAnswers = {dataPath("pot.obj")};
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  asked = dialogs_.callsOf("message");
  ASSERT_EQ(asked.size(), 3u);  // the rename notice only
  EXPECT_EQ(asked[2].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(asked[2].text, QStringLiteral("File name was renamed to \"pot_001.png\".\r\n"
                                          "File name was renamed to \"pot_001.mtl\".\r\n"
                                          "File name was renamed to \"pot_001.obj\"."));
  EXPECT_EQ(w->statusBar()->currentMessage(), QStringLiteral("Saved pot_001.obj and 2 more files"));

  // One file: "Saved <name>".
  editSettings(*w, [](Settings& st) { st.FileOverWrite = true; });
  dialogs_.fileAnswers = {dataPath("one.xml")};
  dialogs_.saveFilterAnswer = 4;
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  EXPECT_EQ(w->statusBar()->currentMessage(), QStringLiteral("Saved one.xml"));
}

// The glTF save type runs the Collada option dialog without its OBJ box and writes the
// set of .glb documents, texture embedded; Save Last repeats it.
TEST_F(MainWindowTest, GltfSaveUsesTheColladaOptionsAndWritesTheSet) {
  auto w = makeWindow();
  showAndSettle(*w);
  dialogs_.fileAnswers = {dataPath("mesh.glb")};
  dialogs_.saveFilterAnswer = 6;
  dialogs_.colladaAnswer = false;
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  ASSERT_EQ(dialogs_.callsOf("collada").size(), 1u);
  EXPECT_FALSE(dialogs_.colladaObj2Enabled);
  EXPECT_EQ(dialogs_.colladaTitle, QStringLiteral("glTF Option"));
  EXPECT_TRUE(QDir(home_.path()).entryList({"*.glb", "*.png"}).isEmpty());

  dialogs_.fileAnswers = {dataPath("mesh.glb")};
  dialogs_.colladaAnswer = true;
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  EXPECT_EQ(QDir(home_.path()).entryList({"*.glb", "*.png", "*.obj"}, QDir::Files, QDir::Name),
            (QStringList{"mesh.glb", "mesh_LOD0.glb", "mesh_LOD1.glb", "mesh_LOD2.glb",
                         "mesh_PHYS.glb"}));
  EXPECT_EQ(w->settings().FilterIndex, 6);
  EXPECT_EQ(w->session().StType(), 6);
  // An export: the shape still has no document file, and Export Again repeats the set.
  EXPECT_EQ(w->action(TAction::AFileSaveLast)->text(), QStringLiteral("Save Last"));
  EXPECT_EQ(w->action(TAction::AFileExportAgain)->text(),
            QStringLiteral("Export Again \"mesh.glb\""));

  // The Collada save type gets its OBJ box back.
  dialogs_.fileAnswers = {dataPath("mesh.dae")};
  dialogs_.saveFilterAnswer = 5;
  dialogs_.colladaAnswer = false;
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  EXPECT_TRUE(dialogs_.colladaObj2Enabled);
  EXPECT_EQ(dialogs_.colladaTitle, QStringLiteral("Collada Option"));
}

// An export of a shape without triangles (every point gathered into one) writes nothing and
// says why in a message box.
TEST_F(MainWindowTest, ExportWithoutTrianglesIsReported) {
  auto w = makeWindow();
  showAndSettle(*w);
  // Every point gathered into one.
  TCS& cs = w->session().CS();
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j) cs.CP[i][j] = {0.1, 0.1, 0.1};
  for (const int type : {5, 6}) {
    SCOPED_TRACE(type);
    dialogs_.calls.clear();
    dialogs_.fileAnswers = {dataPath(type == 5 ? "point.dae" : "point.glb")};
    dialogs_.saveFilterAnswer = type;
    dialogs_.colladaAnswer = true;
    w->action(TAction::AFileSave)->trigger();
    settle(*w);
    const auto shown = dialogs_.callsOf("message");
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().text.startsWith("Nothing to export: the shape has no triangle"))
        << shown.back().text.toStdString();
    EXPECT_TRUE(QDir(home_.path()).entryList({"point*"}, QDir::Files).isEmpty());
  }
}

TEST_F(MainWindowTest, CheckForUploadShowsTheReportOfTheShape) {
  auto w = makeWindow();
  showAndSettle(*w);
  w->action(TAction::AFileCheckUpload)->trigger();
  settle(*w);
  const auto shown = dialogs_.callsOf("upload-check");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, QStringLiteral("Check for Upload"));
  EXPECT_TRUE(
      shown[0].text.startsWith("Upload check of the shape as exported with Scale 1, Hard Angle 75, "
                               "Optimize Mesh 0\n"))
      << shown[0].text.toStdString();
  EXPECT_TRUE(shown[0].text.contains(QRegularExpression("\nhigh +1984 +1 +1 +0 ")));
  EXPECT_TRUE(shown[0].text.contains("No problems found."));
  // Nothing was written.
  EXPECT_TRUE(QDir(home_.path()).entryList({"*.dae"}).isEmpty());
}

TEST_F(MainWindowTest, NewRunsTheDialogAndBuildsTheChosenGrid) {
  auto w = makeWindow();
  showAndSettle(*w);
  // Cancel changes nothing.
  w->action(TAction::AFileNew)->trigger();
  settle(*w);
  EXPECT_EQ(w->statusField(1)->text(), QStringLiteral("Aspect Ratio:32x32"));
  EXPECT_FALSE(w->action(TAction::AEditUndo)->isEnabled());

  // The largest grid: 256 x 256 faces.
  editSettings(*w, [](Settings& st) {
    st.DividedHorizontal = false;
    st.MeshSizeType = 2;
  });
  dialogs_.newAnswer = [](TNewDlg& d) {
    d.heightBox()->setCurrentIndex(d.heightBox()->findText("256"));
    d.widthBox()->setCurrentIndex(d.widthBox()->findText("256"));
    d.storeResult();
    return true;
  };
  w->action(TAction::AFileNew)->trigger();
  settle(*w);
  EXPECT_EQ(w->session().CS().CPMaxI, 257);
  EXPECT_EQ(w->session().CS().CPMaxJ, 257);
  EXPECT_EQ(w->statusField(1)->text(), QStringLiteral("Aspect Ratio:256x256"));
  EXPECT_EQ(w->statusField(2)->text(), QStringLiteral("Sculpted Prim:Initial Data"));
  EXPECT_TRUE(w->action(TAction::AEditUndo)->isEnabled());
  EXPECT_EQ(dialogs_.callsOf("new").size(), 2u);
}

TEST_F(MainWindowTest, SetupAsksBeforeARestartAndCancelKeepsTheOldValue) {
  auto w = makeWindow();
  showAndSettle(*w);
  dialogs_.setupAnswer = [](Settings& s) { s.ThreePanesDisplay = !s.ThreePanesDisplay; };
  dialogs_.messageAnswers = {QMessageBox::Cancel};
  w->action(TAction::AFileSetup)->trigger();
  settle(*w);
  const auto& q = dialogs_.calls.back();
  EXPECT_EQ(q.kind, QStringLiteral("message"));
  EXPECT_EQ(q.buttons, QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(q.text,
            QStringLiteral("A setup of the tab display was updated.\r\nA reboot is required."));
  EXPECT_FALSE(w->settings().ThreePanesDisplay);
  EXPECT_TRUE(w->isVisible());

  // Without a change of that setting there is no question.
  dialogs_.setupAnswer = [](Settings& s) { s.SmartScrollBar = false; };
  const size_t n = dialogs_.calls.size();
  w->action(TAction::AFileSetup)->trigger();
  EXPECT_EQ(dialogs_.calls.size(), n + 1);

  // OK closes the window, which writes the settings.
  dialogs_.setupAnswer = [](Settings& s) { s.ThreePanesDisplay = true; };
  dialogs_.messageAnswers = {QMessageBox::Ok};
  w->action(TAction::AFileSetup)->trigger();
  settle(*w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(SettingsDefaultPath())));
}

TEST_F(MainWindowTest, BackgroundAndAboutGoThroughTheSeam) {
  auto w = makeWindow();
  showAndSettle(*w);
  dialogs_.fileAnswers = {QString()};
  w->action(TAction::AViewBackgroundLoad)->trigger();
  const auto& bg = dialogs_.calls.back();
  EXPECT_EQ(bg.kind, QStringLiteral("open"));
  EXPECT_EQ(bg.title, QStringLiteral("Load TURNEL Background Picture"));
  EXPECT_EQ(bg.text, QStringLiteral("All File|*.jpg;*.png;*.bmp;*.gif;*.psd"));
  EXPECT_FALSE(w->action(TAction::AViewBackgroundDisp)->isChecked());

  // A picture that loads is shown at once.
  QImage pic(64, 64, QImage::Format_ARGB32);
  pic.fill(Qt::red);
  const QString path = dataPath("bg.png");
  ASSERT_TRUE(pic.save(path));
  dialogs_.fileAnswers = {path};
  w->action(TAction::AViewBackgroundLoad)->trigger();
  settle(*w);
  EXPECT_EQ(QString::fromStdString(w->settings().BkgdFile), path);

  w->action(TAction::AHelpAbout)->trigger();
  EXPECT_EQ(dialogs_.calls.back().kind, QStringLiteral("about"));
}

TEST_F(MainWindowTest, AReadErrorIsShownAsANoticeAndTheSphereStays) {
  const QString bad = dataPath("broken.tga");
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
  }
  auto w = makeWindow();
  showAndSettle(*w);
  dialogs_.fileAnswers = {bad};
  w->action(TAction::AFileLoad)->trigger();
  settle(*w);
  const auto notices = dialogs_.callsOf("message");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].icon, QMessageBox::Warning);
  EXPECT_EQ(notices[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_TRUE(notices[0].text.startsWith(QStringLiteral("Cannot open \"broken.tga\": ")))
      << notices[0].text.toStdString();
  // A failed open keeps the shape and the status bar as they were.
  EXPECT_EQ(w->session().CS().ScType, SCTYPE_SPHERE);
  EXPECT_EQ(w->statusField(2)->text(), QStringLiteral("Sculpted Prim:Initial Data"));
  EXPECT_FALSE(w->action(TAction::AEditUndo)->isEnabled());
}

// The title names the document and marks unsaved changes; undo back to the saved state
// clears the mark.
TEST_F(MainWindowTest, TheTitleShowsTheDocumentAndItsUnsavedChanges) {
  const QString ring = writeTorusXml("ring.xml");
  auto w = makeWindow();
  showAndSettle(*w);
  EXPECT_FALSE(w->isWindowModified());
  w->action(TAction::AShapeOctagon)->trigger();
  settle(*w);
  EXPECT_TRUE(w->isWindowModified());
  w->action(TAction::AEditUndo)->trigger();
  settle(*w);
  EXPECT_FALSE(w->isWindowModified());
  w->action(TAction::AShapeOctagon)->trigger();
  settle(*w);
  dialogs_.messageAnswers = {QMessageBox::Discard};
  w->openFile(ring);
  settle(*w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("ring.xml[*] \u2014 TURNEL4"));
  EXPECT_FALSE(w->isWindowModified());
  // Saving under another name: the title follows and the mark goes.
  w->action(TAction::AShapeHexagon)->trigger();
  settle(*w);
  EXPECT_TRUE(w->isWindowModified());
  dialogs_.fileAnswers = {dataPath("vase.xml")};
  dialogs_.saveFilterAnswer = 4;
  w->action(TAction::AFileSave)->trigger();
  settle(*w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("vase.xml[*] \u2014 TURNEL4"));
  EXPECT_FALSE(w->isWindowModified());
}

// Close, Exit, New, Open and a drop ask first when there are unsaved changes: Cancel leaves
// everything as it was, Discard goes on, Save saves first (the save dialog before the first
// save, as "Save Last" after it) and a failed or cancelled save cancels the action.
TEST_F(MainWindowTest, UnsavedChangesAreAskedAboutBeforeTheyAreLost) {
  const QString ring = writeTorusXml("ring.xml");
  enum Action { Close, Exit, New, Open, Drop };
  enum Answer { Cancel, Discard, SaveFirst, SaveLast, SaveFails, SaveCancelled };
  struct Case {
    Action action;
    Answer answer;
    bool goesOn;
  } cases[] = {
      {Close, Cancel, false},    {Close, Discard, true},       {Close, SaveFirst, true},
      {Close, SaveFails, false}, {Exit, SaveCancelled, false}, {Exit, Discard, true},
      {New, Cancel, false},      {New, Discard, true},         {Open, SaveLast, true},
      {Open, Cancel, false},     {Drop, Cancel, false},        {Drop, SaveFirst, true},
  };
  EXPECT_EQ(QKeySequence(QStringLiteral("Ctrl+X")), [&] {
    auto w = makeWindow();
    return w->action(TAction::AFileExit)->shortcut();
  }());
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "action " << c.action << " answer " << c.answer);
    dialogs_.calls.clear();
    dialogs_.messageAnswers.clear();
    dialogs_.fileAnswers.clear();
    dialogs_.saveFilterAnswer = 4;  // XML
    dialogs_.newAnswer = [](TNewDlg&) { return true; };
    auto w = makeWindow();
    showAndSettle(*w);
    const QString saved = dataPath(QStringLiteral("saved%1.xml").arg(++k));
    if (c.answer == SaveLast) {
      dialogs_.fileAnswers = {saved};
      w->action(TAction::AFileSave)->trigger();
      settle(*w);
      ASSERT_TRUE(QFileInfo::exists(saved));
      QFile::remove(saved);  // "Save Last" writes it again
    }
    w->action(TAction::AShapeOctagon)->trigger();
    settle(*w);
    ASSERT_TRUE(w->isWindowModified());
    const QByteArray shape(reinterpret_cast<const char*>(&w->session().CS().CP),
                           sizeof(w->session().CS().CP));
    dialogs_.calls.clear();

    switch (c.answer) {
      case Cancel:
        dialogs_.messageAnswers = {QMessageBox::Cancel};
        break;
      case Discard:
        dialogs_.messageAnswers = {QMessageBox::Discard};
        break;
      case SaveFirst:
        dialogs_.messageAnswers = {QMessageBox::Save};
        dialogs_.fileAnswers = {saved};
        break;
      case SaveLast:
        dialogs_.messageAnswers = {QMessageBox::Save};
        break;
      case SaveFails:
        dialogs_.messageAnswers = {QMessageBox::Save, QMessageBox::Ok};
        dialogs_.fileAnswers = {dataPath("no/such/folder/x.xml")};
        break;
      case SaveCancelled:
        dialogs_.messageAnswers = {QMessageBox::Save};
        dialogs_.fileAnswers = {QString()};
        break;
    }
    if (c.action == Open) dialogs_.fileAnswers.push_back(ring);
    switch (c.action) {
      case Close:
        w->close();
        break;
      case Exit:
        w->action(TAction::AFileExit)->trigger();
        break;
      case New:
        w->action(TAction::AFileNew)->trigger();
        break;
      case Open:
        w->action(TAction::AFileLoad)->trigger();
        break;
      case Drop: {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(ring)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(w->editView(), &enter);
        QDropEvent e(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->editView(), &e);
        break;
      }
    }
    settle(*w);

    ASSERT_FALSE(dialogs_.calls.empty());
    const auto& ask = dialogs_.calls.front();
    EXPECT_EQ(ask.kind, QStringLiteral("message"));
    EXPECT_EQ(ask.text, c.answer == SaveLast ? QStringLiteral("Save changes to saved%1.xml?").arg(k)
                                             : QStringLiteral("Save changes to Untitled?"));
    EXPECT_EQ(ask.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    const bool saving = c.answer == SaveFirst || c.answer == SaveLast;
    EXPECT_EQ(QFileInfo::exists(saved), saving);
    if (c.answer == SaveFirst || c.answer == SaveFails || c.answer == SaveCancelled) {
      EXPECT_EQ(dialogs_.callsOf("save").size(), 1u);
    }
    if (c.answer == SaveLast) {
      EXPECT_TRUE(dialogs_.callsOf("save").empty());
    }

    const bool closing = c.action == Close || c.action == Exit;
    const bool same = shape == QByteArray(reinterpret_cast<const char*>(&w->session().CS().CP),
                                          sizeof(w->session().CS().CP));
    if (closing) {
      EXPECT_EQ(w->isVisible(), !c.goesOn);
    } else {
      EXPECT_EQ(same, !c.goesOn);
      EXPECT_TRUE(w->isVisible());
    }
    if (!c.goesOn) {
      EXPECT_TRUE(same);
      EXPECT_TRUE(w->isWindowModified());
      EXPECT_TRUE(dialogs_.callsOf("new").empty());
      EXPECT_TRUE(dialogs_.callsOf("open").empty());
    }
  }
}

TEST_F(MainWindowTest, ClosingWritesTheSettings) {
  auto w = makeWindow();
  showAndSettle(*w);
  editSettings(*w, [](Settings& st) { st.FilterIndex = 4; });
  w->close();
  Settings read = SettingsDefaults();
  ASSERT_TRUE(SettingsLoad(read));
  EXPECT_EQ(read.FilterIndex, 4);
}

TEST_F(MainWindowTest, ManyRequestsCollapseIntoOnePass) {
  auto w = makeWindow();
  showAndSettle(*w);
  const int passes = w->idlePasses();
  for (int k = 0; k < 5; ++k) w->action(TAction::AEditSelectReverse)->trigger();
  EXPECT_TRUE(w->idleScheduled());
  QApplication::processEvents();
  EXPECT_EQ(w->idlePasses(), passes + 1);
  EXPECT_FALSE(w->idleScheduled());
}

}  // namespace
}  // namespace turnel

namespace turnel {
namespace {

// Pictures of the window for a person to look at, and how long one drag step takes at the
// largest grid: only when TURNEL_SCREENSHOT_DIR names a folder.
TEST_F(MainWindowTest, Tour) {
  const QByteArray dir = qgetenv("TURNEL_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "set TURNEL_SCREENSHOT_DIR to write the pictures";
  const QDir out(QString::fromLocal8Bit(dir));
  auto w = makeWindow();
  showAndSettle(*w);
  auto shoot = [&](QWidget* widget, const char* name) {
    EXPECT_TRUE(widget->grab().save(out.filePath(QString::fromLatin1(name) + ".png"))) << name;
  };
  shoot(w.get(), "window");

  for (const char* m : {"File", "Edit", "View"}) {
    QMenu* menu = topMenu(*w, m);
    w->updateActions();
    menu->popup(w->mapToGlobal(QPoint(400, 30)));
    QApplication::processEvents();
    shoot(menu, (std::string("menu_") + m).c_str());
    menu->hide();
  }
  w->popupMenu()->popup(w->mapToGlobal(QPoint(600, 300)));
  QApplication::processEvents();
  shoot(w->popupMenu(), "popup");
  w->popupMenu()->hide();

  // Everything selected, in Warp mode: the frame with its handles and the update button.
  w->action(TAction::AEditSelectAll)->trigger();
  w->editModeBox()->setCurrentIndex(1);
  emit w->editModeBox()->activated(1);
  settle(*w);
  shoot(w.get(), "warp");

  QFileDialog saveDialog(w.get());
  SetUpSaveDialog(saveDialog, TMainFrm::kSaveTitle, dataPath("model"), ShapeSaveFilter(), 3, true);
  saveDialog.show();
  QApplication::processEvents();
  shoot(&saveDialog, "save_dialog");
  saveDialog.hide();

  QMessageBox box(QMessageBox::Warning, "Warning", DisplayText(TMainFrm::kViewLevelWarning),
                  QMessageBox::Ok, w.get());
  box.show();
  QApplication::processEvents();
  shoot(&box, "view_level_warning");
  box.hide();

  // The largest grid: a drag of a profile point, timed per step (move + pass + paint).
  w->editModeBox()->setCurrentIndex(0);
  emit w->editModeBox()->activated(0);
  editSettings(*w, [](Settings& st) {
    st.DividedHorizontal = false;
    st.MeshSizeType = 2;
  });
  dialogs_.newAnswer = [](TNewDlg& d) {
    d.heightBox()->setCurrentIndex(d.heightBox()->findText("256"));
    d.widthBox()->setCurrentIndex(d.widthBox()->findText("256"));
    d.storeResult();
    return true;
  };
  w->action(TAction::AFileNew)->trigger();
  settle(*w);
  TSession& s = w->session();
  ASSERT_EQ(s.CS().CPMaxI, 257);
  EditView* view = w->editView();
  const QPointF at = s.Page().ToScreen(s.Page().Project(s.CS().CP[s.Page().CrSide][128]));
  QElapsedTimer t;
  mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  settle(*w);
  t.start();
  const int steps = 20;
  for (int k = 1; k <= steps; ++k) {
    mouse(view, QEvent::MouseMove, at + QPointF(2 * k, -k), Qt::NoButton, Qt::LeftButton);
    w->runIdleNow();
    view->repaint();
  }
  const double perStep = double(t.nsecsElapsed()) / 1e6 / steps;
  t.restart();
  mouse(view, QEvent::MouseButtonRelease, at + QPointF(2 * steps, -steps), Qt::LeftButton,
        Qt::NoButton);
  settle(*w);
  view->repaint();
  const double release = double(t.nsecsElapsed()) / 1e6;
  std::printf("257 x 257: %.1f ms per drag step, %.1f ms for the release\n", perStep, release);
  shoot(w.get(), "big_after_drag");
}

}  // namespace
}  // namespace turnel
