/*
 * Tests for the TDbl3D vector helpers (comparison, length, sum, cross product, normalising,
 * triangle normals and cosine) and for the colour helpers MakeColor, HLSToColor and GroupColor.
 * The small unpacking helpers read channels out of a packed TColor.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/dbl3d.h"

using namespace turnel;

namespace {

// Colours are packed as alpha in the top byte, then red, green and blue, as MakeColor(0x12, 0x34,
// 0x56) == 0xFF123456 shows.
int red(TColor c) { return int((c >> 16) & 0xFF); }
int green(TColor c) { return int((c >> 8) & 0xFF); }
int blue(TColor c) { return int(c & 0xFF); }
int alpha(TColor c) { return int(c >> 24); }

}  // namespace

// Each axis is compared separately with a tolerance of 1e-5, inclusive. A difference of 2e-5 on
// any axis fails, and a NaN fails because no comparison with it holds.
TEST(VectorMath, SameUsesInclusiveTolerancePerAxis) {
  EXPECT_TRUE(Dbl3DSame({0, 0, 0}, {1e-5, 0, 0}));
  EXPECT_TRUE(Dbl3DSame({0, 0, 0}, {0, -1e-5, 1e-5}));
  EXPECT_FALSE(Dbl3DSame({0, 0, 0}, {2e-5, 0, 0}));
  EXPECT_FALSE(Dbl3DSame({0, 0, 0}, {0, 0, -2e-5}));
  EXPECT_FALSE(Dbl3DSame({0, 0, 0}, {0, NAN, 0}));
}

TEST(VectorMath, LengthAddCross) {
  EXPECT_DOUBLE_EQ(Dbl3DLength({3, 4, 12}), 13);
  EXPECT_EQ(Dbl3DAdd({1, 2, 3}, {0.5, -2, 4}), (TDbl3D{1.5, 0, 7}));
  TDbl3D a{1, 1, 1};
  Dbl3DAddTo(a, {1, -1, 2});
  EXPECT_EQ(a, (TDbl3D{2, 0, 3}));
  EXPECT_EQ(Dbl3DCross({1, 0, 0}, {0, 1, 0}), (TDbl3D{0, 0, 1}));
  EXPECT_EQ(Dbl3DCross({0, 1, 0}, {1, 0, 0}), (TDbl3D{0, 0, -1}));
  // The product is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4), which gives (-3, 6, -3).
  EXPECT_EQ(Dbl3DCross({1, 2, 3}, {4, 5, 6}), (TDbl3D{-3, 6, -3}));
}

TEST(VectorMath, NormalizeOfZeroIsZero) {
  EXPECT_EQ(Dbl3DNormalize({0, 0, 0}), (TDbl3D{0, 0, 0}));
  const TDbl3D n = Dbl3DNormalize({0, 3, 4});
  EXPECT_DOUBLE_EQ(n[1], 0.6);
  EXPECT_DOUBLE_EQ(n[2], 0.8);
}

TEST(VectorMath, TriNormalLengthIsSineOfCornerAngle) {
  // Edges of different lengths at a 30 degree corner: the result is not normalised.
  const double a = M_PI / 6;
  // The second edge lies 30 degrees counter-clockwise from the first in the xy plane, so the
  // normal points along +z with size 0.5, the sine of 30 degrees.
  const TDbl3D n =
      Dbl3DTriNormal({1, 1, 1}, {1 + 5, 1, 1}, {1 + 0.2 * std::cos(a), 1 + 0.2 * std::sin(a), 1});
  EXPECT_NEAR(n[0], 0, 1e-15);
  EXPECT_NEAR(n[1], 0, 1e-15);
  EXPECT_NEAR(n[2], 0.5, 1e-15);
  // A degenerate triangle gives the zero vector, not NaN.
  EXPECT_EQ(Dbl3DTriNormal({1, 1, 1}, {1, 1, 1}, {2, 2, 2}), (TDbl3D{0, 0, 0}));
}

TEST(VectorMath, CosOfZeroVectorIsOne) {
  // When either vector is zero, the result is 1 rather than NaN.
  EXPECT_EQ(Dbl3DCos({0, 0, 0}, {1, 2, 3}), 1);
  EXPECT_EQ(Dbl3DCos({1, 2, 3}, {0, 0, 0}), 1);
  EXPECT_DOUBLE_EQ(Dbl3DCos({1, 0, 0}, {-2, 0, 0}), -1);
  // Here (1,0,0)·(1,1,0) = 1 and the lengths are 1 and sqrt 2, so the cosine is 1/sqrt 2.
  EXPECT_NEAR(Dbl3DCos({1, 0, 0}, {1, 1, 0}), std::sqrt(0.5), 1e-15);
}

TEST(Colour, MakeColorIsOpaqueArgb) {
  EXPECT_EQ(MakeColor(0x12, 0x34, 0x56), 0xFF123456u);
  EXPECT_EQ(MakeColor(0, 0, 0), 0xFF000000u);
}

TEST(Colour, HlsGreyAndPrimaries) {
  EXPECT_EQ(HLSToColor(0, 0, 50), 0xFF7F7F7Fu);  // Trunc(0.5 * 255) = 127
  // When the second argument is 0, any hue gives a grey set by the third argument, and 100 gives
  // white.
  EXPECT_EQ(HLSToColor(200, 0, 100), 0xFFFFFFFFu);
  EXPECT_EQ(HLSToColor(0, 100, 50), 0xFFFF0000u);
  EXPECT_EQ(HLSToColor(120, 100, 50), 0xFF00FF00u);
  EXPECT_EQ(HLSToColor(240, 100, 50), 0xFF0000FFu);
  // Ramps: hue 30 at full saturation gives half green.
  EXPECT_EQ(HLSToColor(30, 100, 50), 0xFFFF7F00u);
  // Hues outside 0..359 are adjusted once only: channels that stay out of range are 0.
  EXPECT_EQ(HLSToColor(-10, 100, 50), MakeColor(255, 0, 42));  // green's angle stays at -10
  EXPECT_EQ(green(HLSToColor(720, 100, 50)), 0);
  EXPECT_EQ(blue(HLSToColor(720, 100, 50)), 0);
  EXPECT_EQ(red(HLSToColor(720, 100, 50)), 0);
}

TEST(Colour, GroupColorTable) {
  struct Row {
    int g, r, gr, b;
  } rows[] = {
      {0, 255, 127, 127}, {1, 127, 255, 150}, {2, 174, 127, 255}, {3, 255, 0, 127},
      {4, 127, 0, 0},     {5, 0, 0, 0},       {6, 0, 0, 0},       {7, 0, 0, 0},
      {8, 0, 0, 0},       {9, 0, 0, 0},       {10, 0, 0, 0},
  };
  for (const Row& row : rows) {
    // Groups are checked at g, g + 11 and g + 110, so the table repeats every 11 groups. Groups 5
    // to 10 are opaque black.
    for (int g : {row.g, row.g + 11, row.g + 110}) {
      const TColor c = GroupColor(g);
      EXPECT_EQ(alpha(c), 255) << g;
      EXPECT_EQ(red(c), row.r) << g;
      EXPECT_EQ(green(c), row.gr) << g;
      EXPECT_EQ(blue(c), row.b) << g;
    }
  }
  EXPECT_EQ(GroupColor(11), GroupColor(0));
  EXPECT_EQ(GroupColor(7), 0xFF000000u);
}
