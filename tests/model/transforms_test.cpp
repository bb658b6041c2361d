/*
 * Tests for CSMaximize and CSShiftIndices: each builds a shape with CSNew, edits control points or
 * layer flags, runs the transform and compares the result with expected values or with a copy
 * taken beforehand. The fixture keeps one TCS and a TACP256 scratch buffer that is passed to every
 * shift call, and bounds gives the per-axis extent of the grid.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

#include "model/transforms.h"

using namespace turnel;

namespace {

class Transforms : public ::testing::Test {
 protected:
  std::unique_ptr<TCS> cs = NewTCS();
  std::unique_ptr<TACP256> scratch = std::make_unique<TACP256>();

  // Starting from CP[0][0] makes lo and hi real grid values. Only indices below CPMaxI and CPMaxJ
  // are scanned, so entries outside the grid never affect the range.
  void bounds(TDbl3D& lo, TDbl3D& hi) const {
    lo = hi = cs->CP[0][0];
    for (int i = 0; i < cs->CPMaxI; ++i)
      for (int j = 0; j < cs->CPMaxJ; ++j)
        for (int c = 0; c < 3; ++c) {
          lo[c] = std::min(lo[c], cs->CP[i][j][c]);
          hi[c] = std::max(hi[c], cs->CP[i][j][c]);
        }
  }
};

}  // namespace

TEST_F(Transforms, MaximizeFillsTheRange) {
  for (bool sym : {true, false}) {
    // Both symmetry settings are run. The low end is always -0.9921875, while the high end is
    // 0.9921875 with symmetry and 1.0 without it.
    CSNew(*cs, SCTYPE_SPHERE, 33, 33, {true, sym});
    // Scale the +-0.75 sphere to x, y in [-0.5, 0.5] and z in [-0.25, 0.25].
    for (int i = 0; i < 33; ++i)
      for (int j = 0; j < 33; ++j) {
        cs->CP[i][j][0] *= 2.0 / 3;
        cs->CP[i][j][1] *= 2.0 / 3;
        cs->CP[i][j][2] /= 3;
      }
    // A locked and selected point, plus a locked point whose position is recorded, show that flags
    // neither stop the stretch nor get cleared by it.
    cs->RP[4][4] = true;
    cs->SP[4][4] = true;
    const TDbl3D lockedBefore = cs->CP[4][20];
    cs->RP[4][20] = true;
    // This entry lies outside the 33 by 33 grid, so it must be ignored by CSMaximize and by
    // bounds.
    cs->CP[40][40] = {3, 3, 3};
    CSMaximize(*cs, sym);
    TDbl3D lo, hi;
    bounds(lo, hi);
    const double top = sym ? 0.9921875 : 1.0;
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(lo[c], -0.9921875) << c << " sym " << sym;
      EXPECT_EQ(hi[c], top) << c << " sym " << sym;
    }
    // A locked point is stretched like any other; layers are untouched.
    EXPECT_NE(cs->CP[4][20], lockedBefore);
    EXPECT_TRUE(cs->RP[4][4] && cs->SP[4][4]);
    EXPECT_EQ(cs->CP[40][40], (TDbl3D{3, 3, 3}));
  }
}

TEST_F(Transforms, MaximizeCollapsesAFlatAxis) {
  for (bool sym : {true, false}) {
    CSNew(*cs, SCTYPE_PLANE, 9, 5, {true, sym});
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 5; ++j) cs->CP[i][j][1] = 0.3;  // flat, but not at 0
    CSMaximize(*cs, sym);
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 5; ++j) ASSERT_EQ(cs->CP[i][j][1], 0.0);
    EXPECT_EQ(cs->CP[0][0][0], -0.9921875);
    EXPECT_EQ(cs->CP[8][4][2], sym ? 0.9921875 : 1.0);
  }
  // All points coinciding: every coordinate becomes 0.
  CSNew(*cs, SCTYPE_PLANE, 3, 3, {});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) cs->CP[i][j] = {0.2, -0.4, 0.6};
  CSMaximize(*cs, false);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(cs->CP[i][j], (TDbl3D{0, 0, 0}));
}

TEST_F(Transforms, ShiftCylinderAroundByOne) {
  CSNew(*cs, SCTYPE_CYLINDER, 33, 33, {});
  auto before = NewTCS();
  *before = *cs;
  CSShiftIndices(*cs, 1, 0, *scratch);
  for (int j = 0; j < 33; ++j) {
    EXPECT_EQ(cs->CP[1][j], before->CP[0][j]) << j;
    // On a cylinder, column 32 repeats column 0, so a shift by one brings column 31 round to
    // column 0 and then rewrites column 32 as its copy.
    EXPECT_EQ(cs->CP[0][j], before->CP[31][j]) << j;
    EXPECT_EQ(cs->CP[32][j], cs->CP[0][j]) << j;
    EXPECT_EQ(cs->CP[17][j], before->CP[16][j]) << j;
  }
  // A shift of -40 is one of -8, the same as +24.
  auto viaPositive = NewTCS();
  *viaPositive = *before;
  // With the seam column the period is 32, so -40 + 64 = 24.
  CSShiftIndices(*viaPositive, 24, 0, *scratch);
  *cs = *before;
  CSShiftIndices(*cs, -40, 0, *scratch);
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) ASSERT_EQ(cs->CP[i][j], viaPositive->CP[i][j]);
}

TEST_F(Transforms, ShiftTorusAlongJRewritesTheRepeatedRow) {
  CSNew(*cs, SCTYPE_TORUS, 17, 17, {});
  auto before = NewTCS();
  *before = *cs;
  CSShiftIndices(*cs, 0, 1, *scratch);
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(cs->CP[i][1], before->CP[i][0]);
    // With 17 rows the period is 16, so row 15 wraps to row 0 and row 16 again copies row 0.
    // Because the seam stays intact, CSTypeDetect still reports a torus.
    EXPECT_EQ(cs->CP[i][0], before->CP[i][15]);
    EXPECT_EQ(cs->CP[i][16], cs->CP[i][0]);
  }
  EXPECT_EQ(CSTypeDetect(*cs, 255), SCTYPE_TORUS);
}

TEST_F(Transforms, ShiftPlaneUsesWholeExtentAndLargeShifts) {
  CSNew(*cs, SCTYPE_PLANE, 5, 4, {});
  auto before = NewTCS();
  *before = *cs;
  CSShiftIndices(*cs, -3, 6, *scratch);  // -3 mod 5 = 2, 6 mod 4 = 2
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(cs->CP[(i + 2) % 5][(j + 2) % 4], before->CP[i][j]);
  // Far beyond the size in either direction: no out-of-range index.
  CSShiftIndices(*cs, -1000001, 2147483647, *scratch);
  // This is the most negative int, written this way because 2147483648 does not fit an int
  // literal. The call only checks that the index arithmetic stays in range.
  CSShiftIndices(*cs, -2147483647 - 1, -2147483647 - 1, *scratch);
}

TEST_F(Transforms, ShiftSphereMovesWholeRows) {
  CSNew(*cs, SCTYPE_SPHERE, 9, 9, {});
  auto before = NewTCS();
  *before = *cs;
  CSShiftIndices(*cs, 0, 1, *scratch);  // nj = CPMaxJ: the top pole row wraps to the bottom
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(cs->CP[i][1], before->CP[i][0]);
    EXPECT_EQ(cs->CP[i][0], before->CP[i][8]);
  }
}

TEST_F(Transforms, ShiftByZeroStillClampsAndCounts) {
  CSNew(*cs, SCTYPE_CYLINDER, 9, 9, {});
  cs->CP[3][3] = {1.5, -2, 0.5};
  cs->SP[3][3] = true;
  cs->SP[0][4] = true;
  CSShiftIndices(*cs, 0, 0, *scratch);
  // Even a zero shift clamps coordinates, so 1.5 becomes 1.0 and -2 becomes -0.9921875, while z at
  // 0.5 is unchanged. Count is 2, the two selected masters, and the seam copy SP[8][4] takes its
  // master's flag.
  EXPECT_EQ(cs->CP[3][3], (TDbl3D{1.0, -0.9921875, 0.5}));
  EXPECT_EQ(cs->Count, 2);
  EXPECT_TRUE(cs->SP[8][4]);  // the seam copy follows its master
}
