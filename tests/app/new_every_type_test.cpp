// "New ..." for every sculpt type: the dialog's choice of type and size gives the grid
// `turnel4-cli new` writes, byte for byte, under every "Divided Horizontal" and "Mesh
// Size Type" rule; the last type chosen is offered again, also after a restart.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QVector4D>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/dialog_seam.h"
#include "app/main_window.h"
#include "app/new_dialog.h"
#include "app/preview_view.h"
#include "cli_runner.h"
#include "settings/settings_store.h"
#include "window_harness.h"

namespace turnel {
namespace {

class NewDialogAnswers : public TDialogSeam {
 public:
  std::function<bool(TNewDlg&)> answer = [](TNewDlg&) { return false; };
  int preselectedType = -1;  // what the dialog showed at its last run
  bool RunNew(TNewDlg& dialog, const Settings& settings, int type, int w, int h) override {
    dialog.prepare(settings, type, w, h);
    preselectedType = dialog.typeBox()->currentIndex();
    return answer(dialog);
  }
  QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon, const QString&, const QString&,
                                      QMessageBox::StandardButtons) override {
    return QMessageBox::Discard;
  }
};

class NewEveryTypeTest : public test::WindowTest {
 protected:
  std::unique_ptr<TMainFrm> shownWindow() {
    TMainFrmOptions o;
    o.dialogs = &dialogs_;
    auto w = test::ShowWindow(o);
    w_ = w.get();
    return w;
  }
  static void settle(TMainFrm& w) { test::Settle(w); }
  // Chooses type and size as a user would: the list to pick from first, then the other.
  void choose(int type, int width, int height) {
    dialogs_.answer = [=, this](TNewDlg& d) {
      d.typeBox()->setCurrentIndex(type);
      // "Divided Horizontal" on: the width is picked and the heights follow, else the other
      // way round.
      const bool byWidth = w_->settings().DividedHorizontal;
      QComboBox* first = byWidth ? d.widthBox() : d.heightBox();
      const int firstValue = byWidth ? width : height;
      QComboBox* second = byWidth ? d.heightBox() : d.widthBox();
      const int secondValue = byWidth ? height : width;
      for (auto [box, value] : {std::pair{first, firstValue}, std::pair{second, secondValue}}) {
        const int k = box->findText(QString::number(value));
        EXPECT_GE(k, 0) << "the dialog does not offer " << value;
        box->setCurrentIndex(k);
      }
      d.storeResult();
      return true;
    };
  }
  static QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  NewDialogAnswers dialogs_;
  TMainFrm* w_ = nullptr;  // the window shownWindow made last
};

struct NewCase {
  int type;
  const char* cliType;
  bool dividedHorizontal;
  int meshSizeType;
  int width, height;  // faces
  bool alsoTga;
};

TEST_F(NewEveryTypeTest, EachTypeAndSizeIsTheGridTheCommandLineMakes) {
  CliRunner cli;
  ASSERT_TRUE(cli.ready()) << cli.program().toStdString();
  const NewCase cases[] = {
      // Every type, both split directions and the three "Mesh Size Type" rules.
      {0, "sphere", true, 0, 64, 16, true},   {0, "sphere", false, 2, 8, 128, false},
      {1, "torus", true, 1, 16, 256, false},  {2, "plane", true, 2, 16, 4, true},
      {2, "plane", false, 1, 128, 32, false}, {3, "cylinder", true, 1, 64, 128, false},
      // Sizes of several prims and of no square, whatever "Mesh Size Type" says.
      {3, "cylinder", true, 0, 256, 128, false}, {0, "sphere", false, 0, 4, 64, false},
  };
  auto w = shownWindow();
  for (const NewCase& c : cases) {
    const QString size = QStringLiteral("%1x%2").arg(c.width).arg(c.height);
    SCOPED_TRACE(std::string(c.cliType) + " " + size.toStdString() + " DH " +
                 std::to_string(c.dividedHorizontal) + " type " + std::to_string(c.meshSizeType));
    Settings next = w->settings();
    next.DividedHorizontal = c.dividedHorizontal;
    next.MeshSizeType = c.meshSizeType;
    w->session().SetSettings(next);
    choose(c.type, c.width, c.height);
    w->action(TAction::AFileNew)->trigger();
    settle(*w);
    ASSERT_EQ(int(w->session().CS().ScType), c.type);
    ASSERT_EQ(w->session().CS().CPMaxI, c.width + 1);
    ASSERT_EQ(w->session().CS().CPMaxJ, c.height + 1);

    const QStringList set{"--defaults", "--set",
                          QStringLiteral("Divided Horizontal=%1").arg(int(c.dividedHorizontal))};
    for (const char* ext : {".xml", ".tga"}) {
      if (QLatin1String(ext) == QLatin1String(".tga") && !c.alsoTga) continue;
      const QString base = QStringLiteral("%1-%2").arg(QLatin1String(c.cliType), size);
      const QString mine = home.filePath(base + ext);
      const QString theirs = cli.path(base + ext);
      QString error;
      ASSERT_EQ(w->session().ExportFile(mine, false, &error), SaveStatus::Saved)
          << error.toStdString();
      const CliResult r = cli.run(QStringList{"new", c.cliType, size, theirs} + set);
      ASSERT_EQ(r.code, 0) << r.err.toStdString();
      const QByteArray a = bytes(mine), b = bytes(theirs);
      EXPECT_FALSE(a.isEmpty());
      EXPECT_TRUE(a == b) << ext << " differs from turnel4-cli new";
    }
  }
}

TEST_F(NewEveryTypeTest, TheLastChoiceIsOfferedAgainAndKeptInSetupIni) {
  {
    auto w = shownWindow();
    // Before any choice: the current shape's type, the start sphere.
    w->action(TAction::AFileNew)->trigger();
    EXPECT_EQ(dialogs_.preselectedType, 0);
    choose(2, 32, 32);
    w->action(TAction::AFileNew)->trigger();
    settle(*w);
    EXPECT_EQ(w->statusField(0)->text(), QStringLiteral("SculptType:PLANE"));
    EXPECT_EQ(w->settings().NewSculptType, 2);
    dialogs_.answer = [](TNewDlg&) { return false; };
    w->action(TAction::AFileNew)->trigger();
    EXPECT_EQ(dialogs_.preselectedType, 2);
  }
  // The window wrote Setup.ini when it went; the next one starts with a sphere but offers
  // the plane.
  QFile ini(QString::fromStdString(SettingsDefaultPath()));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ini.readAll().contains("New Sculpt Type=2"));
  auto w = shownWindow();
  EXPECT_EQ(w->session().CS().ScType, SCTYPE_SPHERE);
  w->action(TAction::AFileNew)->trigger();
  EXPECT_EQ(dialogs_.preselectedType, 2);
}

// A new plane starts its preview at an angle that shows its face: the start angles look
// along the sheet, which then covers no width of the view at all.
TEST_F(NewEveryTypeTest, ANewPlaneShowsItsFace) {
  auto w = shownWindow();
  PreviewView* view = w->previewView();
  if (!view) GTEST_SKIP() << "no OpenGL on this display";
  // The smaller side of the box the grid's points cover on the screen (device coordinates).
  auto spread = [&] {
    const TCS& cs = w->session().CS();
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (int i = 0; i < cs.CPMaxI; ++i)
      for (int j = 0; j < cs.CPMaxJ; ++j) {
        const TDbl3D& p = cs.CP[i][j];
        // The mesh's own axes: shape x -> X, shape z -> -Y, shape y -> Z.
        const QVector4D c =
            view->meshToClip() * QVector4D(float(p[0]), float(-p[2]), float(p[1]), 1);
        const double at[2] = {c.x() / c.w(), c.y() / c.w()};
        for (int k = 0; k < 2; ++k) {
          lo[k] = std::min(lo[k], at[k]);
          hi[k] = std::max(hi[k], at[k]);
        }
      }
    return std::min(hi[0] - lo[0], hi[1] - lo[1]);
  };
  EXPECT_EQ(view->rotationX(), 0);
  EXPECT_EQ(view->rotationY(), 0);
  choose(2, 32, 32);
  w->action(TAction::AFileNew)->trigger();
  settle(*w);
  ASSERT_EQ(w->session().CS().ScType, SCTYPE_PLANE);
  EXPECT_EQ(view->rotationX(), TMainFrm::kPlaneRotationX);
  EXPECT_EQ(view->rotationY(), TMainFrm::kPlaneRotationY);
  EXPECT_GT(spread(), 0.3);
  // What the start angles showed: the sheet edge-on.
  view->setView(0, 0, view->cameraZ());
  EXPECT_LT(spread(), 0.01);
  // A view the user turned is left as it is.
  view->setView(10, 20, view->cameraZ());
  w->action(TAction::AFileNew)->trigger();
  settle(*w);
  EXPECT_EQ(view->rotationX(), 10);
  EXPECT_EQ(view->rotationY(), 20);
}

}  // namespace
}  // namespace turnel
