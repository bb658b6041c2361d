/*
 * Checks the starting grids that CSNew builds for each surface type at every pairing of the seven
 * offered face counts. It also checks the size lists offered when a new shape is chosen. Each test
 * has one heap TCS that every CSNew call rebuilds in place. Each shape test compares the points
 * with their closed-form placement, runs the shared checks in checkCommon, and confirms
 * CSTypeDetect reads the grid back as the same type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/initial_shapes.h"

using namespace turnel;

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Face counts per axis. A grid has one more point than faces, so the tested sizes run from 5 to
// 257 points per axis.
const int kFaceCounts[] = {4, 8, 16, 32, 64, 128, 256};

class InitialShapes : public ::testing::Test {
 protected:
  std::unique_ptr<TCS> cs = NewTCS();
};

// Distance from the z axis, used as the radial coordinate of every surface of revolution.
double radius(const TDbl3D& p) { return std::hypot(p[0], p[1]); }

// Every stored coordinate is finite, no zero is negative, and the point of column i lies
// at angle theta(i) when it is off the axis.
void checkCommon(const TCS& cs, bool angular) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j) {
      const TDbl3D& p = cs.CP[i][j];
      for (double v : p) {
        ASSERT_TRUE(std::isfinite(v)) << i << "," << j;
        if (v == 0) {
          ASSERT_FALSE(std::signbit(v)) << i << "," << j;
        }
      }
      // The last column is skipped because it is the seam copy of column 0 and is compared exactly
      // below. Points within 1e-9 of the axis, such as poles, have no angle. For I = 33, column 8
      // must sit at 8 * 2pi / 32 = pi/2.
      if (angular && i < I - 1 && radius(p) > 1e-9) {
        const double t = i * kTwoPi / (I - 1);
        ASSERT_NEAR(p[0], radius(p) * std::cos(t), 1e-12) << i << "," << j;
        ASSERT_NEAR(p[1], radius(p) * std::sin(t), 1e-12) << i << "," << j;
      }
    }
  // Every type except the plane closes around z, so column I-1 must hold exactly the same point as
  // column 0.
  if (cs.ScType != SCTYPE_PLANE) {
    for (int j = 0; j < J; ++j) ASSERT_EQ(cs.CP[I - 1][j], cs.CP[0][j]) << "seam row " << j;
  }
}

}  // namespace

TEST_F(InitialShapes, SphereAtEveryOfferedSize) {
  for (int fi : kFaceCounts)
    for (int fj : kFaceCounts) {
      const int I = fi + 1, J = fj + 1;
      SCOPED_TRACE(testing::Message() << I << "x" << J);
      CSNew(*cs, SCTYPE_SPHERE, I, J, {});
      const int P = cs->PoleRows;
      // The number of pole rows grows with the height and is held to 1..8. 33 rows give 32/2 - 2 =
      // 14, clamped to 8; 5 rows give 0, raised to 1.
      ASSERT_EQ(P, std::clamp(fj / 2 - 2, 1, 8));
      checkCommon(*cs, true);
      for (int j = 0; j < J; ++j) {
        double r, z;
        // Reference profile: P rows fan out from the bottom pole at radius j*0.75/P. The middle
        // rows form a straight side at radius 0.75 rising evenly from -0.75 to 0.75. The last P
        // rows close in on the top pole.
        if (j < P) {
          r = j * 0.75 / P;
          z = -0.75;
        } else if (j < J - P) {
          r = 0.75;
          z = -0.75 + 1.5 * (j - P) / (J - 2 * P - 1);
        } else {
          r = (J - 1 - j) * 0.75 / P;
          z = 0.75;
        }
        for (int i = 0; i < I; ++i) {
          ASSERT_NEAR(radius(cs->CP[i][j]), r, 1e-12) << i << "," << j;
          ASSERT_NEAR(cs->CP[i][j][2], z, 1e-15) << i << "," << j;
        }
      }
      // The side runs exactly from -0.75 to +0.75; the poles are single points.
      ASSERT_EQ(cs->CP[0][P][2], -0.75);
      ASSERT_EQ(cs->CP[0][J - P - 1][2], 0.75);
      for (int i = 0; i < I; ++i) {
        ASSERT_EQ(cs->CP[i][0], (TDbl3D{0, 0, -0.75}));
        ASSERT_EQ(cs->CP[i][J - 1], (TDbl3D{0, 0, 0.75}));
      }
      ASSERT_EQ(CSTypeDetect(*cs, 255), SCTYPE_SPHERE);
    }
}

TEST_F(InitialShapes, Sphere33Rows) {
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  EXPECT_EQ(cs->PoleRows, 8);
  // With 33 rows P is 8, so rows 0..7 form the bottom cap and rows 25..32 the top cap. That leaves
  // 17 side rows stepped by 1.5 / 16 = 0.09375.
  for (int j = 0; j <= 7; ++j) EXPECT_EQ(cs->CP[5][j][2], -0.75) << j;
  for (int j = 25; j <= 32; ++j) EXPECT_EQ(cs->CP[5][j][2], 0.75) << j;
  const double side[] = {-0.75,   -0.65625, -0.5625, -0.46875, -0.375, -0.28125,
                         -0.1875, -0.09375, 0,       0.09375,  0.1875, 0.28125,
                         0.375,   0.46875,  0.5625,  0.65625,  0.75};
  for (int j = 8; j <= 24; ++j) {
    EXPECT_EQ(cs->CP[5][j][2], side[j - 8]) << j;
    EXPECT_NEAR(radius(cs->CP[5][j]), 0.75, 1e-15) << j;
  }
  EXPECT_EQ(cs->CP[0][3], (TDbl3D{3 * 0.75 / 8, 0, -0.75}));
  // cos(pi/2) is not exactly 0, and only magnitudes up to 1e-40 are zeroed.
  EXPECT_EQ(cs->CP[8][20][0], 0.75 * std::cos(8 * kTwoPi / 32));
  EXPECT_NE(cs->CP[8][20][0], 0.0);
}

TEST_F(InitialShapes, SmallSphereEdgeSizes) {
  // 5 rows: one pole row each side, three side rows.
  CSNew(*cs, SCTYPE_SPHERE, 5, 5, {});
  EXPECT_EQ(cs->PoleRows, 1);
  EXPECT_EQ(cs->CP[0][1][2], -0.75);
  EXPECT_EQ(cs->CP[0][2][2], 0.0);
  EXPECT_EQ(cs->CP[0][3][2], 0.75);
  // Readers may ask for 3 rows: the single side row must not become NaN.
  CSNew(*cs, SCTYPE_SPHERE, 9, 3, {});
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(std::isfinite(cs->CP[i][1][2])) << i;
  // With 3 rows and one pole row, the side-row divisor J - 2P - 1 from the reference profile is 0.
  // The single side row must still land at radius 0.75 and z 0.
  EXPECT_EQ(cs->CP[0][1], (TDbl3D{0.75, 0, 0}));
  CSNew(*cs, SCTYPE_SPHERE, 2, 2, {});
  EXPECT_EQ(cs->CP[1][1], (TDbl3D{0, 0, 0.75}));
}

TEST_F(InitialShapes, TorusAtEveryOfferedSize) {
  for (int fi : kFaceCounts)
    for (int fj : kFaceCounts) {
      const int I = fi + 1, J = fj + 1;
      SCOPED_TRACE(testing::Message() << I << "x" << J);
      CSNew(*cs, SCTYPE_TORUS, I, J, {});
      checkCommon(*cs, true);
      ASSERT_EQ(cs->CP[0][0], (TDbl3D{0.3, 0, 0}));
      for (int j = 0; j < J; ++j) {
        // The tube has radius 0.3 around a centre circle of radius 0.6. Row j sweeps the tube
        // angle phi, starting on the inner edge at radius 0.3 and z 0, which is why point (0,0) is
        // (0.3, 0, 0).
        const double phi = j * kTwoPi / (J - 1);
        for (int i = 0; i < I; ++i) {
          ASSERT_NEAR(radius(cs->CP[i][j]), 0.6 - 0.3 * std::cos(phi), 1e-12) << i << "," << j;
          ASSERT_NEAR(cs->CP[i][j][2], -0.3 * std::sin(phi), 1e-15) << i << "," << j;
        }
      }
      // The rows wrap exactly after stitching; the middle row is the outside of the ring.
      for (int i = 0; i < I; ++i) ASSERT_EQ(cs->CP[i][J - 1], cs->CP[i][0]);
      // Row fj/2 has phi = pi, giving radius 0.6 + 0.3 = 0.9.
      ASSERT_NEAR(cs->CP[0][fj / 2][0], 0.9, 1e-15);
      ASSERT_EQ(cs->CP[0][fj / 2][1], 0.0);
      ASSERT_EQ(CSTypeDetect(*cs, 255), SCTYPE_TORUS);
    }
}

TEST_F(InitialShapes, PlaneAtEveryOfferedSizeWithAndWithoutSymmetry) {
  for (bool sym : {true, false}) {
    // Symmetry changes only the far end. The first x and z are always -0.9921875; the last is
    // 0.9921875 with symmetry and 1.0 without.
    const double last = sym ? 0.9921875 : 1.0;
    for (int fi : kFaceCounts)
      for (int fj : kFaceCounts) {
        const int I = fi + 1, J = fj + 1;
        SCOPED_TRACE(testing::Message() << I << "x" << J << " symmetry " << sym);
        CSNew(*cs, SCTYPE_PLANE, I, J, {true, sym});
        checkCommon(*cs, false);
        for (int j = 0; j < J; ++j) {
          ASSERT_EQ(cs->CP[0][j][0], -0.9921875);
          ASSERT_EQ(cs->CP[I - 1][j][0], last);
        }
        for (int i = 0; i < I; ++i) {
          ASSERT_EQ(cs->CP[i][0][2], -0.9921875);
          ASSERT_EQ(cs->CP[i][J - 1][2], last);
          for (int j = 0; j < J; ++j) ASSERT_EQ(cs->CP[i][j][1], 0.0);
        }
        // Even steps along both axes.
        const double e = sym ? 1.984375 : 1.9921875;
        // The step is (last - first) over the face count: 0.9921875 + 0.9921875 = 1.984375 with
        // symmetry, or 1.0 + 0.9921875 = 1.9921875 without, split into fi or fj equal steps.
        ASSERT_NEAR(cs->CP[1][0][0] - cs->CP[0][0][0], e / fi, 1e-15);
        ASSERT_NEAR(cs->CP[0][1][2] - cs->CP[0][0][2], e / fj, 1e-15);
        ASSERT_EQ(CSTypeDetect(*cs, 255), SCTYPE_PLANE);
      }
  }
}

TEST_F(InitialShapes, CylinderAtEveryOfferedSize) {
  for (int fi : kFaceCounts)
    for (int fj : kFaceCounts) {
      const int I = fi + 1, J = fj + 1;
      SCOPED_TRACE(testing::Message() << I << "x" << J);
      CSNew(*cs, SCTYPE_CYLINDER, I, J, {});
      checkCommon(*cs, true);
      for (int j = 0; j < J; ++j)
        for (int i = 0; i < I; ++i) {
          ASSERT_NEAR(radius(cs->CP[i][j]), 0.75, 1e-15);
          ASSERT_NEAR(cs->CP[i][j][2], -0.75 + 1.5 * j / (J - 1), 1e-15);
        }
      ASSERT_EQ(cs->CP[0][0], (TDbl3D{0.75, 0, -0.75}));
      ASSERT_EQ(cs->CP[0][J - 1], (TDbl3D{0.75, 0, 0.75}));
      ASSERT_EQ(CSTypeDetect(*cs, 255), SCTYPE_CYLINDER);
    }
}

TEST_F(InitialShapes, InitShapeWritesOnlyPositions) {
  cs->ScType = SCTYPE_TORUS;
  cs->CPMaxI = 9;
  cs->CPMaxJ = 9;
  CSSizeSet(*cs, true);
  cs->SP[2][2] = true;
  cs->GP[2][2] = 3;
  cs->Count = 12;
  cs->DP[2][2] = {9, 9, 9};
  // Only CP is written. The selection, group and snapshot layers and Count keep what they held, so
  // a shape can be reset without losing those layers.
  CSInitShape(*cs, true);
  EXPECT_TRUE(cs->SP[2][2]);
  EXPECT_EQ(cs->GP[2][2], 3);
  EXPECT_EQ(cs->Count, 12);
  EXPECT_EQ(cs->DP[2][2], (TDbl3D{9, 9, 9}));
  EXPECT_EQ(cs->CP[0][0], (TDbl3D{0.3, 0, 0}));
}

TEST(NewDialogLists, ChoiceLists) {
  EXPECT_EQ(NewSizeChoiceList(true), (std::vector<int>{16, 32, 64}));
  EXPECT_EQ(NewSizeChoiceList(false), (std::vector<int>{4, 8, 16, 32, 64, 128, 256}));
}

TEST(NewDialogLists, DependentLists) {
  struct Case {
    // Each case gives the size already chosen, the list type, the expected sizes for the other
    // axis, and the index NewSizeDependentList reports for preselection.
    int chosen, type;
    std::vector<int> list;
    int pre;
  } cases[] = {
      {64, 0, {16}, 0},
      {16, 0, {64}, 0},
      {16, 1, {64, 128, 256}, 0},
      {32, 1, {32, 64, 128, 256}, 0},
      {64, 1, {16, 32, 64, 128, 256}, 0},
      {32, 2, {4, 8, 16, 32, 64, 128, 256}, 3},
      {64, 2, {4, 8, 16, 32, 64, 128, 256}, 2},
      {16, 2, {4, 8, 16, 32, 64, 128, 256}, 4},
      // "Divided Horizontal" off: the chosen height drives the widths.
      {4, 0, {256}, 0},
      {256, 0, {4}, 0},
      {4, 1, {256}, 0},
      {128, 1, {8, 16, 32, 64, 128, 256}, 0},
      {256, 2, {4, 8, 16, 32, 64, 128, 256}, 0},
      {4, 2, {4, 8, 16, 32, 64, 128, 256}, 6},
  };
  // Type 0 offers only the size whose product with the chosen one is 1024 (64 pairs with 16, 4
  // with 256). Type 1 offers every size whose product reaches 1024. Type 2 offers all seven and
  // preselects the 1024 partner, e.g. chosen 32 gives index 3.
  for (const auto& c : cases) {
    int pre = -1;
    EXPECT_EQ(NewSizeDependentList(c.chosen, c.type, &pre), c.list)
        << c.chosen << " type " << c.type;
    EXPECT_EQ(pre, c.pre) << c.chosen << " type " << c.type;
    // Every offered size gives a grid of 5..257 points.
    for (int v : c.list) EXPECT_TRUE(IsOfferedFaceCount(v)) << v;
  }
}

TEST(NewDialogLists, OfferedFaceCounts) {
  for (int f : {4, 8, 16, 32, 64, 128, 256}) EXPECT_TRUE(IsOfferedFaceCount(f));
  // Only the seven powers of two from 4 to 256 pass; zero, negatives, non-powers and 512 are
  // rejected.
  for (int f : {-4, 0, 1, 2, 3, 12, 48, 255, 512}) EXPECT_FALSE(IsOfferedFaceCount(f));
}
