// The lathe page: current column, projection, set-up, the carrying of the profile to
// every column, the in-between levels ("Edit Level", "RearrangeType"), the poles, the
// marks and the curve refinement.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "editor_fixture.h"
#include "model/marks.h"

namespace turnel::test {
namespace {

constexpr double kPi = std::numbers::pi;

using Lathe = PageTest;

TEST_F(Lathe, InitPicksTheQuarterTurnColumn) {
  EXPECT_EQ(page.CrSide, 8);
  Make(SCTYPE_CYLINDER, 65, 17);
  EXPECT_EQ(page.CrSide, 16);
  Make(SCTYPE_PLANE, 5, 5);
  EXPECT_EQ(page.CrSide, 1);
}

TEST_F(Lathe, SetupFollowsTheColumnDirectionAndObjectSize) {
  EXPECT_NEAR(page.TurnelRD, kPi / 2, 1e-12);
  EXPECT_DOUBLE_EQ(page.TurnelM, 1.0);
  EXPECT_DOUBLE_EQ(page.bx, 1.0);
  // A column at 45 degrees reaches the cube's face at sqrt(2).
  page.CrSide = 4;
  page.Setup(*cs);
  EXPECT_NEAR(page.TurnelRD, kPi / 4, 1e-12);
  EXPECT_NEAR(page.TurnelM, std::sqrt(2.0), 1e-12);
  // The object size scales the axes.
  size.ObjectSize = {1, 2, 3};
  ObjectSizeSet(size);
  page.CrSide = 8;
  page.Setup(*cs);
  EXPECT_DOUBLE_EQ(page.bx, 2.0);  // +y column: y factor
  EXPECT_DOUBLE_EQ(page.by, 3.0);
  page.CrSide = 0;
  page.Setup(*cs);
  EXPECT_DOUBLE_EQ(page.bx, 1.0);  // +x column: x factor
  // An all-zero column takes its nominal direction.
  for (int j = 0; j < 33; ++j) cs->CP[8][j] = {0, 0, cs->CP[8][j][2]};
  page.CrSide = 8;
  page.Setup(*cs);
  EXPECT_NEAR(page.TurnelRD, kPi / 2, 1e-12);
}

TEST_F(Lathe, SetupKeepsTheColumnInsideASmallerGrid) {
  page.CrSide = 40;  // left over from a larger shape
  page.Setup(*cs);
  EXPECT_EQ(page.CrSide, 8);
}

TEST_F(Lathe, ProjectAndUnproject) {
  page.CrSide = 4;
  page.Setup(*cs);
  const TDbl3D p{0.3, 0.4, -0.2};
  const TDbl2D q = page.Project(p);
  EXPECT_NEAR(q[0], 0.5 / std::sqrt(2.0), 1e-12);
  EXPECT_EQ(q[1], 0.2);
  const TDbl3D back = page.Unproject(q, p);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-12);
  // A negative u folds back to the same side.
  const TDbl3D folded = page.Unproject({-q[0], q[1]}, p);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(folded[k], p[k], 1e-12);
  // Without a reference direction the point goes along the current column.
  const TDbl3D axis = page.Unproject({0.5, -0.1}, {0, 0, 0.3});
  EXPECT_NEAR(axis[0], 0.5 * std::cos(kPi / 4) * std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(axis[1], 0.5 * std::sin(kPi / 4) * std::sqrt(2.0), 1e-12);
  EXPECT_EQ(axis[2], 0.1);
  EXPECT_EQ(AngleOf(1, 0, 9), kPi / 2);
  EXPECT_EQ(AngleOf(-1, 0, 9), 4.71238898038469);
  EXPECT_EQ(AngleOf(0, 0, 9), 9);
}

TEST_F(Lathe, DragOfAProfilePointIsCarriedToEveryColumn) {
  // Make the ring irregular first so that the ratio, not the radius, is carried.
  for (int i = 0; i < 33; ++i) {
    const double k = 1 + 0.2 * std::sin(3.0 * i);
    cs->CP[i][16][0] *= k;
    cs->CP[i][16][1] *= k;
  }
  CSStitch(*cs);
  cs->CP[8][16] = {0, 0.75, cs->CP[8][16][2]};
  CSSnapshot(*cs);
  page.Setup(*cs);
  const auto p = Px(8, 16);
  ASSERT_TRUE(Drag(p[0], p[1], p[0] + 19, p[1] - 26));
  const double e = Radius(cs->CP[8][16]);
  const double ratio = e / 0.75;
  EXPECT_NEAR(e, 0.75 + 19.0 / 256, 1e-12);
  EXPECT_NEAR(cs->CP[8][16][2], 26.0 / 256, 1e-12);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(cs->CP[i][16][2], cs->CP[8][16][2]) << i;
  // Every column's radius at that level scaled by the same ratio, direction kept.
  auto fresh = NewTCS();
  CSNew(*fresh, SCTYPE_SPHERE, 33, 33, {});
  for (int i = 0; i < 32; ++i) {
    const double k = 1 + 0.2 * std::sin(3.0 * i);
    const double r0 = i == 8 ? 0.75 : 0.75 * k;
    EXPECT_NEAR(Radius(cs->CP[i][16]), r0 * ratio, 1e-12) << i;
    if (i != 8) {
      EXPECT_NEAR(std::atan2(cs->CP[i][16][1], cs->CP[i][16][0]),
                  std::atan2(fresh->CP[i][16][1], fresh->CP[i][16][0]), 1e-12);
    }
  }
  // Other levels are untouched.
  EXPECT_EQ(cs->CP[3][15], fresh->CP[3][15]);
}

TEST_F(Lathe, SquareRingStaysSquare) {
  page.ShapeI(*cs, 4, true);
  CSSnapshot(*cs);
  SelectLevels({16});
  const TDbl3D before3 = cs->CP[3][16];
  // Outward by 10 %: 0.075 units = 19.2 pixels; use the arrow keys in 1/128 steps instead.
  for (int k = 0; k < 10; ++k) {
    page.KeyLUp(*cs, kKeyRight, {});
    CSSnapshot(*cs);
  }
  const double ratio = Radius(cs->CP[8][16]) / 0.75;
  EXPECT_NEAR(ratio, (0.75 + 10.0 / 128) / 0.75, 1e-12);
  EXPECT_NEAR(cs->CP[3][16][0], before3[0] * ratio, 1e-12);
  EXPECT_NEAR(cs->CP[3][16][1], before3[1] * ratio, 1e-12);
  // The four sides stay straight: side 0 runs from column 0 to column 8.
  for (int i = 0; i <= 8; ++i) {
    const double t = i / 8.0;
    EXPECT_NEAR(cs->CP[i][16][0], (1 - t) * cs->CP[0][16][0] + t * cs->CP[8][16][0], 1e-12);
    EXPECT_NEAR(cs->CP[i][16][1], (1 - t) * cs->CP[0][16][1] + t * cs->CP[8][16][1], 1e-12);
  }
}

TEST_F(Lathe, EditLevelTwoLinearRebuildsTheNeighbours) {
  page.Options.EditLevel = 2;
  page.Options.RearrangeType = 1;
  SelectLevels({4});
  const auto p = Px(8, 4);
  Drag(p[0], p[1], p[0] + 40, p[1] - 10);
  const auto& c = cs->CP[8];
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(c[3][k], (c[2][k] + c[4][k]) / 2, 1e-12);
    EXPECT_NEAR(c[5][k], (c[4][k] + c[6][k]) / 2, 1e-12);
  }
  // Level 2 and 6 stay; the other columns follow levels 3, 4 and 5.
  auto fresh = NewTCS();
  CSNew(*fresh, SCTYPE_SPHERE, 33, 33, {});
  EXPECT_EQ(c[2], fresh->CP[8][2]);
  EXPECT_EQ(c[6], fresh->CP[8][6]);
  for (int j : {3, 4, 5}) {
    EXPECT_NEAR(cs->CP[20][j][2], c[j][2], 1e-15);
    EXPECT_NEAR(Radius(cs->CP[20][j]), Radius(c[j]), 1e-12) << j;
  }
}

TEST_F(Lathe, StepRearrangeCopiesTheLowerKeyAndLocksAreKept) {
  page.Options.EditLevel = 4;
  page.Options.RearrangeType = 2;
  cs->RP[8][6] = true;
  const TDbl3D locked = cs->CP[8][6];
  SelectLevels({8});
  const auto p = Px(8, 8);
  Drag(p[0], p[1], p[0] + 30, p[1]);
  const auto& c = cs->CP[8];
  // Interval 4..8 (upper key selected): levels 5 and 7 take level 4; 6 is locked.
  EXPECT_EQ(c[5], c[4]);
  EXPECT_EQ(c[7], c[4]);
  EXPECT_EQ(c[6], locked);
  // Interval 8..12 (lower key selected): levels 9..11 take the moved level 8.
  for (int j : {9, 10, 11}) EXPECT_EQ(c[j], c[8]) << j;
}

TEST_F(Lathe, ZeroRadiusPointSpreadsAtTheNominalAngles) {
  Make(SCTYPE_CYLINDER, 33, 33);
  for (int i = 0; i < 33; ++i) cs->CP[i][10] = {0, 0, cs->CP[i][10][2]};
  CSSnapshot(*cs);
  SelectLevels({10});
  const auto p = Px(8, 10);
  Drag(p[0], p[1], p[0] + 64, p[1]);
  const double e = 0.25;
  for (int i = 0; i < 33; ++i) {
    if (i == 8) continue;
    EXPECT_NEAR(cs->CP[i][10][0], e * std::cos(2 * kPi * i / 32), 1e-12) << i;
    EXPECT_NEAR(cs->CP[i][10][1], e * std::sin(2 * kPi * i / 32), 1e-12) << i;
  }
  EXPECT_NEAR(cs->CP[8][10][1], e, 1e-12);  // the current column along its own direction
}

TEST_F(Lathe, PoleFixedToTheAxis) {
  for (int i = 0; i < 33; ++i) cs->CP[i][0] = {0.1, 0.05, -0.75};
  cs->CP[8][0] = {0.1, 0.05, -0.6};
  CSSnapshot(*cs);
  const auto p = Px(8, 0);
  page.CheckOne(*cs, p[0], p[1], false);
  for (int i = 0; i < 33; ++i) {
    EXPECT_EQ(cs->CP[i][0][0], 0) << i;
    EXPECT_EQ(cs->CP[i][0][1], 0);
    EXPECT_EQ(cs->CP[i][0][2], -0.6);
  }
  // With the setting off the pole keeps its place.
  Make(SCTYPE_SPHERE, 33, 33);
  page.Options.FixedToAxis = false;
  for (int i = 0; i < 33; ++i) cs->CP[i][0] = {0.1, 0.05, -0.75};
  page.CheckOne(*cs, Px(8, 0)[0], Px(8, 0)[1], false);
  EXPECT_EQ(cs->CP[0][0][0], 0.1);
}

TEST_F(Lathe, LockedPoleCopiesItsLockToColumnZero) {
  cs->RP[8][32] = true;
  page.SeamSync(*cs);
  CSCountSelected(*cs);
  for (int i = 0; i < 33; ++i) EXPECT_TRUE(cs->RP[i][32]) << i;
}

TEST_F(Lathe, MarksShowTheCurrentColumn) {
  page.CrIJSet(33, 33);
  for (int i = 0; i < 257; ++i) {
    EXPECT_EQ(marks.ColumnMarks[i], i == 8 ? crCurrent : crSelected) << i;
    EXPECT_EQ(marks.RowMarks[i], crSelected);
  }
  page.CrSide = 0;
  page.CrIJSet(33, 33);
  EXPECT_EQ(marks.ColumnMarks[0], crCurrent);
  EXPECT_EQ(marks.ColumnMarks[32], crCurrent);
  EXPECT_EQ(marks.ColumnMarks[8], crSelected);
}

TEST_F(Lathe, GridSnapRoundsTheCurrentColumnOnly) {
  page.Options.Grid = 4;
  page.Setup(*cs);
  SelectLevels({16});
  const auto p = Px(8, 16);
  const double z0 = cs->CP[8][16][2];
  Drag(p[0], p[1], p[0] + 3, p[1] - 3);  // 3 px = 0.0117 units: snaps back
  const double step = 4.0 / 128;
  for (double v : cs->CP[8][16]) EXPECT_DOUBLE_EQ(std::nearbyint(v / step) * step, v);
  EXPECT_NEAR(Radius(cs->CP[8][16]), 0.75, 1e-12);
  EXPECT_DOUBLE_EQ(cs->CP[8][16][2], std::nearbyint(z0 / step) * step);
  Drag(p[0], p[1], p[0] + 7, p[1]);  // 7 px = 0.027 units: the next step
  EXPECT_NEAR(Radius(cs->CP[8][16]), 0.75 + step, 1e-12);
  EXPECT_NEAR(Radius(cs->CP[20][16]), 0.75 + step, 1e-12);
}

TEST_F(Lathe, HitTestsUseTheRoundedPixelAndPointerSize) {
  const auto p = Px(8, 16);
  page.Options.PointerSize = 5;
  EXPECT_TRUE(page.HitAny(*cs, p[0] + 5, p[1] - 5));
  EXPECT_FALSE(page.HitAny(*cs, p[0] + 6, p[1]));
  EXPECT_TRUE(page.BoxAnyUnselected(*cs, p[0], p[1], p[0], p[1]));  // bounds included
  page.BoxSelect(*cs, p[0], p[1], p[0], p[1], true);
  EXPECT_TRUE(cs->SP[8][16]);
  EXPECT_FALSE(page.BoxAnyUnselected(*cs, p[0], p[1], p[0], p[1]));
  EXPECT_EQ(page.EditCount(*cs), 1);
  // Only the current column is editable.
  const auto q = Px(0, 16);  // column 0 projects onto the same radius
  EXPECT_EQ(q, p);
  bool v = false;
  cs->SP[8][16] = false;
  EXPECT_TRUE(page.PickOne(*cs, p[0], p[1], false, v));
  EXPECT_TRUE(v);
  EXPECT_TRUE(cs->SP[8][16]);
  EXPECT_FALSE(cs->SP[0][16]);
}

TEST_F(Lathe, PickTakesTheFirstLevelInOrder) {
  // Two levels on the same pixel: the lower index wins.
  cs->CP[8][17] = cs->CP[8][16];
  bool v = false;
  const auto p = Px(8, 16);
  page.PickOne(*cs, p[0], p[1], false, v);
  EXPECT_TRUE(cs->SP[8][16]);
  EXPECT_FALSE(cs->SP[8][17]);
}

// ---------------------------------------------------------------- curve refinement

TEST(CurveKernel, AffineBlocksRefineToTheirMidpoints) {
  TDbl3D N[3][3];
  auto f = [](double s, double t) {
    return TDbl3D{0.1 + 0.3 * s - 0.1 * t, 0.2 * t, 0.05 * s + 0.4 * t};
  };
  for (int s = -1; s <= 1; ++s)
    for (int t = -1; t <= 1; ++t) N[s + 1][t + 1] = f(s, t);
  TDbl3D o[3][3];
  CCKernel(N, o);
  for (int s = -1; s <= 1; ++s)
    for (int t = -1; t <= 1; ++t)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(o[s + 1][t + 1][k], f(s / 2.0, t / 2.0)[k], 1e-15);
  TDbl3D o7[7][7];
  CCKernel2(N, o7);
  for (int s = -3; s <= 3; ++s)
    for (int t = -3; t <= 3; ++t)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(o7[s + 3][t + 3][k], f(s / 4.0, t / 4.0)[k], 1e-15);
}

TEST(CurveKernel, CentreFollowsTheVertexRule) {
  TDbl3D N[3][3];
  for (auto& row : N)
    for (auto& p : row) p = {0, 0, 0};
  N[1][1] = {1, 0, 0};
  TDbl3D o[3][3];
  CCKernel(N, o);
  // Faces each hold C / 4; edges (C + 2 C/4) / 4; centre 4 (C/4) / 16 + 4C / 16 + C / 4.
  EXPECT_DOUBLE_EQ(o[0][0][0], 0.25);
  EXPECT_DOUBLE_EQ(o[1][0][0], 0.375);
  EXPECT_DOUBLE_EQ(o[1][1][0], 0.5625);
}

TEST_F(Lathe, CurveRearrangementSmoothsAroundTheMovedKey) {
  page.Options.EditLevel = 2;
  page.Options.RearrangeType = 3;
  Make(SCTYPE_CYLINDER, 33, 33);  // straight walls: every key block is affine but the moved one
  cs->RP[8][13] = true;
  const TDbl3D locked = cs->CP[8][13];
  SelectLevels({16});
  const auto p = Px(8, 16);
  Drag(p[0], p[1], p[0] + 32, p[1]);
  const auto& c = cs->CP[8];
  // The in-between levels bend towards the moved key; the locked one stays.
  EXPECT_GT(Radius(c[15]), 0.75 + 1e-6);
  EXPECT_GT(Radius(c[17]), 0.75 + 1e-6);
  EXPECT_LT(Radius(c[15]), Radius(c[16]));
  EXPECT_EQ(c[13], locked);
  // Far levels stay on the wall.
  EXPECT_NEAR(Radius(c[8]), 0.75, 1e-12);
  // The other columns carry the profile; around the selected key the whole-grid pass
  // refines once more, so only the far columns agree with each other exactly.
  for (int j = 14; j <= 18; ++j) {
    EXPECT_NEAR(Radius(cs->CP[25][j]), Radius(cs->CP[20][j]), 1e-12) << j;
    EXPECT_GT(Radius(cs->CP[25][j]), 0.75 - 1e-12) << j;
  }
  EXPECT_GT(Radius(cs->CP[25][16]), 0.75 + 1e-3);
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j)
      for (double v : cs->CP[i][j]) ASSERT_TRUE(std::isfinite(v));
}

TEST_F(Lathe, CurveRearrangementOnATorusWrapsTheLevels) {
  page.Options.EditLevel = 4;
  page.Options.RearrangeType = 3;
  Make(SCTYPE_TORUS, 33, 33);
  SelectLevels({0});
  const auto p = Px(8, 0);
  Drag(p[0], p[1], p[0] + 10, p[1] + 10);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(cs->CP[i][32], cs->CP[i][0]) << i;
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j)
      for (double v : cs->CP[i][j]) ASSERT_TRUE(std::isfinite(v));
  // Level 31 (the wrap neighbour of 0) took part.
  auto fresh = NewTCS();
  CSNew(*fresh, SCTYPE_TORUS, 33, 33, {});
  EXPECT_NE(cs->CP[8][31], fresh->CP[8][31]);
}

}  // namespace
}  // namespace turnel::test
