// The Setup dialog: showing settings, storing them back on OK, the Default button, and
// numbers that the lists do not hold.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/setup_dialog.h"
#include "settings/settings.h"

namespace turnel {
namespace {

QStringList items(const QComboBox* box) {
  QStringList out;
  for (int k = 0; k < box->count(); ++k) out << box->itemText(k);
  return out;
}

// Every field the dialog edits, compared one by one so that a failure names the field.
void expectSameEdited(const Settings& a, const Settings& b) {
  EXPECT_EQ(a.RotateDegreeF, b.RotateDegreeF);
  EXPECT_EQ(a.TwistDegreeF, b.TwistDegreeF);
  EXPECT_EQ(a.RearrangeType, b.RearrangeType);
  EXPECT_EQ(a.GridRad, b.GridRad);
  EXPECT_EQ(a.TgaSize, b.TgaSize);
  EXPECT_DOUBLE_EQ(a.GaussRadius, b.GaussRadius);
  EXPECT_EQ(a.SculptTransparent, b.SculptTransparent);
  EXPECT_EQ(a.SimplifiedDisplay, b.SimplifiedDisplay);
  EXPECT_EQ(a.FileOverWrite, b.FileOverWrite);
  EXPECT_EQ(a.FixedToAxis, b.FixedToAxis);
  EXPECT_EQ(a.AutoMaximize, b.AutoMaximize);
  EXPECT_EQ(a.MaximizeWithSymmetry, b.MaximizeWithSymmetry);
  EXPECT_EQ(a.AutoSplitBkImage, b.AutoSplitBkImage);
  EXPECT_EQ(a.ThreePanesDisplay, b.ThreePanesDisplay);
  EXPECT_EQ(a.SmartScrollBar, b.SmartScrollBar);
  EXPECT_EQ(a.OutputTextForVASKO, b.OutputTextForVASKO);
  EXPECT_EQ(a.DividedHorizontal, b.DividedHorizontal);
  EXPECT_EQ(a.PenColors, b.PenColors);
}

class SetupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale::c()); }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(SetupDialogTest, CaptionsListsAndHiddenControls) {
  TSetupDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Setup");
  EXPECT_EQ(items(dlg.comboBox(1)),
            QStringList({"15", "22.5", "30", "36", "45", "60", "72", "90", "180"}));
  const QStringList twist = {"1",    "5",  "5.625", "7.5", "10", "11.25", "15",
                             "22.5", "30", "36",    "45",  "60", "72"};
  EXPECT_EQ(items(dlg.comboBox(2)), twist);
  EXPECT_EQ(items(dlg.comboBox(3)), QStringList({"None", "Linear", "Parent", "by Subdivision"}));
  EXPECT_EQ(items(dlg.comboBox(4)), twist);
  EXPECT_EQ(items(dlg.comboBox(5)), QStringList({"64x64", "128x128"}));
  EXPECT_DOUBLE_EQ(dlg.gaussBox()->minimum(), 0);
  EXPECT_DOUBLE_EQ(dlg.gaussBox()->maximum(), 2.5);
  EXPECT_DOUBLE_EQ(dlg.gaussBox()->singleStep(), 0.01);
  EXPECT_EQ(dlg.checkBox(TSetupDlg::AutoRename)->text(), "Auto Rename");
  EXPECT_EQ(dlg.checkBox(TSetupDlg::CopyProtection)->text(), "Copy Protection by transparent");
  EXPECT_EQ(dlg.checkBox(TSetupDlg::OutputTextForVASKO)->text(), "Output text for VASKO");
  EXPECT_EQ(dlg.okButton()->text(), "OK");
  EXPECT_EQ(dlg.cancelButton()->text(), "Cancel");
  EXPECT_EQ(dlg.defaultButton()->text(), "Default");

  dlg.show();
  for (auto c : {TSetupDlg::CopyProtection, TSetupDlg::SimplifiedDisplay, TSetupDlg::AutoRename,
                 TSetupDlg::FixedToAxis, TSetupDlg::AutoMaximize, TSetupDlg::MaximizeWithSymmetry})
    EXPECT_TRUE(dlg.checkBox(c)->isVisible()) << dlg.checkBox(c)->text().toStdString();
  for (auto c : {TSetupDlg::AutoSplitBkImage, TSetupDlg::IndependentBitmapTab,
                 TSetupDlg::SmartScroll, TSetupDlg::OutputTextForVASKO})
    EXPECT_FALSE(dlg.checkBox(c)->isVisible()) << dlg.checkBox(c)->text().toStdString();
  EXPECT_FALSE(dlg.horizontalButton()->isVisible());
  EXPECT_EQ(dlg.size(), QSize(490, 311).expandedTo(dlg.minimumSizeHint()));
  dlg.hide();
}

TEST_F(SetupDialogTest, ShowThenStoreKeepsEverySetting) {
  Settings s;
  s.RotateDegreeF = 45;
  s.TwistDegreeF = 5.625;
  s.RearrangeType = 3;
  s.GridRad = 16;  // 22.5 degrees
  s.TgaSize = 128;
  s.GaussRadius = 0.75;
  s.SculptTransparent = true;
  s.SimplifiedDisplay = true;
  s.FileOverWrite = false;
  s.FixedToAxis = false;
  s.AutoMaximize = false;
  s.MaximizeWithSymmetry = false;
  s.AutoSplitBkImage = false;
  s.ThreePanesDisplay = true;
  s.SmartScrollBar = true;
  s.OutputTextForVASKO = false;
  s.DividedHorizontal = false;
  s.PenColors = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};

  TSetupDlg dlg;
  dlg.showValues(s);
  EXPECT_EQ(dlg.comboBox(4)->currentText(), "22.5");
  EXPECT_EQ(dlg.comboBox(5)->currentText(), "128x128");
  EXPECT_TRUE(dlg.checkBox(TSetupDlg::AutoRename)->isChecked());  // overwrite off
  EXPECT_TRUE(dlg.verticalButton()->isChecked());

  Settings out;
  dlg.storeValues(out);
  expectSameEdited(out, s);
  EXPECT_DOUBLE_EQ(out.ShiftRotateStep, 6.283185307179586 / 16);

  // And the opposite value of every switch.
  Settings d;  // built-in defaults
  dlg.showValues(d);
  Settings out2 = s;
  dlg.storeValues(out2);
  expectSameEdited(out2, d);
}

TEST_F(SetupDialogTest, UnlistedDegreesAreAppendedAndKept) {
  Settings s;
  s.RotateDegreeF = 12.5;
  s.TwistDegreeF = 0.125;
  TSetupDlg dlg;
  dlg.showValues(s);
  EXPECT_EQ(dlg.comboBox(1)->count(), 10);
  EXPECT_EQ(dlg.comboBox(1)->currentText(), "12.5");
  EXPECT_EQ(dlg.comboBox(2)->currentText(), "0.125");
  Settings out;
  dlg.storeValues(out);
  EXPECT_EQ(out.RotateDegreeF, 12.5);
  EXPECT_EQ(out.TwistDegreeF, 0.125);
  // Showing the same value again does not append it twice.
  dlg.showValues(s);
  EXPECT_EQ(dlg.comboBox(1)->count(), 10);
}

TEST_F(SetupDialogTest, ShiftRotateStepsNotInTheListShowTen) {
  for (int gridRad : {7, 0, -3}) {
    SCOPED_TRACE(gridRad);
    Settings s;
    s.GridRad = gridRad;
    TSetupDlg dlg;
    dlg.showValues(s);
    EXPECT_EQ(dlg.comboBox(4)->currentIndex(), 4);
    EXPECT_EQ(dlg.comboBox(4)->currentText(), "10");
    Settings out;
    dlg.storeValues(out);
    EXPECT_EQ(out.GridRad, 36);
  }
  // Every listed angle stores the nearest whole number of steps per turn.
  TSetupDlg dlg;
  const int expected[] = {360, 72, 64, 48, 36, 32, 24, 16, 12, 10, 8, 6, 5};
  for (int k = 0; k < 13; ++k) {
    dlg.comboBox(4)->setCurrentIndex(k);
    Settings out;
    dlg.storeValues(out);
    EXPECT_EQ(out.GridRad, expected[k]) << dlg.comboBox(4)->currentText().toStdString();
  }
}

TEST_F(SetupDialogTest, DefaultButtonLoadsTheDialogDefaults) {
  Settings s;
  s.RotateDegreeF = 90;
  s.TwistDegreeF = 1;
  s.RearrangeType = 0;
  s.GridRad = 72;
  s.TgaSize = 128;
  s.SculptTransparent = true;
  s.AutoSplitBkImage = false;
  s.ThreePanesDisplay = true;
  s.SimplifiedDisplay = true;
  s.SmartScrollBar = true;
  s.FileOverWrite = false;
  s.FixedToAxis = false;
  s.AutoMaximize = false;
  s.MaximizeWithSymmetry = false;
  s.OutputTextForVASKO = false;
  s.DividedHorizontal = false;
  s.PenColors = {1, 2, 3, 4};
  s.GaussRadius = 2;
  TSetupDlg dlg;
  dlg.showValues(s);
  dlg.defaultButton()->click();
  Settings out = s;
  dlg.storeValues(out);
  EXPECT_EQ(out.RotateDegreeF, 30);
  EXPECT_EQ(out.TwistDegreeF, 60);
  EXPECT_EQ(out.RearrangeType, 1);
  EXPECT_EQ(dlg.comboBox(4)->currentText(), "36");
  EXPECT_EQ(out.GridRad, 10);  // not the built-in 36
  EXPECT_EQ(out.TgaSize, 64);
  EXPECT_FALSE(out.SculptTransparent);
  EXPECT_TRUE(out.AutoSplitBkImage);
  EXPECT_FALSE(out.ThreePanesDisplay);
  EXPECT_FALSE(out.SimplifiedDisplay);
  EXPECT_FALSE(out.SmartScrollBar);
  EXPECT_TRUE(out.FileOverWrite);  // "Auto Rename" off
  EXPECT_TRUE(out.FixedToAxis);
  EXPECT_TRUE(out.AutoMaximize);
  EXPECT_TRUE(out.MaximizeWithSymmetry);
  EXPECT_TRUE(out.OutputTextForVASKO);
  EXPECT_TRUE(out.DividedHorizontal);
  EXPECT_EQ(out.PenColors,
            (std::array<std::uint32_t, 4>{0xFF000000u, 0xFFFF0000u, 0xFF0000FFu, 0xFFFFFFFFu}));
  EXPECT_DOUBLE_EQ(out.GaussRadius, 1.5);
}

TEST_F(SetupDialogTest, ExecuteStoresOnOkOnly) {
  Settings s;
  s.RotateDegreeF = 12.5;
  s.GridRad = 7;
  const Settings before = s;
  TSetupDlg dlg;

  // "Default" then "Cancel" changes nothing.
  QTimer::singleShot(0, &dlg, [&] {
    dlg.defaultButton()->click();
    dlg.cancelButton()->click();
  });
  dlg.Execute(s);
  expectSameEdited(s, before);
  EXPECT_EQ(s.GridRad, 7);

  // OK without touching anything: 12.5 stays, the unlisted step count becomes 36.
  QTimer::singleShot(0, &dlg, [&] { dlg.okButton()->click(); });
  dlg.Execute(s);
  EXPECT_EQ(s.RotateDegreeF, 12.5);
  EXPECT_EQ(s.GridRad, 36);
  EXPECT_DOUBLE_EQ(s.ShiftRotateStep, 6.283185307179586 / 36);

  // OK after a change stores it.
  QTimer::singleShot(0, &dlg, [&] {
    dlg.checkBox(TSetupDlg::AutoRename)->setChecked(true);
    dlg.comboBox(5)->setCurrentIndex(1);
    dlg.okButton()->click();
  });
  dlg.Execute(s);
  EXPECT_FALSE(s.FileOverWrite);
  EXPECT_EQ(s.TgaSize, 128);
}

TEST_F(SetupDialogTest, NumbersFollowTheLocaleBothWays) {
  // With a decimal comma the lists show commas, and what is shown reads back.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TSetupDlg dlg;
  EXPECT_EQ(dlg.comboBox(1)->itemText(1), "22,5");
  Settings s;
  s.RotateDegreeF = 22.5;
  s.TwistDegreeF = 11.25;
  s.GridRad = 64;  // 5.625 degrees
  dlg.showValues(s);
  EXPECT_EQ(dlg.comboBox(1)->count(), 9);  // found, not appended
  EXPECT_EQ(dlg.comboBox(4)->currentText(), "5,625");
  Settings out;
  dlg.storeValues(out);
  EXPECT_EQ(out.RotateDegreeF, 22.5);
  EXPECT_EQ(out.TwistDegreeF, 11.25);
  EXPECT_EQ(out.GridRad, 64);
}

}  // namespace
}  // namespace turnel
