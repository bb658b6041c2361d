// What a newcomer relies on: the guide names every command of the window, every command
// has a status-bar tip and every control a tooltip, "Mouse and Keyboard" is the guide's
// own page and lists every shortcut, F1 opens the guide, View > Fit and Reset Zoom centre
// the shape, a middle-button drag moves the selection as Alt + drag does, and the preview
// follows a drag while the release stays one undo step.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <memory>

#include "app/about_dialog.h"
#include "app/collada_dialog.h"
#include "app/dialog_seam.h"
#include "app/edit_view.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/new_dialog.h"
#include "app/preview_view.h"
#include "app/setup_dialog.h"
#include "app/upload_check_dialog.h"
#include "app/window_tips.h"
#include "preview/preview_mesh.h"
#include "settings/settings_store.h"
#include "window_harness.h"

namespace turnel {
namespace {

// No dialog is ever shown: every question is cancelled.
class SilentDialogs : public TDialogSeam {
 public:
  QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, int*,
                       bool) override {
    return {};
  }
  QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon, const QString&, const QString&,
                                      QMessageBox::StandardButtons) override {
    return QMessageBox::Cancel;
  }
  bool RunNew(TNewDlg&, const Settings&, int, int, int) override { return false; }
  void RunSetup(TSetupDlg&, Settings&) override {}
  bool RunCollada(TColladaDlg&, Settings&) override { return false; }
  void RunAbout(TAboutDlg&) override {}
  void RunUploadCheck(TUploadCheckDlg&) override {}
};

class HelpAndTipsTest : public test::WindowTest {
 protected:
  std::unique_ptr<TMainFrm> shownWindow() {
    TMainFrmOptions o;
    o.dialogs = &dialogs_;
    return test::ShowWindow(o);
  }
  static void settle(TMainFrm& w) { test::Settle(w); }

  SilentDialogs dialogs_;
};

// The caption a command is known by: the table's (the window may show a file name in it).
QString captionOf(const TMainFrm& w, const QAction* a) {
  for (const TActionDef& def : ActionTable())
    if (w.action(def.id) == a) return QString::fromLatin1(def.caption);
  return a->text().remove(u'&');
}

QString escaped(const QString& s) { return s.toHtmlEscaped(); }

TEST_F(HelpAndTipsTest, TheGuideNamesEveryCommandAndEveryCommandHasAStatusTip) {
  auto w = shownWindow();
  const QString guide = GuideHtml();
  ASSERT_FALSE(guide.isEmpty()) << "the guide is missing from the resources";
  int commands = 0;
  for (QAction* a : w->actions()) {
    const QString name = a->objectName();
    if (name.isEmpty() || a->isSeparator()) continue;
    ++commands;
    const QString caption = captionOf(*w, a);
    const std::string who = name.toStdString() + " (\"" + caption.toStdString() + "\")";
    EXPECT_FALSE(a->statusTip().isEmpty())
        << "the command " << who << " has no status tip: add it to kCommandTips in "
        << "src/app/window_tips.cpp";
    const qsizetype at = guide.indexOf(QStringLiteral("name=\"%1\"").arg(name));
    if (at < 0) {
      ADD_FAILURE() << "the command " << who << " is not in the guide: add an entry "
                    << "<a name=\"" << name.toStdString() << "\"></a><b>" << caption.toStdString()
                    << "</b> to resources/help/guide.html";
      continue;
    }
    EXPECT_TRUE(guide.mid(at, 160).contains(QStringLiteral("<b>") + escaped(caption)))
        << "the guide's entry for " << who << " does not name its caption";
  }
  // The table's commands (less the two sub-menus) and the two of the Help menu, at least.
  EXPECT_GE(commands, int(ActionTable().size()));
  EXPECT_TRUE(CommandStatusTip(QStringLiteral("NoSuchCommand")).isEmpty());
}

TEST_F(HelpAndTipsTest, MouseAndKeyboardIsPartOfTheGuideAndListsEveryShortcut) {
  const QString page = MouseKeyboardHtml();
  const QString guide = GuideHtml();
  ASSERT_FALSE(page.isEmpty());
  // The guide takes the page's body whole, so both say the same.
  const QRegularExpression body(QStringLiteral("<body>(.*)</body>"),
                                QRegularExpression::DotMatchesEverythingOption);
  const QString pageBody = body.match(page).captured(1);
  ASSERT_FALSE(pageBody.isEmpty());
  EXPECT_TRUE(guide.contains(pageBody));
  EXPECT_FALSE(guide.contains(QStringLiteral("<!-- mouse and keyboard -->")));

  // Every shortcut of the window is a cell of the page's tables.
  QList<QKeySequence> listed;
  const QRegularExpression cell(QStringLiteral("<td>([^<]*)</td>"));
  for (auto m = cell.globalMatch(page); m.hasNext();) {
    const QKeySequence k =
        QKeySequence::fromString(m.next().captured(1).trimmed(), QKeySequence::PortableText);
    if (!k.isEmpty()) listed.push_back(k);
  }
  auto w = shownWindow();
  int shortcuts = 0;
  for (QAction* a : w->actions()) {
    if (a->shortcut().isEmpty()) continue;
    ++shortcuts;
    EXPECT_TRUE(listed.contains(a->shortcut()))
        << "the shortcut " << a->shortcut().toString().toStdString() << " of "
        << a->objectName().toStdString() << " (\"" << captionOf(*w, a).toStdString()
        << "\") is not in resources/help/mouse_keyboard.html";
  }
  EXPECT_GE(shortcuts, 19);

  // Every link inside the guide leads somewhere, every picture is in the resources.
  const QRegularExpression href(QStringLiteral("href=\"#([^\"]+)\""));
  for (auto m = href.globalMatch(guide); m.hasNext();) {
    const QString target = m.next().captured(1);
    EXPECT_TRUE(guide.contains(QStringLiteral("name=\"%1\"").arg(target)))
        << "the guide links to #" << target.toStdString() << ", which it does not have";
  }
  const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
  int pictures = 0;
  for (auto m = img.globalMatch(guide); m.hasNext();) {
    const QString src = m.next().captured(1);
    ++pictures;
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + src)) << src.toStdString();
  }
  EXPECT_GE(pictures, 3);
}

bool isControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
         qobject_cast<const EditView*>(w) || qobject_cast<const PreviewView*>(w);
}

// The controls of `root` that lack a tooltip, by class, name and text. A control's own
// parts (a spin box's line edit, a list's scroll bars) belong to it and are skipped.
QStringList controlsWithoutTooltip(const QWidget* root) {
  QStringList out;
  for (const QWidget* w : root->findChildren<QWidget*>()) {
    if (!isControl(w)) continue;
    bool part = false;
    // Menus have their commands' status tips instead.
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
      part =
          part || isControl(p) || qobject_cast<const QMenuBar*>(p) || qobject_cast<const QMenu*>(p);
    if (part || !w->toolTip().isEmpty()) continue;
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    out << QStringLiteral("%1 %2 \"%3\" in %4")
               .arg(QLatin1String(w->metaObject()->className()), w->objectName(), text,
                    QLatin1String(root->metaObject()->className()));
  }
  return out;
}

TEST_F(HelpAndTipsTest, EveryControlOfTheWindowAndTheDialogsHasATooltip) {
  auto w = shownWindow();
  w->CreateDialogs();
  w->action(TAction::AHelpAbout)->trigger();  // makes nothing new; the dialogs exist
  w->findChild<QAction*>(QStringLiteral("AHelpContents"))->trigger();
  THelpWindow* help = HelpWindowOf(w.get());
  ASSERT_NE(help, nullptr);
  TUploadCheckDlg upload;
  const QWidget* roots[] = {
      w.get(), w->newDialog(), w->setupDialog(), w->colladaDialog(), w->aboutDialog(), &upload,
      help};
  int controls = 0;
  for (const QWidget* root : roots) {
    for (const QWidget* c : root->findChildren<QWidget*>()) controls += isControl(c) ? 1 : 0;
    const QStringList missing = controlsWithoutTooltip(root);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral("\n")).toStdString();
  }
  EXPECT_GE(controls, 40);
  // One short sentence each.
  for (const QWidget* root : roots) {
    for (const QWidget* c : root->findChildren<QWidget*>()) {
      if (isControl(c) && !c->toolTip().isEmpty()) {
        EXPECT_LE(c->toolTip().size(), 120) << c->toolTip().toStdString();
      }
    }
  }
  help->close();
}

TEST_F(HelpAndTipsTest, F1OpensTheGuideAndMouseAndKeyboardItsPage) {
  auto w = shownWindow();
  EXPECT_EQ(HelpWindowOf(w.get()), nullptr);
  // From any state: here in the middle of a drag in the edit view.
  TSession& s = w->session();
  EditView* view = w->editView();
  const QPointF at = s.Page().ToScreen(s.Page().Project(s.CS().CP[s.Page().CrSide][16]));
  QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  EXPECT_TRUE(test::PressShortcut(*w, QKeySequence(Qt::Key_F1)));
  THelpWindow* help = HelpWindowOf(w.get());
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle(), QStringLiteral("TURNEL4 Help"));
  EXPECT_EQ(help->browser()->source(), QUrl(QString::fromLatin1(kGuideUrl)));
  const QString text = help->browser()->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("First steps")));
  EXPECT_TRUE(text.contains(QStringLiteral("Mouse and Keyboard")));
  EXPECT_TRUE(text.contains(QStringLiteral("follows")));
  QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &release);

  // A link inside the guide, and Back.
  help->browser()->setSource(QUrl(QString::fromLatin1(kGuideUrl) + "#AViewFit"));
  EXPECT_TRUE(help->backButton()->isEnabled());
  help->backButton()->click();
  EXPECT_FALSE(help->backButton()->isEnabled());

  w->findChild<QAction*>(QStringLiteral("AHelpMouseKeyboard"))->trigger();
  EXPECT_EQ(HelpWindowOf(w.get()), help);  // one help window
  EXPECT_EQ(help->browser()->source(), QUrl(QString::fromLatin1(kMouseKeyboardUrl)));
  EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Space + drag")));
  EXPECT_FALSE(help->browser()->toPlainText().contains(QStringLiteral("First steps")));
  // Escape closes it, as it closes a dialog; the main window keeps its own keys.
  EXPECT_TRUE(test::PressShortcut(*help, QKeySequence(Qt::Key_Escape)));
  EXPECT_FALSE(help->isVisible());
  EXPECT_TRUE(w->isVisible());
}

// The pixel box of every point of the shape as the edit view draws the section: on both
// sides of the axis.
QRectF shapeBox(TSession& s) {
  QRectF box;
  for (int i = 0; i < s.CS().CPMaxI; ++i)
    for (int j = 0; j < s.CS().CPMaxJ; ++j) {
      const TDbl2D q = s.Page().Project(s.CS().CP[i][j]);
      for (const TDbl2D& side : {q, TDbl2D{-q[0], q[1]}}) {
        const QRectF p(s.Page().ToScreen(side), QSizeF(0.01, 0.01));
        box = box.isNull() ? p : box.united(p);
      }
    }
  return box;
}

TEST_F(HelpAndTipsTest, FitShowsTheWholeShapeCentredAndResetZoomCentres) {
  auto w = shownWindow();
  TSession& s = w->session();
  const QRectF view(QPointF(0, 0), QSizeF(w->editView()->size()));
  for (TAction zoom : {TAction::AViewZoom8, TAction::AViewZoom2}) {
    w->action(zoom)->trigger();
    s.Page().Edit_X = 150;
    s.Page().Edit_Y = -90;
    w->action(TAction::AViewFit)->trigger();
    settle(*w);
    const QRectF box = shapeBox(s);
    EXPECT_TRUE(view.contains(box)) << box.x() << " " << box.y() << " " << box.width();
    EXPECT_NEAR(box.center().x(), view.center().x(), 1.5);
    EXPECT_NEAR(box.center().y(), view.center().y(), 1.5);
    EXPECT_GT(std::max(box.width() / view.width(), box.height() / view.height()), 0.85);
  }
  w->action(TAction::AViewZoom5)->trigger();
  s.Page().Edit_X = 40;
  s.Page().Edit_Y = 25;
  w->action(TAction::APopupResetZoom)->trigger();
  settle(*w);
  EXPECT_EQ(s.Page().Edit_Zoom, kZoomDefault);
  EXPECT_EQ(s.Page().Edit_X, 0);
  EXPECT_EQ(s.Page().Edit_Y, 0);
  // Neither is an edit of the shape.
  EXPECT_FALSE(w->action(TAction::AEditUndo)->isEnabled());
}

void mouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, p, w->mapToGlobal(p), button, held, mods);
  QApplication::sendEvent(w, &e);
}

std::unique_ptr<TCS> copyOf(const TCS& cs) {
  auto out = NewTCS();
  *out = cs;
  return out;
}

bool samePoints(const TCS& a, const TCS& b) {
  return a.CPMaxI == b.CPMaxI && a.CPMaxJ == b.CPMaxJ &&
         std::memcmp(&a.CP, &b.CP, sizeof(a.CP)) == 0;
}

TEST_F(HelpAndTipsTest, MiddleButtonDragMovesTheSelectionAsAltDragDoes) {
  auto w = shownWindow();
  TSession& s = w->session();
  EditView* view = w->editView();
  w->action(TAction::AEditSelectAll)->trigger();
  settle(*w);
  const auto start = copyOf(s.CS());
  // Far from every point and from the frame.
  const QPointF from(5, 5), to(25, 15);

  mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
  mouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
  mouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
  settle(*w);
  const auto byAlt = copyOf(s.CS());
  ASSERT_FALSE(samePoints(*byAlt, *start));
  w->action(TAction::AEditUndo)->trigger();
  settle(*w);
  ASSERT_TRUE(samePoints(s.CS(), *start));

  mouse(view, QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
  mouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::MiddleButton);
  mouse(view, QEvent::MouseButtonRelease, to, Qt::MiddleButton, Qt::NoButton);
  settle(*w);
  EXPECT_TRUE(samePoints(s.CS(), *byAlt));
  EXPECT_FALSE(w->popupMenu()->isVisible());  // the pop-up is the right button's
  // One undo step, as the left-button drag.
  w->action(TAction::AEditUndo)->trigger();
  settle(*w);
  EXPECT_TRUE(samePoints(s.CS(), *start));
}

TEST_F(HelpAndTipsTest, ThePreviewFollowsADragAndTheReleaseIsOneUndoStep) {
  auto w = shownWindow();
  PreviewView* preview = w->previewView();
  if (!preview) GTEST_SKIP() << "no OpenGL on this display";
  TSession& s = w->session();
  EditView* view = w->editView();
  const auto start = copyOf(s.CS());
  const std::vector<TPreviewVertex> before = preview->vertices();
  auto meshOfShape = [&] {
    TPreviewMesh m;
    PreviewMeshBuild(s.CS(), s.ViewPreviewOptions(), s.ObjectSize(), m);
    return m.Vertices;
  };
  auto same = [](const std::vector<TPreviewVertex>& a, const std::vector<TPreviewVertex>& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(TPreviewVertex)) == 0;
  };
  ASSERT_TRUE(same(before, meshOfShape()));

  const QPointF at = s.Page().ToScreen(s.Page().Project(s.CS().CP[s.Page().CrSide][16]));
  mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  settle(*w);
  EXPECT_FALSE(w->dragPreviewScheduled());  // a press moves nothing
  for (int k = 1; k <= 3; ++k) {
    mouse(view, QEvent::MouseMove, at + QPointF(12 * k, 0), Qt::NoButton, Qt::LeftButton);
    // The edit view's pass never waits for the preview: it runs on its own.
    EXPECT_TRUE(w->idleScheduled());
    EXPECT_TRUE(w->runIdleNow());
    EXPECT_TRUE(w->dragPreviewScheduled());
    EXPECT_TRUE(w->runDragPreviewNow());
    EXPECT_TRUE(same(preview->vertices(), meshOfShape())) << "step " << k;
    EXPECT_FALSE(same(preview->vertices(), before));
  }
  // Moves between two preview frames make one frame: the latest shape.
  mouse(view, QEvent::MouseMove, at + QPointF(40, 4), Qt::NoButton, Qt::LeftButton);
  mouse(view, QEvent::MouseMove, at + QPointF(44, 6), Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(w->runDragPreviewNow());
  EXPECT_FALSE(w->runDragPreviewNow());
  EXPECT_TRUE(same(preview->vertices(), meshOfShape()));
  // Nothing is in the undo ring until the release, which makes one step.
  EXPECT_FALSE(w->action(TAction::AEditUndo)->isEnabled());
  mouse(view, QEvent::MouseButtonRelease, at + QPointF(44, 6), Qt::LeftButton, Qt::NoButton);
  settle(*w);
  EXPECT_FALSE(w->dragPreviewScheduled());
  EXPECT_TRUE(same(preview->vertices(), meshOfShape()));
  w->action(TAction::AEditUndo)->trigger();
  settle(*w);
  EXPECT_TRUE(samePoints(s.CS(), *start));
  EXPECT_TRUE(same(preview->vertices(), before));

  // A warp waits for "Update": no preview frame while its handles are dragged.
  w->action(TAction::AEditSelectAll)->trigger();
  w->editModeBox()->setCurrentIndex(1);
  emit w->editModeBox()->activated(1);
  settle(*w);
  const QPointF corner = s.Page().ToScreen(s.CS().R1.r00);
  mouse(view, QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
  mouse(view, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
  mouse(view, QEvent::MouseMove, corner + QPointF(15, 10), Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(s.WarpPending());
  EXPECT_FALSE(w->dragPreviewScheduled());
  mouse(view, QEvent::MouseButtonRelease, corner + QPointF(15, 10), Qt::LeftButton, Qt::NoButton);
  w->editModeBox()->setCurrentIndex(0);
  emit w->editModeBox()->activated(0);
  settle(*w);

  // A pan moves no point: no preview frame.
  view->setFocus();
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(view, &space);
  mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  mouse(view, QEvent::MouseMove, at + QPointF(30, 30), Qt::NoButton, Qt::LeftButton);
  EXPECT_FALSE(w->dragPreviewScheduled());
  mouse(view, QEvent::MouseButtonRelease, at + QPointF(30, 30), Qt::LeftButton, Qt::NoButton);
  QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(view, &spaceUp);
  settle(*w);
}

// A drag on a grid of more than 129 points a side draws its preview frames from every
// second point; the release brings back the view level.
TEST(DragPreview, AVeryLargeGridIsDrawnCoarserWhileDragged) {
  TSession s;
  s.ResizeView(640, 640);
  s.Start();
  s.NewShape(SCTYPE_SPHERE, 256, 256);
  s.Idle();
  ASSERT_EQ(s.Mesh().nI, 257);
  const QPointF at = s.Page().ToScreen(s.Page().Project(s.CS().CP[s.Page().CrSide][128]));
  auto event = [&](double dx) {
    TEditMouse m;
    m.X = float(at.x() + dx);
    m.Y = float(at.y());
    return m;
  };
  s.MouseDown(event(0));
  s.MouseMove(event(10));
  ASSERT_TRUE(s.DragMeshPending());
  EXPECT_EQ(s.DragMesh().nI, 129);
  EXPECT_EQ(s.DragMesh().nJ, 129);
  EXPECT_FALSE(s.DragMeshPending());
  // A small view gets coarser frames: no more samples a side than one per four of its
  // pixels, within the grid's levels; a large one stays at every second point.
  const struct { int shown, samples; } views[] = {{1200, 129}, {516, 129}, {400, 65}, {100, 65}};
  for (const auto& v : views) EXPECT_EQ(s.DragMesh(v.shown).nI, v.samples) << v.shown;
  s.SetDragMeshMaxSide(0);
  EXPECT_EQ(s.DragMesh(100).nI, 257);  // no limit at all
  s.MouseMove(event(14));
  EXPECT_EQ(s.DragMesh().nI, 257);
  s.MouseUp(event(14));
  EXPECT_TRUE(s.Idle().meshRebuilt);
  EXPECT_EQ(s.Mesh().nI, 257);
  EXPECT_EQ(s.Mesh().Vertices[128 * 257 + 64].X, s.DragMesh().Vertices[128 * 257 + 64].X);
}

}  // namespace
}  // namespace turnel
