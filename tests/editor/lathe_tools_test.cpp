// The lathe tools: twist, smoothing, magnet, equal intervals and distance, the presets.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "editor_fixture.h"

namespace turnel::test {
namespace {

// Tests of the lathe tools on the PageTest fixture: twist, the smoothing kinds, magnet, equal
// intervals and equal distance, the Shape presets and their availability. Each test builds a shape
// with Make, selects levels of the current column 8 with SelectLevels (or the whole grid with
// CSLayerFill and CSCountSelected), runs one page tool, and checks CP against DP, the positions
// held by the last CSSnapshot. Locked points are set through RP before the tool runs. Angles and
// radii are measured about the z axis with the helpers below.
constexpr double kPi = std::numbers::pi;

using Tools = PageTest;

// Angle of the point about the z axis, in degrees, as atan2 gives it: within -180 to 180.
double AngleDeg(const TDbl3D& p) { return std::atan2(p[1], p[0]) * 180 / kPi; }

// std::remainder by 360 folds the difference into -180..180, so a turn across the atan2 cut still
// reads small: 179 minus -179 is 358, which becomes -2.
double AngleDiffDeg(const TDbl3D& now, const TDbl3D& before) {
  return std::remainder(AngleDeg(now) - AngleDeg(before), 360.0);
}

// Checks only the used part of the grid, CPMaxI by CPMaxJ, and stops at the first NaN or infinity.
bool AllFinite(const TCS& cs) {
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j)
      for (double v : cs.CP[i][j])
        if (!std::isfinite(v)) return false;
  return true;
}

// ---------------------------------------------------------------- twist

TEST_F(Tools, TwistTurnsEachLevelOneStepMoreDownwards) {
  Make(SCTYPE_CYLINDER, 33, 33);
  page.Options.TwistDegreeF = 10;
  ASSERT_TRUE(page.EditTwist(*cs, 1));
  for (int i : {0, 5, 17}) {
    EXPECT_EQ(cs->CP[i][32], cs->DP[i][32]);
    // 10 degrees over 33 levels: level 31 is one step below the unmoved top level 32, so it turns
    // -10/33; level 0 is 32 steps down, so it turns -320/33.
    EXPECT_NEAR(AngleDiffDeg(cs->CP[i][31], cs->DP[i][31]), -10.0 / 33, 1e-9) << i;
    EXPECT_NEAR(AngleDiffDeg(cs->CP[i][0], cs->DP[i][0]), -320.0 / 33, 1e-9) << i;
    // A twist only turns points about the axis, so the radius is unchanged.
    EXPECT_NEAR(Radius(cs->CP[i][0]), Radius(cs->DP[i][0]), 1e-12);
  }
  // Column 32 repeats column 0 after the twist as well.
  EXPECT_EQ(cs->CP[32][5], cs->CP[0][5]);
}

TEST_F(Tools, TwistOfASelectedRangeTurnsBelowItAsAWhole) {
  Make(SCTYPE_CYLINDER, 33, 33);
  page.Options.TwistDegreeF = 30;
  SelectLevels({10, 20});
  cs->RP[4][15] = true;
  ASSERT_TRUE(page.EditTwist(*cs, -1));
  // Levels 10..20 are 11 levels, so each step is 30/11 degrees; direction -1 makes the angle grow.
  const double step = 30.0 / 11;            // D / (e - s + 1), turned the other way
  // Level 20, the top of the range, stays, and so does everything above it.
  EXPECT_EQ(cs->CP[3][25], cs->DP[3][25]);  // above the range
  EXPECT_EQ(cs->CP[3][20], cs->DP[3][20]);
  // Level 19 is one step into the range; level 10 is ten steps in.
  EXPECT_NEAR(AngleDiffDeg(cs->CP[3][19], cs->DP[3][19]), step, 1e-9);
  EXPECT_NEAR(AngleDiffDeg(cs->CP[3][10], cs->DP[3][10]), 10 * step, 1e-9);
  // Below the range every level turns by the full ten steps, as one block.
  EXPECT_NEAR(AngleDiffDeg(cs->CP[3][2], cs->DP[3][2]), 10 * step, 1e-9);
  // Locked points stay even inside the range.
  EXPECT_EQ(cs->CP[4][15], cs->DP[4][15]);  // locked
}

TEST_F(Tools, TwistAvailability) {
  Make(SCTYPE_PLANE, 33, 33);
  // EditTwistCanV answers from the type alone, EditTwistCanE from the shape, and EditTwist itself
  // refuses a plane.
  EXPECT_FALSE(page.EditTwistCanV(SCTYPE_PLANE));
  EXPECT_FALSE(page.EditTwistCanE(*cs));
  EXPECT_FALSE(page.EditTwist(*cs, 1));
  for (TScType t : {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_CYLINDER})
    EXPECT_TRUE(page.EditTwistCanV(t));
}

TEST_F(Tools, TorusTwistTurnsTheTubeOnceAroundTheRing) {
  // With the default setting a torus twist turns the tube section about its own centre line rather
  // than the z axis.
  Make(SCTYPE_TORUS, 33, 33);
  ASSERT_TRUE(page.EditTwist(*cs, 1));
  EXPECT_TRUE(AllFinite(*cs));
  // Column 0 turns by 0, column 8 (a quarter of the ring) by 90 degrees about the tube's
  // centre line (radius 0.6, height 0).
  for (int j = 0; j < 32; ++j) EXPECT_NEAR(Radius(cs->CP[0][j]), Radius(cs->DP[0][j]), 1e-12);
  for (int j = 0; j < 32; ++j) {
    // u is the distance from the tube's centre circle at radius 0.6, v is minus z; a 90 degree
    // turn maps (u, v) to (-v, u).
    const double u0 = Radius(cs->DP[8][j]) - 0.6, v0 = -cs->DP[8][j][2];
    const double u1 = Radius(cs->CP[8][j]) - 0.6, v1 = -cs->CP[8][j][2];
    EXPECT_NEAR(u1, -v0, 1e-9) << j;
    EXPECT_NEAR(v1, u0, 1e-9) << j;
  }
  // Level 32 closes the tube on level 0.
  for (int i = 0; i < 33; ++i) EXPECT_EQ(cs->CP[i][32], cs->CP[i][0]);
}

// ---------------------------------------------------------------- smoothing

class Smooth : public PageTest {
 protected:
  // Calling SetUp again from a test restores this zigzag and its snapshot.
  void SetUp() override {
    PageTest::SetUp();
    // A zigzag profile on the straight side, carried to every column.
    for (int j = 9; j <= 23; ++j) {
      // Odd levels sit at 0.80, even levels at 0.70; Unproject with the point itself as reference
      // keeps each column's own direction.
      const double r = 0.75 + (j % 2 ? 0.05 : -0.05);
      for (int i = 0; i < 33; ++i)
        cs->CP[i][j] = page.Unproject({r, -cs->CP[i][j][2]}, cs->CP[i][j]);
    }
    CSSnapshot(*cs);
  }
  // Difference between the largest and smallest radius of column 8 over levels 12..20; lo and hi
  // start at 9 and -9 so the first radius replaces both.
  double Spread() const {
    double lo = 9, hi = -9;
    for (int j = 12; j <= 20; ++j) {
      lo = std::min(lo, Radius(cs->CP[8][j]));
      hi = std::max(hi, Radius(cs->CP[8][j]));
    }
    return hi - lo;
  }
};

TEST_F(Smooth, EveryKindAlongTheProfileFlattensTheZigzag) {
  // Kind 2, the average across columns, is tested on its own below.
  for (int kind : {0, 1, 3}) {
    SetUp();
    SelectLevels({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
    const double before = Spread();
    ASSERT_TRUE(page.EditSmooth(*cs, kind));
    // Each kind must cut the zigzag spread to under 70 % of what it was.
    EXPECT_LT(Spread(), before * 0.7) << kind;
    // The other columns carry the smoothed profile.
    for (int j = 12; j <= 20; ++j) EXPECT_NEAR(Radius(cs->CP[20][j]), Radius(cs->CP[8][j]), 1e-12);
  }
}

TEST_F(Smooth, HorizontalAverageNeedsSelectedColumnNeighbours) {
  SelectLevels({10, 11, 12, 13, 14});
  // Only column 8 is selected, so kind 2 has no selected neighbours across columns and moves
  // nothing.
  page.EditSmooth(*cs, 2);
  for (int j = 10; j <= 14; ++j) EXPECT_EQ(cs->CP[8][j], cs->DP[8][j]) << j;
}

TEST_F(Smooth, OnePointChangesNothing) {
  SelectLevels({12});
  // EditSmooth starts from the snapshot, so this edit made after CSSnapshot is undone.
  cs->CP[3][3][0] = 0.1;  // an unsaved change elsewhere is restored from the snapshot
  ASSERT_TRUE(page.EditSmooth(*cs, 0));
  EXPECT_EQ(cs->CP[8][12], cs->DP[8][12]);
  EXPECT_EQ(cs->CP[3][3], cs->DP[3][3]);
}

// Level 12 is even and starts at radius 0.70, so the measured value is how far smoothing moved it.
TEST_F(Smooth, GaussBelowOneBlendsWithTheOriginal) {
  SelectLevels({10, 11, 12, 13, 14});
  page.Options.GaussRadius = 1;
  page.EditSmooth(*cs, 0);
  const double full = Radius(cs->CP[8][12]) - 0.70;
  // Restores the zigzag so the second run starts from the same profile.
  SetUp();
  SelectLevels({10, 11, 12, 13, 14});
  page.Options.GaussRadius = 0.5;
  page.EditSmooth(*cs, 0);
  // With a radius of 0.5 the result lies exactly halfway between the original and the full
  // smoothing.
  EXPECT_NEAR(Radius(cs->CP[8][12]) - 0.70, 0.5 * full, 1e-12);
}

TEST_F(Smooth, LockedPointsStayAndEndsKeepTheirPlace) {
  SelectLevels({10, 11, 12, 13, 14, 15, 16});
  cs->RP[8][12] = true;
  page.EditSmooth(*cs, 1);
  EXPECT_EQ(cs->CP[8][12], cs->DP[8][12]);
  // Level 10's lower neighbour, level 9, is unselected, so level 10 has no neighbour on one side
  // and stays.
  EXPECT_EQ(cs->CP[8][10], cs->DP[8][10]);  // level 9 is not live: no "along"
  EXPECT_EQ(cs->CP[8][13], cs->DP[8][13]);  // its neighbour 12 is locked
  EXPECT_NE(cs->CP[8][14], cs->DP[8][14]);
}

// ---------------------------------------------------------------- magnet

TEST_F(Tools, MagnetPullsTheSelectionOntoThePivot) {
  SelectLevels({10, 14, 20});
  cs->RP[8][14] = true;
  // The pivot is read before the magnet runs; pulled points land on it in the (u, v) plane.
  const TDbl2D c = cs->R0.rp;
  ASSERT_TRUE(page.EditMagnet(*cs));
  for (int j : {10, 20}) {
    EXPECT_NEAR(page.Project(cs->CP[8][j])[0], c[0], 1e-12);
    EXPECT_NEAR(page.Project(cs->CP[8][j])[1], c[1], 1e-12);
  }
  // The locked level 14 is not pulled.
  EXPECT_EQ(cs->CP[8][14], cs->DP[8][14]);
}

// ---------------------------------------------------------------- equal spacing

TEST_F(Tools, EqualIntervalsMovesTheMiddleToTheMidpoint) {
  // Spacing goes by the order of selected points, not by level index: level 12 is the middle of
  // three, so it lands halfway between 10 and 20.
  SelectLevels({10, 12, 20});
  EXPECT_TRUE(page.EditEQLineCan(*cs));
  ASSERT_TRUE(page.EditEQLine(*cs));
  const TDbl2D a = page.Project(cs->CP[8][10]), b = page.Project(cs->CP[8][20]);
  const TDbl2D m = page.Project(cs->CP[8][12]);
  EXPECT_NEAR(m[0], (a[0] + b[0]) / 2, 1e-12);
  EXPECT_NEAR(m[1], (a[1] + b[1]) / 2, 1e-12);
  EXPECT_EQ(cs->CP[8][10], cs->DP[8][10]);
  EXPECT_EQ(cs->CP[8][20], cs->DP[8][20]);
}

TEST_F(Tools, EqualIntervalsCountsLockedPointsInTheSpacing) {
  // Five points give four equal intervals; level 12 is third, so it lands 2/4 of the way from
  // level 4 to level 20.
  SelectLevels({4, 8, 12, 16, 20});
  cs->RP[8][8] = true;
  // Bend the line so that the spacing has something to do.
  page.EditEQLine(*cs);
  const TDbl2D a = page.Project(cs->CP[8][4]), b = page.Project(cs->CP[8][20]);
  const TDbl2D q = page.Project(cs->CP[8][12]);
  EXPECT_NEAR(q[1], a[1] + (b[1] - a[1]) * 2 / 4, 1e-12);
  // The locked level 8 still takes a slot in the spacing, but does not move.
  EXPECT_EQ(cs->CP[8][8], cs->DP[8][8]);
}

TEST_F(Tools, EqualDistanceEvensAStraightProfile) {
  // Uneven heights on a straight wall.
  const double zs[5] = {-0.5, -0.45, -0.1, 0.3, 0.5};
  for (int k = 0; k < 5; ++k)
    for (int i = 0; i < 33; ++i) cs->CP[i][10 + k][2] = zs[k];
  CSSnapshot(*cs);
  SelectLevels({10, 11, 12, 13, 14});
  EXPECT_TRUE(page.EditEQDistCan(*cs));
  ASSERT_TRUE(page.EditEQDist(*cs));
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(cs->CP[8][10 + k][2], -0.5 + 0.25 * k, 1e-12) << k;
    EXPECT_NEAR(Radius(cs->CP[8][10 + k]), 0.75, 1e-12);
    // Column 21 carries the result.
    EXPECT_NEAR(cs->CP[21][10 + k][2], -0.5 + 0.25 * k, 1e-12);
  }
}

TEST_F(Tools, EqualDistanceOfCoincidentPointsStaysFinite) {
  // All five levels on one point give a profile of zero length.
  for (int j = 10; j <= 14; ++j)
    for (int i = 0; i < 33; ++i) cs->CP[i][j] = cs->CP[i][10];
  CSSnapshot(*cs);
  SelectLevels({10, 11, 12, 13, 14});
  page.EditEQDist(*cs);
  EXPECT_TRUE(AllFinite(*cs));
  EXPECT_EQ(cs->CP[8][12], cs->CP[8][10]);
}

TEST_F(Tools, EqualSpacingAvailability) {
  // Two selected points leave no middle point to respace.
  SelectLevels({10, 12});
  EXPECT_FALSE(page.EditEQLineCan(*cs));
  Make(SCTYPE_TORUS, 33, 33);
  // On a torus a run may cross the seam: levels 30, 31, 0, 1 and 2, plus level 32, which repeats
  // 0, count as 6.
  SelectLevels({30, 31, 0, 1, 2});    // one cyclic run across the seam
  EXPECT_EQ(page.EditCount(*cs), 6);  // level 32 repeats level 0
  EXPECT_TRUE(page.EditEQLineCan(*cs));
  // Two separate runs of selected levels are refused by both tools.
  SelectLevels({3, 4, 5, 9, 10});  // two runs
  EXPECT_FALSE(page.EditEQLineCan(*cs));
  EXPECT_FALSE(page.EditEQDistCan(*cs));
  SelectLevels({3, 4});
  EXPECT_FALSE(page.EditEQLineCan(*cs));
  // The whole closed column counts as one run.
  CSLayerFill(*cs, cs->SP, true);
  CSCountSelected(*cs);
  EXPECT_TRUE(page.EditEQLineCan(*cs));
}

TEST_F(Tools, TorusRunAcrossTheSeamIsSpacedOnItsChord) {
  Make(SCTYPE_TORUS, 33, 33);
  SelectLevels({29, 30, 31, 0, 1, 2, 3});
  ASSERT_TRUE(page.EditEQLine(*cs));
  // Seven levels from 29 to 3 are spaced on the straight chord between them: the k-th lands at (6
  // - k)/6 of A plus k/6 of B.
  const TDbl2D A = page.Project(cs->CP[8][29]), B = page.Project(cs->CP[8][3]);
  const int lv[7] = {29, 30, 31, 0, 1, 2, 3};
  for (int k = 0; k < 7; ++k) {
    const TDbl2D q = page.Project(cs->CP[8][lv[k]]);
    EXPECT_NEAR(q[0], ((6 - k) * A[0] + k * B[0]) / 6, 1e-12) << k;
    EXPECT_NEAR(q[1], ((6 - k) * A[1] + k * B[1]) / 6, 1e-12) << k;
  }
  EXPECT_EQ(cs->CP[8][32], cs->CP[8][0]);
}

TEST_F(Tools, TorusWholeColumnBecomesACircle) {
  Make(SCTYPE_TORUS, 33, 33);
  // Squash the section into an ellipse.
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) cs->CP[i][j][2] *= 0.5;
  CSSnapshot(*cs);
  CSLayerFill(*cs, cs->SP, true);
  CSCountSelected(*cs);
  ASSERT_TRUE(page.EditEQLine(*cs));
  // Centre of the section from the 32 distinct levels; level 32 repeats level 0 and would count it
  // twice.
  double cu = 0, cv = 0;
  for (int j = 0; j < 32; ++j) {
    cu += page.Project(cs->CP[8][j])[0] / 32;
    cv += page.Project(cs->CP[8][j])[1] / 32;
  }
  double r0 = -1;
  for (int j = 0; j < 32; ++j) {
    const TDbl2D q = page.Project(cs->CP[8][j]);
    const double r = std::hypot(q[0] - cu, q[1] - cv);
    // The first radius is the reference every other level must match.
    if (r0 < 0) r0 = r;
    EXPECT_NEAR(r, r0, 1e-9) << j;
  }
  EXPECT_EQ(cs->CP[8][32], cs->CP[8][0]);
  // Equal Distance on the whole column keeps a circle a circle.
  CSSnapshot(*cs);
  ASSERT_TRUE(page.EditEQDist(*cs));
  for (int j = 0; j < 32; ++j) {
    const TDbl2D q = page.Project(cs->CP[8][j]);
    // Equal distance only keeps the circle to within 1e-2.
    EXPECT_NEAR(std::hypot(q[0] - cu, q[1] - cv), r0, 1e-2) << j;
  }
}

// ---------------------------------------------------------------- presets

TEST_F(Tools, BallCapAndConeProfiles) {
  const double w = 0.75;  // radius of level PoleRows of the start sphere
  page.ShapeJ(*cs, 0);
  for (int j = 0; j <= 32; ++j) {
    // Level j sits at angle j pi/32 from the lower pole: level 16 has the full radius 0.75 and
    // height 0.
    const double b = j * kPi / 32;
    EXPECT_NEAR(Radius(cs->CP[8][j]), w * std::sin(b), 1e-12) << j;
    EXPECT_NEAR(cs->CP[8][j][2], -w * std::cos(b), 1e-12) << j;
    EXPECT_NEAR(Radius(cs->CP[20][j]), Radius(cs->CP[8][j]), 1e-12);
  }
  CSSnapshot(*cs);
  Make(SCTYPE_SPHERE, 33, 33);
  page.ShapeJ(*cs, 1);  // Cap
  // Cap: level 4 has half the radius at height 0, and the top pole sits at height w.
  EXPECT_NEAR(Radius(cs->CP[8][4]), w * 4 / 8, 1e-12);
  EXPECT_NEAR(cs->CP[8][4][2], 0, 1e-12);
  EXPECT_NEAR(cs->CP[8][32][2], w, 1e-12);
  Make(SCTYPE_SPHERE, 33, 33);
  page.ShapeJ(*cs, 2);                             // Cone
  // Cone: heights below kCoordMin are clamped, so the pole and the flat base at level 8 share it.
  EXPECT_NEAR(cs->CP[8][0][2], kCoordMin, 1e-12);  // z = -1, clamped
  EXPECT_NEAR(cs->CP[8][8][2], kCoordMin, 1e-12);  // the flat base, clamped
  EXPECT_NEAR(Radius(cs->CP[8][8]), w, 1e-12);
  EXPECT_NEAR(cs->CP[8][32][2], 1.0, 1e-12);
  // The radius falls linearly from w at level 8 to 0 at level 32: level 20 is 12 of 24 levels from
  // the apex, half of w.
  EXPECT_NEAR(Radius(cs->CP[8][20]), w * 12 / 24, 1e-12);
}

TEST_F(Tools, PresetsSkipLockedLevels) {
  cs->RP[8][12] = true;   // locked in the current column: the level stays in every column
  cs->RP[20][14] = true;  // locked elsewhere: only that point stays
  page.ShapeJ(*cs, 0);
  for (int i : {0, 8, 20}) EXPECT_EQ(cs->CP[i][12], cs->DP[i][12]) << i;
  EXPECT_EQ(cs->CP[20][14], cs->DP[20][14]);
  EXPECT_NE(cs->CP[19][14], cs->DP[19][14]);
}

TEST_F(Tools, BevelCutsTheCapCorners) {
  page.ShapeJ(*cs, 3);
  // The bevel places the corner level between its neighbours with weights 1/sqrt(2) and (sqrt(2) -
  // 1)/sqrt(2), which sum to 1; u and v take them in opposite order, and the order flips between
  // the top and bottom corners.
  const double r = std::sqrt(2.0);
  // Level 24 (TopCapRow) from levels 23 and 25; level 8 (PoleRows) from 7 and 9.
  const TDbl2D X = page.Project(cs->DP[8][23]), Y = page.Project(cs->DP[8][25]);
  const TDbl2D q = page.Project(cs->CP[8][24]);
  EXPECT_NEAR(q[0], (X[0] + (r - 1) * Y[0]) / r, 1e-12);
  EXPECT_NEAR(q[1], ((r - 1) * X[1] + Y[1]) / r, 1e-12);
  const TDbl2D X2 = page.Project(cs->DP[8][7]), Y2 = page.Project(cs->DP[8][9]);
  const TDbl2D q2 = page.Project(cs->CP[8][8]);
  EXPECT_NEAR(q2[0], ((r - 1) * X2[0] + Y2[0]) / r, 1e-12);
  EXPECT_NEAR(q2[1], (X2[1] + (r - 1) * Y2[1]) / r, 1e-12);
  // Level 16, away from both corners, is unchanged.
  EXPECT_EQ(cs->CP[8][16], cs->DP[8][16]);
}

TEST_F(Tools, FillPillarBuildsASquarePillar) {
  page.ShapeJ(*cs, 4);
  // Columns 0, 8, 16 and 24 are the corners of the pillar, level 24 its top edge at z = 1 and
  // level 8 its bottom edge at kCoordMin.
  const double e = kCoordMin;
  EXPECT_EQ(cs->CP[0][24], (TDbl3D{1, 1, 1}));
  EXPECT_EQ(cs->CP[8][24], (TDbl3D{e, 1, 1}));
  EXPECT_EQ(cs->CP[16][24], (TDbl3D{e, e, 1}));
  EXPECT_EQ(cs->CP[24][24], (TDbl3D{1, e, 1}));
  EXPECT_EQ(cs->CP[32][24], cs->CP[0][24]);
  EXPECT_EQ(cs->CP[8][8], (TDbl3D{e, 1, e}));
  EXPECT_NEAR(cs->CP[4][24][0], (1 + e) / 2, 1e-12);  // halfway along the top side
  EXPECT_NEAR(cs->CP[4][24][1], 1, 1e-12);
  // Both poles lie on the axis.
  EXPECT_EQ(cs->CP[5][0], (TDbl3D{0, 0, e}));
  EXPECT_EQ(cs->CP[5][32], (TDbl3D{0, 0, 1}));
  EXPECT_NEAR(cs->CP[0][4][0], 0.5, 1e-12);           // halfway up the bottom cap
  EXPECT_NEAR(cs->CP[0][16][2], (e + 1) / 2, 1e-12);  // halfway up the side
}

TEST_F(Tools, CushionNeedsNineLevelsAndStaysFinite) {
  // Nine levels is the fewest the cushion works on; with eight the grid is left as it was.
  Make(SCTYPE_SPHERE, 33, 9);  // nine levels: the least it works on
  page.ShapeJ(*cs, 5);
  EXPECT_TRUE(AllFinite(*cs));
  Make(SCTYPE_SPHERE, 33, 8);  // eight levels: nothing happens
  page.ShapeJ(*cs, 5);
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 8; ++j) EXPECT_EQ(cs->CP[i][j], cs->DP[i][j]);
  Make(SCTYPE_SPHERE, 33, 33);
  page.ShapeJ(*cs, 5);
  EXPECT_TRUE(AllFinite(*cs));
  // The seam of the cushion: the poles sit on the axis, the caps lie in one plane through
  // the current column's direction.
  EXPECT_EQ(cs->CP[3][0][0], 0);
  EXPECT_EQ(cs->CP[3][0][1], 0);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(cs->CP[i][32], cs->CP[0][32]);
}

TEST_F(Tools, TorusPresets) {
  Make(SCTYPE_TORUS, 33, 33);
  page.ShapeJ(*cs, 0);
  for (int j = 0; j <= 32; ++j) {
    const double s = 2 * kPi * j / 32;
    // Torus ball: a tube of radius 0.3 around a centre circle of radius 0.6; level 0 lies on the
    // inside of the ring at radius 0.3 and height 0.
    EXPECT_NEAR(Radius(cs->CP[8][j]), 0.6 - 0.3 * std::cos(s), 1e-12) << j;
    EXPECT_NEAR(cs->CP[8][j][2], -0.3 * std::sin(s), 1e-12) << j;
  }
  page.ShapeJ(*cs, 1);  // Cap: a flat ring below, the upper half of the tube above
  EXPECT_NEAR(cs->CP[8][8][2], 0, 1e-12);
  EXPECT_NEAR(Radius(cs->CP[8][8]), 0.6, 1e-12);
  page.ShapeJ(*cs, 2);  // Cone: triangle with its apex at the top
  EXPECT_NEAR(cs->CP[8][24][2], 1.0, 1e-12);
  EXPECT_NEAR(Radius(cs->CP[8][24]), 0.6, 1e-12);
  EXPECT_TRUE(AllFinite(*cs));
  // Presets 3, 4 and 5 leave a torus untouched, which agrees with ShapeJCan refusing preset 4 on a
  // torus.
  const auto before = cs->CP;
  for (int t : {3, 4, 5}) page.ShapeJ(*cs, t);
  EXPECT_EQ(cs->CP, before);
}

TEST(Presets, Availability) {
  EXPECT_TRUE(TScTURNEL::ShapeJCan(SCTYPE_SPHERE, 5));
  EXPECT_FALSE(TScTURNEL::ShapeJCan(SCTYPE_CYLINDER, 5));
  EXPECT_FALSE(TScTURNEL::ShapeJCan(SCTYPE_TORUS, 4));
  EXPECT_TRUE(TScTURNEL::ShapeJCan(SCTYPE_PLANE, 4));
  EXPECT_TRUE(TScTURNEL::ShapeJCan(SCTYPE_CYLINDER, 3));
  EXPECT_FALSE(TScTURNEL::ShapeJCan(SCTYPE_PLANE, 3));
  for (int t = 0; t <= 2; ++t) EXPECT_TRUE(TScTURNEL::ShapeJCan(SCTYPE_TORUS, t));
}

TEST_F(Tools, SmallGridsStayFinite) {
  // Every tool on grids of 2, 3 and 5 with all points selected; return values are ignored, and
  // only finite positions are checked.
  for (TScType t : {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_PLANE, SCTYPE_CYLINDER})
    for (int n : {2, 3, 5}) {
      Make(t, n, n);
      CSLayerFill(*cs, cs->SP, true);
      CSCountSelected(*cs);
      page.RgSet(*cs, true);
      for (int s = 0; s <= 5; ++s) page.ShapeJ(*cs, s);
      page.EditTwist(*cs, 1);
      for (int k = 0; k < 4; ++k) page.EditSmooth(*cs, k);
      page.EditEQLine(*cs);
      page.EditEQDist(*cs);
      page.EditMagnet(*cs);
      page.ShapeI(*cs, 5, true);
      EXPECT_TRUE(AllFinite(*cs)) << t << " " << n;
    }
}

}  // namespace
}  // namespace turnel::test
