// The Collada option dialog: its controls, round trips of the options, "Default", and
// that only OK writes the record it is handed.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "app/collada_dialog.h"
#include "app/collada_weight_view.h"
#include "qstring_print.h"
#include "session/export_weight.h"
#include "session/upload_check_run.h"
#include "settings/settings.h"

namespace turnel {
namespace {

using ColladaDialogTest = ::testing::Test;

TEST_F(ColladaDialogTest, Controls) {
  TColladaDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Collada Option");
  EXPECT_EQ(dlg.saveObj2Box()->text(), "Save .dae and .obj File");
  EXPECT_EQ(dlg.saveLodBox()->text(), "Save lowest/low/medium/high LoD");
  EXPECT_EQ(dlg.saveCubeBox()->text(), "Save Cube Phisics Shape");
  EXPECT_EQ(dlg.uploaderNamesBox()->text(), "Name Files for the Uploader");
  EXPECT_EQ(dlg.fitLevelsBox()->text(), "Fit Levels");
  ASSERT_EQ(dlg.optimizeBox()->count(), 3);
  EXPECT_EQ(dlg.optimizeBox()->itemText(0), "Not optimize vertices");
  EXPECT_EQ(dlg.optimizeBox()->itemText(1), "Optimize vertices - Keep UVMap");
  EXPECT_EQ(dlg.optimizeBox()->itemText(2), "Optimize vertices");
  EXPECT_DOUBLE_EQ(dlg.scaleBox()->minimum(), 1);
  EXPECT_DOUBLE_EQ(dlg.scaleBox()->maximum(), 64);
  EXPECT_DOUBLE_EQ(dlg.scaleBox()->singleStep(), 0.01);
  EXPECT_DOUBLE_EQ(dlg.hardAngleBox()->minimum(), 0);
  EXPECT_DOUBLE_EQ(dlg.hardAngleBox()->maximum(), 180);
  EXPECT_DOUBLE_EQ(dlg.hardAngleBox()->singleStep(), 0.001);
  EXPECT_EQ(dlg.defaultButton()->text(), "Default");
  EXPECT_EQ(dlg.size(), QSize(284, 176).expandedTo(dlg.minimumSizeHint()));
}

TEST_F(ColladaDialogTest, RoundTripKeepsSinglePrecision) {
  Settings s;
  s.Scale = 2.5;
  s.HardAngle = 33.125;
  s.OptimizeMesh = 2;
  s.SaveOBJ2 = true;
  s.SaveLOD = false;
  s.SaveCubePhisics = false;
  s.UploaderNames = true;
  s.FitLevels = true;
  s.FitError = 2.5;  // not shown, kept
  TColladaDlg dlg;
  dlg.showValues(s);
  Settings out;
  dlg.storeValues(out);
  EXPECT_EQ(out.Scale, 2.5);
  EXPECT_EQ(out.HardAngle, 33.125);
  EXPECT_EQ(out.OptimizeMesh, 2);
  EXPECT_TRUE(out.SaveOBJ2);
  EXPECT_FALSE(out.SaveLOD);
  EXPECT_FALSE(out.SaveCubePhisics);
  EXPECT_TRUE(out.UploaderNames);
  EXPECT_TRUE(out.FitLevels);
  EXPECT_EQ(out.FitError, 2.5);

  // A value that a float cannot hold exactly is stored as the float nearest to it.
  dlg.hardAngleBox()->setValue(75.3);
  dlg.storeValues(out);
  EXPECT_EQ(out.HardAngle, double(75.3f));
}

TEST_F(ColladaDialogTest, DefaultAndCancel) {
  Settings s;
  s.Scale = 10;
  s.HardAngle = 12;
  s.OptimizeMesh = 1;
  s.SaveOBJ2 = true;
  s.SaveLOD = false;
  s.SaveCubePhisics = false;
  s.UploaderNames = true;
  s.FitLevels = true;
  s.Grid = 5;  // not an option of this dialog
  const Settings before = s;
  TColladaDlg dlg;

  QTimer::singleShot(0, &dlg, [&] {
    EXPECT_DOUBLE_EQ(dlg.scaleBox()->value(), 10);
    dlg.defaultButton()->click();
    EXPECT_DOUBLE_EQ(dlg.scaleBox()->value(), 1);
    EXPECT_DOUBLE_EQ(dlg.hardAngleBox()->value(), 75);
    EXPECT_EQ(dlg.optimizeBox()->currentIndex(), 0);
    EXPECT_TRUE(dlg.saveLodBox()->isChecked());
    EXPECT_FALSE(dlg.saveObj2Box()->isChecked());
    EXPECT_TRUE(dlg.saveCubeBox()->isChecked());
    EXPECT_FALSE(dlg.uploaderNamesBox()->isChecked());
    EXPECT_FALSE(dlg.fitLevelsBox()->isChecked());
    dlg.cancelButton()->click();
  });
  EXPECT_FALSE(dlg.Execute(s));
  EXPECT_EQ(s.Scale, before.Scale);
  EXPECT_EQ(s.HardAngle, before.HardAngle);
  EXPECT_EQ(s.OptimizeMesh, before.OptimizeMesh);
  EXPECT_EQ(s.SaveOBJ2, before.SaveOBJ2);
  EXPECT_EQ(s.SaveLOD, before.SaveLOD);
  EXPECT_EQ(s.SaveCubePhisics, before.SaveCubePhisics);
  EXPECT_EQ(s.UploaderNames, before.UploaderNames);
  EXPECT_EQ(s.FitLevels, before.FitLevels);

  QTimer::singleShot(0, &dlg, [&] {
    dlg.defaultButton()->click();
    dlg.okButton()->click();
  });
  EXPECT_TRUE(dlg.Execute(s));
  EXPECT_EQ(s.Scale, 1);
  EXPECT_EQ(s.HardAngle, 75);
  EXPECT_EQ(s.OptimizeMesh, 0);
  EXPECT_FALSE(s.SaveOBJ2);
  EXPECT_TRUE(s.SaveLOD);
  EXPECT_TRUE(s.SaveCubePhisics);
  EXPECT_FALSE(s.UploaderNames);
  EXPECT_FALSE(s.FitLevels);
  EXPECT_EQ(s.Grid, 5);
}

// Waits until the weight view shows the figure last asked for.
bool Settled(const TColladaWeightView& view) {
  QElapsedTimer t;
  t.start();
  while (view.pending() && t.elapsed() < 20000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  QApplication::processEvents();
  return !view.pending();
}

// The figure the check gives for the dialog's options.
QString Expected(const std::shared_ptr<const TCS>& cs, const TColladaDlg& dlg) {
  Settings s;
  dlg.storeValues(s);
  ExportWeigher weigher(cs, {1, 1, 1});
  return QStringLiteral("Download weight  %1")
      .arg(QString::number(weigher.weigh(ColladaCheckOptionsOf(s, {1, 1, 1})).downloadWeight, 'f',
                           3));
}

// The land impact the check of the shape estimates for the dialog's options.
QString ExpectedImpact(const std::shared_ptr<const TCS>& cs, const TColladaDlg& dlg) {
  Settings s;
  dlg.storeValues(s);
  const UploadCheckRun run = UploadCheckShape(*cs, s, {1, 1, 1}, QStringLiteral("plane"));
  return QStringLiteral("Land impact  %1").arg(QString::number(run.report.landImpact, 'f', 3));
}

TEST_F(ColladaDialogTest, LiveFigureFollowsTheOptions) {
  std::shared_ptr<TCS> cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 33, 33, {});
  TColladaDlg dlg;
  TColladaWeightView& view = *dlg.weightView();
  EXPECT_EQ(view.weightLabel()->text(), "Download weight  \u2013");  // no shape yet
  EXPECT_EQ(view.landImpactLabel()->text(), "Land impact  \u2013");
  dlg.showValues(Settings{});
  dlg.setShape(cs, {1, 1, 1});
  dlg.show();
  ASSERT_TRUE(Settled(view));
  EXPECT_EQ(view.trianglesLabel()->text(), "Triangles  2048 \u00b7 512 \u00b7 128 \u00b7 32");
  const QString unoptimised = view.weightLabel()->text();
  EXPECT_EQ(unoptimised, Expected(cs, dlg));
  // Beside the weight, the land impact the check would estimate.
  EXPECT_EQ(view.landImpactLabel()->text(), ExpectedImpact(cs, dlg));

  // A flat plane merges into a few triangles: the figure drops at once.
  dlg.optimizeBox()->setCurrentIndex(1);
  ASSERT_TRUE(Settled(view));
  EXPECT_NE(view.weightLabel()->text(), unoptimised);
  EXPECT_EQ(view.weightLabel()->text(), Expected(cs, dlg));
  EXPECT_FALSE(view.trianglesLabel()->text().startsWith("Triangles  2048"));
  // The triangles come first, the weight greyed until it follows them.
  EXPECT_TRUE(view.weightLabel()->isEnabled());

  dlg.saveLodBox()->setChecked(false);
  ASSERT_TRUE(Settled(view));
  EXPECT_TRUE(view.trianglesLabel()->text().endsWith(" (high level only)"))
      << view.trianglesLabel()->text().toStdString();
  EXPECT_EQ(view.weightLabel()->text(), Expected(cs, dlg));

  // Typing in a spin box: one figure for the burst, that of the last value.
  int shown = 0;
  QObject::connect(&view, &TColladaWeightView::figureShown, [&] { ++shown; });
  for (const double scale : {1.5, 2.0, 2.5, 3.0, 3.5}) dlg.scaleBox()->setValue(scale);
  ASSERT_TRUE(Settled(view));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(view.weightLabel()->text(), Expected(cs, dlg));
  EXPECT_EQ(view.landImpactLabel()->text(), ExpectedImpact(cs, dlg));
  dlg.hide();

  // Closed, the dialog lets the shape and what it kept for it go.
  Settings s;
  QTimer::singleShot(0, &dlg, [&] { dlg.cancelButton()->click(); });
  EXPECT_FALSE(dlg.Execute(s));
  EXPECT_FALSE(view.hasShape());
  EXPECT_EQ(view.weightLabel()->text(), "Download weight  \u2013");
}

}  // namespace
}  // namespace turnel
