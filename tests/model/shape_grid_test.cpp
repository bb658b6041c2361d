#include <gtest/gtest.h>

#include "model/cs_type.h"

using namespace turnel;

TEST(ShapeGrid, CountsOfFullSelection) {
  struct Case { TScType type; int count; } cases[] = {
      {SCTYPE_PLANE, 1089}, {SCTYPE_CYLINDER, 1056}, {SCTYPE_TORUS, 1024}, {SCTYPE_SPHERE, 994}};
  auto cs = NewTCS();
  for (auto c : cases) {
    CSNew(*cs, c.type, 33, 33);
    for (int i = 0; i < 33; ++i)
      for (int j = 0; j < 33; ++j) cs->SP[i][j] = true;
    CSCountSelected(*cs);
    EXPECT_EQ(cs->Count, c.count) << ScTypeName(c.type);
    EXPECT_EQ(CSTypeDetect(*cs, 255), c.type);
  }
}
