// A shape opened from a file is edited from its own positions: a Shape preset run right
// after opening gives what it gives on the same shape made by New. The presets keep each
// point's direction from the snapshot, which before held the previous shape's grid: "Ball"
// on an opened 257 x 257 sphere made a ball 0.28 wide.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include "qstring_print.h"
#include "session/commands.h"
#include "session/session.h"

using namespace turnel;

namespace {

struct Grid {
  int width, height;  // faces
};

// The largest |x| and |y| of the shape.
std::pair<double, double> Spans(const TCS& cs) {
  double x = 0, y = 0;
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j) {
      x = std::max(x, std::fabs(cs.CP[i][j][0]));
      y = std::max(y, std::fabs(cs.CP[i][j][1]));
    }
  return {x, y};
}

double Farthest(const TCS& a, const TCS& b) {
  double d = 0;
  for (int i = 0; i < a.CPMaxI; ++i)
    for (int j = 0; j < a.CPMaxJ; ++j)
      for (int k = 0; k < 3; ++k) d = std::max(d, std::fabs(a.CP[i][j][k] - b.CP[i][j][k]));
  return d;
}

TEST(OpenedPresets, BallAndTheOtherPresetsOnAnOpenedShapeAreThoseOfANewOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Grid grids[] = {{32, 32}, {64, 64}, {128, 128}, {256, 256}, {16, 256}, {256, 16}};
  const TAction presets[] = {TAction::AShapeBall, TAction::AShapeCap, TAction::AShapeCone};
  for (const Grid& g : grids) {
    SCOPED_TRACE(testing::Message() << g.width << " x " << g.height << " faces");
    const QString file = dir.filePath(QStringLiteral("sphere-%1x%2.xml").arg(g.width).arg(g.height));
    {
      TSession maker;
      maker.Start();
      maker.NewShape(SCTYPE_SPHERE, g.width, g.height);
      QString error;
      ASSERT_EQ(maker.SaveFile(file, kSaveXml, &error), SaveStatus::Saved) << error.toStdString();
    }
    for (const TAction preset : presets) {
      // Cap and Cone read the same snapshot: the square grids show it.
      if (preset != TAction::AShapeBall && g.width != g.height) continue;
      SCOPED_TRACE(ActionDef(preset).caption);
      TSession made, opened;
      made.Start();
      made.NewShape(SCTYPE_SPHERE, g.width, g.height);
      opened.Start();  // the 33 x 33 start sphere first, as a window has it
      QString error;
      ASSERT_TRUE(opened.OpenFile(file, &error)) << error.toStdString();
      ASSERT_TRUE(ActionExecute(made, preset));
      ASSERT_TRUE(ActionExecute(opened, preset));
      // The file keeps eight decimals.
      EXPECT_LT(Farthest(opened.CS(), made.CS()), 1e-7);
      if (preset == TAction::AShapeBall) {
        const auto [x, y] = Spans(opened.CS());
        EXPECT_GE(x, 0.74);
        EXPECT_GE(y, 0.74);
      }
    }
  }
}

}  // namespace
