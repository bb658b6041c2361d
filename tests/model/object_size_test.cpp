#include <gtest/gtest.h>

#include <cmath>

#include "model/object_size.h"

using namespace turnel;

namespace {

struct ObjectSizeTest : ::testing::Test {
  void TearDown() override { gObjectSize = TObjectSize{}; }
};

}  // namespace

TEST_F(ObjectSizeTest, StartValues) {
  EXPECT_EQ(gObjectSize.ObjectSize, (TDbl3D{1, 1, 1}));
  ObjectSizeSet();
  EXPECT_EQ(gObjectSize.SizeToMax, (TDbl3D{1, 1, 1}));
  EXPECT_EQ(gObjectSize.SizeToMin, (TDbl3D{1, 1, 1}));
  EXPECT_EQ(gObjectSize.SizeAspect, 1);
}

TEST_F(ObjectSizeTest, DerivedValues) {
  gObjectSize.ObjectSize = {1, 2, 4};
  ObjectSizeSet();
  EXPECT_EQ(gObjectSize.SizeToMax, (TDbl3D{0.25, 0.5, 1}));
  EXPECT_EQ(gObjectSize.SizeToMin, (TDbl3D{1, 2, 3}));  // 4 is capped
  EXPECT_EQ(gObjectSize.SizeAspect, 3);

  gObjectSize.ObjectSize = {2, 3, 2.5};
  ObjectSizeSet();
  EXPECT_EQ(gObjectSize.SizeToMax, (TDbl3D{2.0 / 3, 1, 2.5 / 3}));
  EXPECT_EQ(gObjectSize.SizeToMin, (TDbl3D{1, 1.5, 1.25}));
  EXPECT_EQ(gObjectSize.SizeAspect, 1.5);
}

TEST_F(ObjectSizeTest, ClampsEveryComponent) {
  gObjectSize.ObjectSize = {0.001, 100, -5};
  ObjectSizeSet();
  EXPECT_EQ(gObjectSize.ObjectSize, (TDbl3D{0.01, 64, 0.01}));
  EXPECT_EQ(gObjectSize.SizeToMax, (TDbl3D{0.01 / 64, 1, 0.01 / 64}));
  EXPECT_EQ(gObjectSize.SizeToMin, (TDbl3D{1, 3, 1}));
  EXPECT_EQ(gObjectSize.SizeAspect, 3);
}

TEST_F(ObjectSizeTest, NotANumberTakesTheInitialSize) {
  gObjectSize.ObjectSize = {NAN, 2, 0.5};
  ObjectSizeSet();
  EXPECT_EQ(gObjectSize.ObjectSize, (TDbl3D{1, 2, 0.5}));
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(std::isfinite(gObjectSize.SizeToMax[k]));
    EXPECT_TRUE(std::isfinite(gObjectSize.SizeToMin[k]));
  }
  EXPECT_EQ(gObjectSize.SizeAspect, 3);
}
