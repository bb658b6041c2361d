/*
 * Checks ObjectSizeSet, which clamps each component of ObjectSize into [0.01, 64] and replaces NaN
 * with 1. From the result it derives SizeToMax (each component over the largest), SizeToMin (each
 * over the smallest, capped at 3) and SizeAspect (largest over smallest, capped at 3).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/object_size.h"

using namespace turnel;

namespace {

struct ObjectSizeTest : ::testing::Test {
  TObjectSize o;
};

}  // namespace

TEST_F(ObjectSizeTest, StartValues) {
  EXPECT_EQ(o.ObjectSize, (TDbl3D{1, 1, 1}));
  ObjectSizeSet(o);
  EXPECT_EQ(o.SizeToMax, (TDbl3D{1, 1, 1}));
  EXPECT_EQ(o.SizeToMin, (TDbl3D{1, 1, 1}));
  EXPECT_EQ(o.SizeAspect, 1);
}

TEST_F(ObjectSizeTest, DerivedValues) {
  o.ObjectSize = {1, 2, 4};
  ObjectSizeSet(o);
  EXPECT_EQ(o.SizeToMax, (TDbl3D{0.25, 0.5, 1}));
  EXPECT_EQ(o.SizeToMin, (TDbl3D{1, 2, 3}));  // 4 is capped
  EXPECT_EQ(o.SizeAspect, 3);

  o.ObjectSize = {2, 3, 2.5};
  ObjectSizeSet(o);
  EXPECT_EQ(o.SizeToMax, (TDbl3D{2.0 / 3, 1, 2.5 / 3}));
  EXPECT_EQ(o.SizeToMin, (TDbl3D{1, 1.5, 1.25}));
  EXPECT_EQ(o.SizeAspect, 1.5);
}

TEST_F(ObjectSizeTest, ClampsEveryComponent) {
  o.ObjectSize = {0.001, 100, -5};
  ObjectSizeSet(o);
  EXPECT_EQ(o.ObjectSize, (TDbl3D{0.01, 64, 0.01}));
  EXPECT_EQ(o.SizeToMax, (TDbl3D{0.01 / 64, 1, 0.01 / 64}));
  EXPECT_EQ(o.SizeToMin, (TDbl3D{1, 3, 1}));
  EXPECT_EQ(o.SizeAspect, 3);
}

TEST_F(ObjectSizeTest, NotANumberTakesTheInitialSize) {
  o.ObjectSize = {NAN, 2, 0.5};
  ObjectSizeSet(o);
  EXPECT_EQ(o.ObjectSize, (TDbl3D{1, 2, 0.5}));
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(std::isfinite(o.SizeToMax[k]));
    EXPECT_TRUE(std::isfinite(o.SizeToMin[k]));
  }
  // NaN becomes 1, so the smallest component is 0.5. SizeToMin would be {2, 4, 1}, capped to {2,
  // 3, 1}, and the aspect 4 is capped to 3.
  EXPECT_EQ(o.SizeAspect, 3);
}
