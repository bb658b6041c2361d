/*
 * Checks the TCS point grid shared by all surface types. It covers how many distinct points a full
 * selection counts and how the stitch calls copy selection, lock, group and position layers across
 * seams and poles. It also covers type detection from positions, clamping, size-derived fields and
 * the position snapshot. Entries past CPMaxI and CPMaxJ may hold stale data, and several tests
 * confirm that calls touch only the used part. CSCountSelected stitches before it counts, so a
 * seam copy's selection never counts by itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/cs_type.h"

using namespace turnel;

namespace {

// Marks every used point, seam and pole copies included; the count must still fold the copies
// together.
void selectAll(TCS& cs) {
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j) cs.SP[i][j] = true;
}

class ShapeGrid : public ::testing::Test {
 protected:
  std::unique_ptr<TCS> cs = NewTCS();
};

}  // namespace

TEST_F(ShapeGrid, CountsOfFullSelection) {
  struct Case {
    TScType type;
    int I, J, count;
  } cases[] = {
      {SCTYPE_PLANE, 33, 33, 1089},         {SCTYPE_CYLINDER, 33, 33, 1056},
      {SCTYPE_TORUS, 33, 33, 1024},         {SCTYPE_SPHERE, 33, 33, 994},
      {SCTYPE_SPHERE, 5, 257, 4 * 255 + 2}, {SCTYPE_TORUS, 257, 5, 256 * 4},
      {SCTYPE_CYLINDER, 65, 17, 64 * 17},   {SCTYPE_PLANE, 2, 2, 4},
  };
  // Seam columns and pole rows hold copies. A full 33x33 grid counts 33*33 = 1089 on a plane and
  // 32*33 = 1056 on a cylinder, where column 32 repeats column 0. A torus gives 32*32 = 1024
  // because its rows wrap too, and a sphere gives 32*31 + 2 = 994 because each pole row is one
  // point.
  for (auto c : cases) {
    CSNew(*cs, c.type, c.I, c.J, {});
    selectAll(*cs);
    CSCountSelected(*cs);
    EXPECT_EQ(cs->Count, c.count) << ScTypeName(c.type) << " " << c.I << "x" << c.J;
    EXPECT_EQ(CSTypeDetect(*cs, 255), c.type) << ScTypeName(c.type) << " " << c.I << "x" << c.J;
  }
}

TEST_F(ShapeGrid, NothingSelectedCountsZero) {
  for (TScType t : {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_PLANE, SCTYPE_CYLINDER}) {
    CSNew(*cs, t, 33, 33, {});
    CSCountSelected(*cs);
    EXPECT_EQ(cs->Count, 0);
  }
}

TEST_F(ShapeGrid, PickingOnePoleCopySelectsThePole) {
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  cs->SP[5][0] = true;
  // CSSelStitchOr selects every copy when any copy is selected. One picked pole copy therefore
  // fills the whole row 0, while the top pole stays clear.
  CSSelStitchOr(*cs);
  for (int i = 0; i < 33; ++i) EXPECT_TRUE(cs->SP[i][0]) << i;
  for (int i = 0; i < 33; ++i) EXPECT_FALSE(cs->SP[i][32]) << i;
  CSCountSelected(*cs);
  EXPECT_EQ(cs->Count, 1);

  // Deselecting any copy deselects the whole pole.
  cs->SP[7][0] = false;
  // CSSelStitchAnd works the other way: a copy cleared anywhere clears all its copies.
  CSSelStitchAnd(*cs);
  for (int i = 0; i < 33; ++i) EXPECT_FALSE(cs->SP[i][0]) << i;
  CSCountSelected(*cs);
  EXPECT_EQ(cs->Count, 0);
}

TEST_F(ShapeGrid, TorusAndCylinderSeamSelection) {
  CSNew(*cs, SCTYPE_TORUS, 33, 33, {});
  cs->SP[3][32] = true;
  // On a torus row 32 repeats row 0 in the same column, so only column 3 gains a row 0 pick.
  CSSelStitchOr(*cs);
  EXPECT_TRUE(cs->SP[3][0]);
  EXPECT_FALSE(cs->SP[4][0]);
  CSCountSelected(*cs);
  EXPECT_EQ(cs->Count, 1);

  // The corner of a torus is one point with three copies.
  CSNew(*cs, SCTYPE_TORUS, 33, 33, {});
  cs->SP[32][32] = true;
  CSSelStitchOr(*cs);
  EXPECT_TRUE(cs->SP[0][0] && cs->SP[32][0] && cs->SP[0][32]);
  CSCountSelected(*cs);
  EXPECT_EQ(cs->Count, 1);

  CSNew(*cs, SCTYPE_CYLINDER, 33, 33, {});
  cs->SP[32][10] = true;
  cs->SP[5][32] = true;  // top row is free on a cylinder
  // Cylinder rows do not wrap, so only column 32 feeds column 0, and the two picks count as two
  // points.
  CSSelStitchOr(*cs);
  EXPECT_TRUE(cs->SP[0][10]);
  EXPECT_FALSE(cs->SP[5][0]);
  CSCountSelected(*cs);
  EXPECT_EQ(cs->Count, 2);
  cs->SP[0][10] = false;
  CSSelStitchAnd(*cs);
  EXPECT_FALSE(cs->SP[32][10]);

  // A plane has no seams: nothing is propagated.
  CSNew(*cs, SCTYPE_PLANE, 33, 33, {});
  cs->SP[32][0] = true;
  CSSelStitchOr(*cs);
  EXPECT_FALSE(cs->SP[0][0]);
  EXPECT_FALSE(cs->SP[32][32]);
}

TEST_F(ShapeGrid, CountStitchesFromColumnZeroFirst) {
  // A selection only on the seam copy is overwritten by its master before counting.
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  cs->SP[32][5] = true;
  CSCountSelected(*cs);
  EXPECT_FALSE(cs->SP[32][5]);
  EXPECT_EQ(cs->Count, 0);
}

TEST_F(ShapeGrid, StitchCopiesAllLayersAndCornersTakePoleValues) {
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  const TDbl3D pole{0.1, 0.2, -0.7};
  cs->CP[16][0] = pole;
  cs->SP[16][0] = true;
  cs->RP[16][0] = true;
  cs->GP[16][0] = 4;
  cs->CP[0][5] = {0.5, 0.5, 0.5};
  cs->GP[0][5] = 2;
  // Master column 16 supplies the pole rows' values in every layer, while column 0 still feeds
  // seam column 32.
  CSStitch(*cs, 16);  // the sculpt map reader's master column
  for (int i = 0; i < 33; ++i) {
    EXPECT_EQ(cs->CP[i][0], pole) << i;
    EXPECT_TRUE(cs->SP[i][0] && cs->RP[i][0]) << i;
    EXPECT_EQ(cs->GP[i][0], 4) << i;
  }
  EXPECT_EQ(cs->CP[32][5], (TDbl3D{0.5, 0.5, 0.5}));
  EXPECT_EQ(cs->GP[32][5], 2);

  CSNew(*cs, SCTYPE_TORUS, 9, 9, {});
  cs->CP[0][0] = {0.1, 0.1, 0.1};
  cs->CP[8][0] = {0.9, 0.9, 0.9};
  cs->CP[3][0] = {0.3, 0.3, 0.3};
  // The row step copies row 0 into row 8 first, then the column step copies column 0 into column
  // 8. Corner (8,8) therefore ends with column 0's row 0 value by way of (0,8).
  CSStitch(*cs);
  EXPECT_EQ(cs->CP[3][8], (TDbl3D{0.3, 0.3, 0.3}));
  EXPECT_EQ(cs->CP[8][0], (TDbl3D{0.1, 0.1, 0.1}));
  EXPECT_EQ(cs->CP[8][8], (TDbl3D{0.1, 0.1, 0.1}));  // the column step runs last
}

TEST_F(ShapeGrid, StitchOnPlaneChangesNothing) {
  CSNew(*cs, SCTYPE_PLANE, 17, 9, {});
  cs->CP[16][3] = {0.25, 0.5, 0.75};
  cs->SP[0][3] = true;
  cs->GP[0][0] = 1;
  auto before = NewTCS();
  *before = *cs;
  CSStitch(*cs);
  for (int i = 0; i < 17; ++i)
    for (int j = 0; j < 9; ++j) {
      EXPECT_EQ(cs->CP[i][j], before->CP[i][j]);
      EXPECT_EQ(cs->SP[i][j], before->SP[i][j]);
      EXPECT_EQ(cs->GP[i][j], before->GP[i][j]);
    }
}

TEST_F(ShapeGrid, NewClearsEveryLayerEntryEvenOutsideTheGrid) {
  cs->SP[200][250] = true;
  cs->RP[256][256] = true;
  cs->GP[100][3] = 9;
  cs->SP[1][1] = true;
  cs->Count = 5;
  CSNew(*cs, SCTYPE_CYLINDER, 9, 17, {});
  EXPECT_EQ(cs->CPMaxI, 9);
  EXPECT_EQ(cs->CPMaxJ, 17);
  EXPECT_EQ(cs->ScType, SCTYPE_CYLINDER);
  EXPECT_EQ(cs->Count, 0);
  EXPECT_FALSE(cs->SP[200][250]);
  EXPECT_FALSE(cs->RP[256][256]);
  EXPECT_EQ(cs->GP[100][3], -1);
  EXPECT_FALSE(cs->SP[1][1]);
  // PoleRows follows the new height: 17 rows gives 16/2 - 2 = 6.
  EXPECT_EQ(cs->PoleRows, 6);
}

TEST_F(ShapeGrid, DefaultKeepsLayersAndGivesAConsistentSphere) {
  CSNew(*cs, SCTYPE_PLANE, 65, 17, {});
  cs->SP[3][3] = true;
  cs->GP[4][4] = 7;
  // Stale positions in what becomes the seam column must not survive.
  for (int j = 0; j < 33; ++j) cs->CP[32][j] = {0.9, 0.9, 0.9};
  // CSDefault resizes to a 33x33 sphere and rewrites positions, but SP and GP keep their entries.
  CSDefault(*cs, {});
  EXPECT_EQ(cs->CPMaxI, 33);
  EXPECT_EQ(cs->CPMaxJ, 33);
  EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);
  EXPECT_EQ(cs->PoleRows, 8);
  EXPECT_TRUE(cs->SP[3][3]);
  EXPECT_EQ(cs->GP[4][4], 7);
  EXPECT_EQ(CSTypeDetect(*cs, 255), SCTYPE_SPHERE);
  for (int j = 0; j < 33; ++j) EXPECT_EQ(cs->CP[32][j], cs->CP[0][j]) << j;
}

TEST_F(ShapeGrid, TypeDetection) {
  for (TScType t : {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_PLANE, SCTYPE_CYLINDER}) {
    CSNew(*cs, t, 33, 33, {});
    EXPECT_EQ(CSTypeDetect(*cs, 255), t) << ScTypeName(t);
    // Any value outside 0..3 asks for detection from the positions; a value in 0..3 is returned as
    // that type.
    EXPECT_EQ(CSTypeDetect(*cs, -1), t) << ScTypeName(t);
    EXPECT_EQ(CSTypeDetect(*cs, 4), t) << ScTypeName(t);
    for (int r = 0; r <= 3; ++r) EXPECT_EQ(CSTypeDetect(*cs, r), TScType(r));
  }
  // Collapsed poles win over wrapping rows.
  CSNew(*cs, SCTYPE_SPHERE, 9, 9, {});
  for (int i = 0; i < 9; ++i) cs->CP[i][8] = cs->CP[i][0];
  EXPECT_EQ(CSTypeDetect(*cs, 255), SCTYPE_SPHERE);
  // An exact comparison: a last-bit difference in the seam column reads as a plane.
  CSNew(*cs, SCTYPE_CYLINDER, 9, 9, {});
  cs->CP[8][4][2] = std::nextafter(cs->CP[8][4][2], 2.0);
  EXPECT_EQ(CSTypeDetect(*cs, 255), SCTYPE_PLANE);
}

TEST_F(ShapeGrid, BlockTypeNames) {
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  // A half-width block covers no column seam, so the sphere part reads as a plane. On the torus, a
  // half-height block still wraps in columns and reads as a cylinder.
  EXPECT_EQ(CSBlockTypeName(*cs, 0, 0, 33, 33), "SPHERE");
  EXPECT_EQ(CSBlockTypeName(*cs, 0, 0, 17, 33), "PLANE");
  CSNew(*cs, SCTYPE_TORUS, 33, 33, {});
  EXPECT_EQ(CSBlockTypeName(*cs, 0, 0, 33, 33), "TORUS");
  EXPECT_EQ(CSBlockTypeName(*cs, 0, 0, 33, 17), "CYLINDER");
  EXPECT_EQ(CSBlockTypeName(*cs, 0, 16, 33, 17), "CYLINDER");
  CSNew(*cs, SCTYPE_CYLINDER, 33, 65, {});
  EXPECT_EQ(CSBlockTypeName(*cs, 0, 32, 33, 33), "CYLINDER");
  CSNew(*cs, SCTYPE_PLANE, 65, 17, {});
  EXPECT_EQ(CSBlockTypeName(*cs, 32, 0, 33, 17), "PLANE");
}

TEST_F(ShapeGrid, ClampBoundsAndLeavesOutsideAlone) {
  CSNew(*cs, SCTYPE_PLANE, 5, 5, {});
  cs->CP[0][0] = {-1.0, 1.2, 0.5};
  cs->CP[4][4] = {kCoordMin, kCoordMax, -0.0};
  cs->CP[2][2] = {-1e9, 1e9, std::nextafter(1.0, 2.0)};
  cs->CP[5][5] = {5, 5, 5};  // outside the used grid
  // Coordinates are held to [-0.9921875, 1.0], negative zero becomes +0.0, and points outside the
  // 5x5 grid are left alone.
  CSClamp(*cs);
  EXPECT_EQ(cs->CP[0][0], (TDbl3D{-0.9921875, 1.0, 0.5}));
  EXPECT_EQ(cs->CP[4][4], (TDbl3D{-0.9921875, 1.0, 0.0}));
  EXPECT_EQ(cs->CP[2][2], (TDbl3D{-0.9921875, 1.0, 1.0}));
  EXPECT_EQ(cs->CP[5][5], (TDbl3D{5, 5, 5}));
}

TEST_F(ShapeGrid, SizeDerivedValues) {
  struct Case {
    int I, J;
    bool dh;
    int centerI, centerJ, poleRows, topCap, primSpan;
  } cases[] = {
      {33, 33, true, 16, 16, 8, 24, 32},   {33, 5, true, 16, 2, 1, 3, 32},
      {5, 257, true, 2, 128, 8, 248, 256}, {257, 5, false, 128, 2, 1, 3, 256},
      {65, 17, true, 32, 8, 6, 10, 16},    {17, 9, true, 8, 4, 2, 6, 64},
      {65, 65, false, 32, 32, 8, 56, 16},  {9, 129, false, 4, 64, 8, 120, 8},
  };
  for (auto c : cases) {
    cs->CPMaxI = c.I;
    cs->CPMaxJ = c.J;
    // Centre indices are (I-1)/2 and (J-1)/2, and PoleRows is (J-1)/2 - 2 held to 1..8. TopCapRow
    // is J-1-PoleRows (33 rows: 32 - 8 = 24), and each texture side is 16 per face.
    CSSizeSet(*cs, c.dh);
    SCOPED_TRACE(testing::Message() << c.I << "x" << c.J);
    EXPECT_EQ(cs->CenterI, c.centerI);
    EXPECT_EQ(cs->CenterJ, c.centerJ);
    EXPECT_EQ(cs->PoleRows, c.poleRows);
    EXPECT_EQ(cs->TopCapRow, c.topCap);
    EXPECT_EQ(cs->PrimSpan, c.primSpan);
    EXPECT_EQ(cs->TextureWidth, (c.I - 1) * 16);
    EXPECT_EQ(cs->TextureHeight, (c.J - 1) * 16);
  }
}

TEST_F(ShapeGrid, SnapshotAndPointMoved) {
  CSNew(*cs, SCTYPE_SPHERE, 9, 9, {});
  cs->R1.rp = {0.25, 0.5};
  cs->R1.b7 = {1, 2};
  // CSSnapshot copies R1 into R0 and records the positions of the used grid in DP. CSPointMoved
  // then compares CP against DP exactly, so a one-step change counts as moved.
  CSSnapshot(*cs);
  EXPECT_EQ(cs->R0, cs->R1);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) EXPECT_FALSE(CSPointMoved(*cs, i, j));
  cs->CP[2][2][2] = std::nextafter(cs->CP[2][2][2], 5.0);
  EXPECT_TRUE(CSPointMoved(*cs, 2, 2));
  EXPECT_FALSE(CSPointMoved(*cs, 2, 3));
  cs->DP[10][10] = {7, 7, 7};
  CSSnapshot(*cs);
  EXPECT_FALSE(CSPointMoved(*cs, 2, 2));
  EXPECT_EQ(cs->DP[10][10], (TDbl3D{7, 7, 7}));  // outside the grid: untouched
}

TEST_F(ShapeGrid, ZeroTiny) {
  EXPECT_FALSE(std::signbit(ZeroTiny(-0.0)));
  // Magnitudes up to 1e-40 become +0.0; 1e-39 and larger pass through unchanged.
  EXPECT_EQ(ZeroTiny(1e-40), 0.0);
  EXPECT_FALSE(std::signbit(ZeroTiny(-1e-40)));
  EXPECT_EQ(ZeroTiny(1e-39), 1e-39);
  EXPECT_EQ(ZeroTiny(-1e-39), -1e-39);
  EXPECT_EQ(ZeroTiny(-0.3), -0.3);
}

TEST_F(ShapeGrid, TypeNames) {
  EXPECT_STREQ(ScTypeName(SCTYPE_SPHERE), "SPHERE");
  EXPECT_STREQ(ScTypeName(SCTYPE_TORUS), "TORUS");
  EXPECT_STREQ(ScTypeName(SCTYPE_PLANE), "PLANE");
  EXPECT_STREQ(ScTypeName(SCTYPE_CYLINDER), "CYLINDER");
}
