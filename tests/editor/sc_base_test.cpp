// The sculpt editor base: picking and box selection with groups and seams, arrow keys,
// rotate and align about the pivot, the status text, the background picture and the
// rings built as circles and polygons.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

#include "editor_fixture.h"
#include "model/transforms.h"

namespace turnel::test {
namespace {

constexpr double kPi = std::numbers::pi;

using ScBase = PageTest;

TEST_F(ScBase, ArrowKeysStepByGridOrPixel) {
  struct Case {
    int grid;
    bool shift, ctrl;
    double du;  // expected change of u
  } cases[] = {
      {4, false, false, 4.0 / 128}, {4, true, false, 8.0 / 128}, {0, false, false, 1.0 / 128},
      {0, true, false, 4.0 / 128},  {0, false, true, 1.0 / 256},  // one pixel at zoom 256
      {0, true, true, 4.0 / 256},
  };
  for (const Case& k : cases) {
    SetUp();
    page.Options.Grid = k.grid;
    page.Setup(*cs);
    SelectLevels({16});
    const double u0 = page.Project(cs->CP[8][16])[0];
    EXPECT_EQ(page.KeyLUp(*cs, kKeyRight, {k.shift, false, k.ctrl}), 2);
    EXPECT_NEAR(page.Project(cs->CP[8][16])[0] - u0, k.du, 1e-12)
        << "grid " << k.grid << " shift " << k.shift << " ctrl " << k.ctrl;
  }
}

TEST_F(ScBase, ArrowUpRaisesAndLeftMovesInward) {
  SelectLevels({16});
  const TDbl3D p0 = cs->CP[8][16];
  page.KeyLUp(*cs, kKeyUp, {});
  EXPECT_NEAR(cs->CP[8][16][2] - p0[2], 1.0 / 128, 1e-12);
  CSSnapshot(*cs);
  page.KeyLUp(*cs, kKeyLeft, {});
  EXPECT_NEAR(Radius(cs->CP[8][16]), Radius(p0) - 1.0 / 128, 1e-12);
  // Every column follows the profile.
  EXPECT_NEAR(Radius(cs->CP[0][16]), Radius(p0) - 1.0 / 128, 1e-12);
  EXPECT_NEAR(cs->CP[20][16][2], p0[2] + 1.0 / 128, 1e-12);
}

TEST_F(ScBase, ShiftPickTogglesAndEmptyPickStartsABand) {
  const auto p = Px(8, 16);
  EXPECT_TRUE(page.CheckOne(*cs, p[0], p[1], false));
  EXPECT_TRUE(cs->SP[8][16]);
  EXPECT_EQ(cs->Count, 1);
  EXPECT_TRUE(page.CheckOne(*cs, p[0] + 3, p[1] - 3, true));  // within "Pointer Size"
  EXPECT_FALSE(cs->SP[8][16]);
  EXPECT_EQ(cs->Count, 0);
  EXPECT_FALSE(page.CheckOne(*cs, p[0] + 4, p[1], true));  // just outside
  // A press on empty space selects nothing and becomes a rubber band.
  page.MouseLDown(*cs, At(20, 20));
  EXPECT_EQ(page.RangeMode, kRangeBand);
  page.MouseLUp(*cs, At(20, 20));
}

TEST_F(ScBase, PickWithoutShiftClearsTheRestOfTheGrid) {
  cs->SP[3][5] = true;
  cs->SP[8][2] = true;
  const auto p = Px(8, 20);
  page.CheckOne(*cs, p[0], p[1], false);
  EXPECT_FALSE(cs->SP[3][5]);
  EXPECT_FALSE(cs->SP[8][2]);
  EXPECT_TRUE(cs->SP[8][20]);
  EXPECT_EQ(cs->Count, 1);
}

TEST_F(ScBase, PickingThePoleSelectsTheWholeRow) {
  const auto p = Px(8, 0);
  page.CheckOne(*cs, p[0], p[1], false);
  for (int i = 0; i < 33; ++i) EXPECT_TRUE(cs->SP[i][0]) << i;
  EXPECT_EQ(cs->Count, 1);
}

TEST_F(ScBase, BoxOverSelectedPointsDeselects) {
  const auto a = Px(8, 10), b = Px(8, 12);
  page.CheckM(*cs, a[0] - 5, a[1] + 5, b[0] + 5, b[1] - 5, false);  // corners in any order
  EXPECT_EQ(cs->Count, 3);
  // All in the box are selected now: the same box without Shift leaves nothing.
  page.CheckM(*cs, a[0] - 5, a[1] + 5, b[0] + 5, b[1] - 5, false);
  EXPECT_EQ(cs->Count, 0);
  // With Shift the box adds to the selection and keeps the rest.
  cs->SP[8][20] = true;
  CSCountSelected(*cs);
  page.CheckM(*cs, a[0] - 5, a[1] + 5, b[0] + 5, b[1] - 5, true);
  EXPECT_EQ(cs->Count, 4);
}

TEST_F(ScBase, PickingOnePointPicksItsGroup) {
  // A group of five distinct points: three profile points and two of other columns.
  for (auto [i, j] : {std::pair{8, 10}, {8, 11}, {8, 12}, {3, 20}, {12, 25}}) cs->GP[i][j] = 7;
  const auto p = Px(8, 11);
  page.CheckOne(*cs, p[0], p[1], false);
  EXPECT_EQ(cs->Count, 5);
  EXPECT_TRUE(cs->SP[3][20]);
  page.CheckOne(*cs, p[0], p[1], true);  // toggling one point off drops the whole group
  EXPECT_EQ(cs->Count, 0);
}

TEST_F(ScBase, DragMovesFromTheSnapshotWithoutAccumulating) {
  SelectLevels({16});
  const TDbl3D start = cs->CP[8][16];
  const auto p = Px(8, 16);
  page.MouseLDown(*cs, At(p[0], p[1]));
  EXPECT_EQ(page.RangeMode, 0);
  for (int k = 1; k <= 20; ++k) page.MouseMove(*cs, At(p[0] + k, p[1]));
  EXPECT_TRUE(page.MouseLUp(*cs, At(p[0] + 20, p[1])));
  EXPECT_DOUBLE_EQ(Radius(cs->CP[8][16]), Radius(start) + 20.0 / 256);
  EXPECT_DOUBLE_EQ(cs->CP[8][16][2], start[2]);
}

TEST_F(ScBase, LockedPointStaysWhileItsGroupMoves) {
  for (int j : {14, 15, 16}) cs->GP[8][j] = 0;
  cs->RP[8][15] = true;
  const TDbl3D locked = cs->CP[8][15];
  const auto p = Px(8, 16);
  Drag(p[0], p[1], p[0] + 30, p[1]);
  EXPECT_EQ(cs->CP[8][15], locked);
  EXPECT_NEAR(Radius(cs->CP[8][14]), 0.75 + 30.0 / 256, 1e-12);
  EXPECT_NEAR(Radius(cs->CP[8][16]), 0.75 + 30.0 / 256, 1e-12);
}

TEST_F(ScBase, AltDragMovesTheSelectionFromAnywhere) {
  SelectLevels({16});
  Drag(50, 50, 60, 50, false, false, true);
  EXPECT_NEAR(Radius(cs->CP[8][16]), 0.75 + 10.0 / 256, 1e-12);
}

TEST_F(ScBase, RotateTurnsClockwiseOnScreenAboutThePivot) {
  SelectLevels({16, 20});
  // Pivot between the two points; a quarter turn lays them horizontally.
  const TDbl2D a = page.Project(cs->CP[8][16]), b = page.Project(cs->CP[8][20]);
  const TDbl2D c = cs->R0.rp;
  EXPECT_TRUE(page.EditRotate(*cs, 90));
  const TDbl2D a1 = page.Project(cs->CP[8][16]), b1 = page.Project(cs->CP[8][20]);
  // (u, v) - c turns to (-(v - c.v), u - c.u) + c.
  EXPECT_NEAR(a1[0], std::fabs(c[0] - (a[1] - c[1])), 1e-12);
  EXPECT_NEAR(a1[1], c[1] + (a[0] - c[0]), 1e-12);
  EXPECT_NEAR(b1[0], std::fabs(c[0] - (b[1] - c[1])), 1e-12);
  EXPECT_NEAR(a1[1], b1[1], 1e-12);
}

TEST_F(ScBase, AlignPutsThePointsOnTheLineThroughThePivot) {
  SelectLevels({10, 16, 20});
  cs->CP[8][16][1] = 0.5;  // an outlier in radius
  CSSnapshot(*cs);
  page.RgSet(*cs, true);
  CSSnapshot(*cs);
  const double pu = cs->R0.rp[0];
  EXPECT_TRUE(page.EditAlign(*cs, 0));  // "Vertical Align": u := pivot u
  for (int j : {10, 16, 20}) EXPECT_NEAR(page.Project(cs->CP[8][j])[0], pu, 1e-12) << j;
  const double pv = cs->R0.rp[1];
  CSSnapshot(*cs);
  EXPECT_TRUE(page.EditAlign(*cs, 1));  // "Horizontal Align": v := pivot v
  for (int j : {10, 16, 20}) EXPECT_NEAR(cs->CP[8][j][2], -pv, 1e-12) << j;
}

TEST_F(ScBase, StatusTextShowsSculptMapBytes) {
  EXPECT_EQ(page.LBXYCaption(500, 350).toStdString(), "127,127");
  EXPECT_EQ(page.LBXYCaption(500 + 256, 350 + 256).toStdString(), "255,255");
  EXPECT_EQ(page.LBXYCaption(500 + 256, 350 - 256).toStdString(), "255,-001");
  EXPECT_EQ(page.LBXYCaption(500 + 2, 350 - 1).toStdString(), "128,127");
  EXPECT_EQ(page.LBXYCaption(500 - 256, 350).toStdString(), "-001,127");
  EXPECT_EQ(page.LBXYCaption(500 + 512, 350).toStdString(), "383,127");
}

TEST_F(ScBase, BackgroundToggleNeedsALoadedPicture) {
  page.BackgroundToggle();
  EXPECT_FALSE(page.isBitmap);
  EXPECT_FALSE(page.ViewLoadBkImg("/nonexistent/picture.png"));
  EXPECT_FALSE(page.isBitmap);
  EXPECT_FALSE(page.bkLoaded);
}

TEST_F(ScBase, BackgroundPictureLoadsAndToggles) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("bk.png");
  QImage img(100, 50, QImage::Format_ARGB32);
  img.fill(0xFF000000u);
  ASSERT_TRUE(img.save(fn));
  ASSERT_TRUE(page.ViewLoadBkImg(fn));
  EXPECT_TRUE(page.isBitmap);
  EXPECT_TRUE(page.bkLoaded);
  EXPECT_EQ(page.bgBitmap.width(), 511);
  page.BackgroundToggle();
  EXPECT_FALSE(page.isBitmap);
  page.BackgroundToggle();
  EXPECT_TRUE(page.isBitmap);
  // A bad file keeps the picture that is shown.
  EXPECT_FALSE(page.ViewLoadBkImg(dir.filePath("missing.png")));
  EXPECT_TRUE(page.isBitmap);
  EXPECT_EQ(page.bgBitmap.width(), 511);
}

// ---------------------------------------------------------------- rings

TEST(PolygonSides, TableRowsAndOtherSizes) {
  int m[8];
  PolygonSideCounts(8, 4, m);
  EXPECT_EQ(std::vector<int>(m, m + 8), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
  PolygonSideCounts(3, 256, m);
  EXPECT_EQ(std::vector<int>(m, m + 3), (std::vector<int>{84, 88, 84}));
  PolygonSideCounts(7, 64, m);
  EXPECT_EQ(std::vector<int>(m, m + 7), (std::vector<int>{8, 12, 8, 8, 8, 12, 8}));
  // Every row of the table adds up to its ring.
  for (int h = 2; h <= 8; ++h)
    for (int c = 3; c <= 8; ++c) {
      PolygonSideCounts(c, 1 << h, m);
      int sum = 0;
      for (int k = 0; k < c; ++k) sum += m[k];
      EXPECT_EQ(sum, 1 << h) << h << " " << c;
    }
  // A ring without a row is spread evenly and never overruns.
  for (int n : {1, 2, 3, 7, 100, 255}) {
    PolygonSideCounts(5, n, m);
    int sum = 0;
    for (int k = 0; k < 5; ++k) sum += m[k];
    EXPECT_EQ(sum, n);
  }
}

TEST_F(ScBase, OctagonOnAFivePointRing) {
  Make(SCTYPE_CYLINDER, 5, 9);
  ASSERT_EQ(page.CrSide, 1);
  page.ShapeI(*cs, 8, false);  // nothing selected: every level
  for (int j = 0; j < 9; ++j) {
    const double r = Radius(cs->DP[0][j]);
    for (int i = 0; i < 4; ++i) {
      const double a = 2 * kPi * (2 * i + 1) / 8;  // corners 1, 3, 5, 7
      EXPECT_NEAR(cs->CP[i][j][0], r * std::cos(a), 1e-12) << i << " " << j;
      EXPECT_NEAR(cs->CP[i][j][1], r * std::sin(a), 1e-12);
      EXPECT_EQ(cs->CP[i][j][2], cs->DP[0][j][2]);
    }
    EXPECT_EQ(cs->CP[4][j], cs->CP[0][j]);
  }
}

TEST_F(ScBase, CylinderKeepsRadiusAndHeight) {
  // Squash one level into an ellipse first.
  for (int i = 0; i < 33; ++i) cs->CP[i][12][1] *= 0.5;
  cs->CP[0][12] = {0.6, 0, cs->CP[0][12][2]};
  cs->CP[32][12] = cs->CP[0][12];
  page.ShapeI(*cs, 0, true);
  for (int i = 0; i < 33; ++i) {
    EXPECT_NEAR(Radius(cs->CP[i][12]), 0.6, 1e-12) << i;
    EXPECT_NEAR(std::atan2(cs->CP[i][12][1], cs->CP[i][12][0]),
                std::remainder(2 * kPi * i / 32, 2 * kPi), 1e-9);
  }
}

TEST_F(ScBase, SquareRingWithLockedPoint) {
  cs->RP[5][16] = true;
  const TDbl3D locked = cs->CP[5][16];
  page.ShapeI(*cs, 4, true);
  EXPECT_EQ(cs->CP[5][16], locked);
  // Side 0 (8 points) runs from corner (r, 0) to (0, r); point 6 keeps its table place.
  const double r = 0.75;
  EXPECT_NEAR(cs->CP[6][16][0], r * 2 / 8, 1e-9);
  EXPECT_NEAR(cs->CP[6][16][1], r * 6 / 8, 1e-9);
  EXPECT_NEAR(cs->CP[8][16][0], 0, 1e-9);
  EXPECT_NEAR(cs->CP[8][16][1], r, 1e-9);
}

TEST_F(ScBase, OnlySelectedLevelsBecomePolygons) {
  SelectLevels({12});
  const TDbl3D other = cs->CP[4][20];
  page.ShapeI(*cs, 6, false);
  EXPECT_EQ(cs->CP[4][20], other);
  EXPECT_NE(cs->CP[4][12], cs->DP[4][12]);
}

TEST_F(ScBase, CrystallizedPilesPointsOnCorners) {
  page.Options.Crystallized = true;
  page.ShapeI(*cs, 4, true);
  for (int i = 0; i < 32; ++i) {
    const int corner = i / 8;
    EXPECT_NEAR(cs->CP[i][16][0], 0.75 * std::cos(kPi / 2 * corner), 1e-12) << i;
    EXPECT_NEAR(cs->CP[i][16][1], 0.75 * std::sin(kPi / 2 * corner), 1e-12) << i;
  }
}

TEST_F(ScBase, TorusSectionBecomesCircleAndHexagon) {
  Make(SCTYPE_TORUS, 33, 33);
  // Deform the tube, then rebuild it as a circle from its ends.
  for (int i = 0; i < 33; ++i)
    for (int j = 1; j < 32; ++j) cs->CP[i][j][2] *= 0.3;
  const TDbl3D A = cs->CP[0][0], B = cs->CP[0][16];
  const double t = std::sqrt((B[0] - A[0]) * (B[0] - A[0]) + (B[1] - A[1]) * (B[1] - A[1]) +
                             (B[2] - A[2]) * (B[2] - A[2])) /
                   2;
  page.ShapeITorus(*cs, 0);
  for (int i : {0, 7, 20})
    for (int j = 0; j < 33; ++j) {
      const double r = Radius(cs->CP[i][j]), z = cs->CP[i][j][2];
      EXPECT_NEAR(std::hypot(r - 0.6, z), t, 1e-9) << i << " " << j;
    }
  page.ShapeITorus(*cs, 6);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(cs->CP[i][32], cs->CP[i][0]);
  // The first corner sits at the inner side of the tube, radial R - t.
  EXPECT_NEAR(Radius(cs->CP[5][0]), 0.6 - t, 1e-9);
}

}  // namespace
}  // namespace turnel::test
