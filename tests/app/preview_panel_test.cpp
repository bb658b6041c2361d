// The object size boxes and "Disp Frame": ranges, what the user's changes report, and
// that showing values from the program reports nothing.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>

#include <utility>
#include <vector>

#include "app/preview_panel.h"

namespace turnel {
namespace {

// Records the panel's signals.
struct Recorder {
  // The lambdas append in emission order: each size change as its tag and value, each "Disp Frame"
  // change as its new state.
  explicit Recorder(PreviewPanel& panel) {
    QObject::connect(&panel, &PreviewPanel::objectSizeChanged,
                     [this](int tag, double v) { sizes.emplace_back(tag, v); });
    QObject::connect(&panel, &PreviewPanel::cubeDispChanged,
                     [this](bool on) { cube.push_back(on); });
  }
  std::vector<std::pair<int, double>> sizes;
  std::vector<bool> cube;
};

// sendEvent delivers press and release synchronously, so the box has handled the key when this
// returns.
void typeKey(QWidget* w, int key, const QString& text) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &up);
}

TEST(PreviewPanel, BoxesAndCheckBox) {
  PreviewPanel panel;
  for (int tag = 0; tag < 3; ++tag) {
    const QDoubleSpinBox* box = panel.spinBox(tag);
    EXPECT_DOUBLE_EQ(box->minimum(), 0.001);
    EXPECT_DOUBLE_EQ(box->maximum(), 64);
    EXPECT_DOUBLE_EQ(box->singleStep(), 0.01);
    EXPECT_EQ(box->decimals(), 3);
    EXPECT_DOUBLE_EQ(box->value(), 1);
  }
  EXPECT_EQ(panel.cubeDispBox()->text(), "Disp Frame");
}

TEST(PreviewPanel, UserChangesAreReportedWithTheirTag) {
  PreviewPanel panel;
  Recorder rec(panel);
  panel.spinBox(1)->setValue(2.5);
  // stepUp adds the 0.01 step to the starting value 1, giving 1.01.
  panel.spinBox(2)->stepUp();
  ASSERT_EQ(rec.sizes.size(), 2u);
  EXPECT_EQ(rec.sizes[0].first, 1);
  EXPECT_DOUBLE_EQ(rec.sizes[0].second, 2.5);
  EXPECT_EQ(rec.sizes[1].first, 2);
  EXPECT_DOUBLE_EQ(rec.sizes[1].second, 1.01);
  // The box starts checked, so one click reports false.
  panel.cubeDispBox()->click();
  ASSERT_EQ(rec.cube.size(), 1u);
  EXPECT_FALSE(rec.cube[0]);
  // Box 0 was never touched and keeps its starting value 1.
  EXPECT_EQ(panel.objectSize(), (TDbl3D{1, 2.5, 1.01}));
}

TEST(PreviewPanel, TypedValueIsReportedOnceWhenComplete) {
  PreviewPanel panel;
  panel.show();
  Recorder rec(panel);
  QDoubleSpinBox* box = panel.spinBox(0);
  box->setFocus();
  // Selecting all makes the typed text replace the shown "1.000" instead of adding to it.
  box->selectAll();
  for (QChar c : QString("12.5"))
    typeKey(box, c == '.' ? Qt::Key_Period : Qt::Key_0 + c.digitValue(), QString(c));
  EXPECT_EQ(rec.sizes.size(), 0u);  // not at every key
  // Return ends the edit, and only then is the value reported, once.
  typeKey(box, Qt::Key_Return, QString());
  ASSERT_EQ(rec.sizes.size(), 1u);
  EXPECT_DOUBLE_EQ(rec.sizes[0].second, 12.5);
  panel.hide();
}

TEST(PreviewPanel, SettersShowWithoutReporting) {
  PreviewPanel panel;
  Recorder rec(panel);
  // Values set by the program must emit neither signal.
  panel.setObjectSize({0.25, 8, 64});
  panel.setCubeDisp(false);
  EXPECT_TRUE(rec.sizes.empty());
  EXPECT_TRUE(rec.cube.empty());
  EXPECT_EQ(panel.objectSize(), (TDbl3D{0.25, 8, 64}));
  EXPECT_FALSE(panel.cubeDisp());
  // The boxes' own limits hold whatever is passed in.
  panel.setObjectSize({0.0001, 100, 1});
  EXPECT_EQ(panel.objectSize(), (TDbl3D{0.001, 64, 1}));
}

}  // namespace
}  // namespace turnel
