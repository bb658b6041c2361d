#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "model/selection.h"

using namespace turnel;

namespace {

class Selection : public ::testing::Test {
 protected:
  std::unique_ptr<TCS> cs = NewTCS();
  void SetUp() override { CSNew(*cs, SCTYPE_SPHERE, 33, 33, {}); }

  // The plain definition: try 0, 1, 2, ... until one is free.
  int firstFreeByScan() const {
    int g = 0;
    while (!CSGroupFree(*cs, g)) ++g;
    return g;
  }

  // A pick as the editor does it: set, spread over groups, stitch, count.
  void pick(int i, int j, bool v) {
    cs->SP[i][j] = v;
    CSGroupSpread(*cs, v);
    if (v)
      CSSelStitchOr(*cs);
    else
      CSSelStitchAnd(*cs);
    CSCountSelected(*cs);
  }
};

}  // namespace

TEST_F(Selection, FillAndReverseTouchOnlyTheUsedGrid) {
  cs->SP[40][40] = true;
  cs->RP[33][0] = true;
  CSLayerFill(*cs, cs->SP, false);
  CSLayerFill(*cs, cs->RP, false);
  EXPECT_TRUE(cs->SP[40][40]);
  EXPECT_TRUE(cs->RP[33][0]);

  // Select Reverse with nothing selected selects every distinct point.
  CSLayerReverse(*cs, cs->SP);
  CSCountSelected(*cs);
  EXPECT_EQ(cs->Count, 994);
  EXPECT_TRUE(cs->SP[40][40]);
  CSLayerReverse(*cs, cs->SP);
  CSCountSelected(*cs);
  EXPECT_EQ(cs->Count, 0);

  CSLayerFill(*cs, cs->SP, true);
  CSCountSelected(*cs);
  EXPECT_EQ(cs->Count, 994);
  EXPECT_FALSE(cs->SP[33][33]);
}

TEST_F(Selection, LockSelectedAndLockReverse) {
  cs->SP[3][4] = true;
  cs->SP[5][6] = true;
  cs->RP[7][7] = true;
  CSLockSelected(*cs, true);
  EXPECT_TRUE(cs->RP[3][4] && cs->RP[5][6] && cs->RP[7][7]);
  CSLockSelected(*cs, false);
  EXPECT_FALSE(cs->RP[3][4] || cs->RP[5][6]);
  EXPECT_TRUE(cs->RP[7][7]);  // not selected: untouched

  // Lock Reverse also locks points that are not selected.
  CSLayerReverse(*cs, cs->RP);
  EXPECT_TRUE(cs->RP[3][4]);
  EXPECT_TRUE(cs->RP[0][0]);
  EXPECT_FALSE(cs->RP[7][7]);
  EXPECT_FALSE(cs->RP[33][3]);
}

TEST_F(Selection, FirstFreeGroupNumber) {
  EXPECT_EQ(CSGroupFirstFree(*cs), 0);
  cs->SP[1][1] = cs->SP[1][2] = true;
  CSGroupSelected(*cs, CSGroupFirstFree(*cs));
  EXPECT_EQ(cs->GP[1][1], 0);
  CSLayerFill(*cs, cs->SP, false);
  cs->SP[2][1] = true;
  CSGroupSelected(*cs, CSGroupFirstFree(*cs));
  EXPECT_EQ(cs->GP[2][1], 1);
  EXPECT_EQ(CSGroupFirstFree(*cs), 2);
  // Ungrouping group 0 frees its number again.
  CSLayerFill(*cs, cs->SP, false);
  cs->SP[1][1] = cs->SP[1][2] = true;
  CSUngroupSelected(*cs);
  EXPECT_EQ(CSGroupFirstFree(*cs), 0);
  // Numbers outside the grid do not count; odd numbers from a file do not confuse it.
  cs->GP[100][100] = 0;
  cs->GP[4][4] = INT_MAX;
  cs->GP[4][5] = -7;
  EXPECT_EQ(CSGroupFirstFree(*cs), 0);
}

TEST_F(Selection, FirstFreeMatchesTheScanOnRandomGrids) {
  std::mt19937 rng(7);
  for (int round = 0; round < 30; ++round) {
    const int I = 2 + int(rng() % 20), J = 2 + int(rng() % 20);
    CSNew(*cs, SCTYPE_PLANE, I, J, {});
    const int spread = 1 + int(rng() % (I * J + 2));
    for (int i = 0; i < I; ++i)
      for (int j = 0; j < J; ++j) cs->GP[i][j] = int(rng() % (spread + 1)) - 1;
    EXPECT_EQ(CSGroupFirstFree(*cs), firstFreeByScan()) << round;
  }
  // Every point in its own group 0..n-1: the answer is n.
  CSNew(*cs, SCTYPE_PLANE, 3, 2, {});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) cs->GP[i][j] = i * 2 + j;
  EXPECT_EQ(CSGroupFirstFree(*cs), 6);
}

TEST_F(Selection, GroupingMovesSelectedMembersOnly) {
  for (int j = 1; j <= 4; ++j) cs->GP[5][j] = 2;
  cs->SP[5][1] = cs->SP[5][2] = true;
  cs->SP[6][1] = true;
  const int g = CSGroupFirstFree(*cs);
  EXPECT_EQ(g, 0);
  CSGroupSelected(*cs, g);
  EXPECT_EQ(cs->GP[5][1], 0);
  EXPECT_EQ(cs->GP[5][2], 0);
  EXPECT_EQ(cs->GP[6][1], 0);
  EXPECT_EQ(cs->GP[5][3], 2);
  EXPECT_EQ(cs->GP[5][4], 2);
  EXPECT_TRUE(cs->SP[5][1]);  // the selection is left as it is

  CSUngroupAll(*cs);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(cs->GP[5][j], -1);
  cs->GP[50][50] = 3;
  CSUngroupAll(*cs);
  EXPECT_EQ(cs->GP[50][50], 3);  // outside the used grid
}

TEST_F(Selection, PickingOneMemberPicksTheWholeGroup) {
  const int pts[5][2] = {{2, 3}, {4, 5}, {10, 10}, {20, 7}, {31, 30}};
  for (auto& p : pts) cs->GP[p[0]][p[1]] = 0;
  cs->GP[8][8] = 1;  // another group, not picked
  pick(4, 5, true);
  for (auto& p : pts) EXPECT_TRUE(cs->SP[p[0]][p[1]]);
  EXPECT_FALSE(cs->SP[8][8]);
  EXPECT_EQ(cs->Count, 5);
  // Toggling the same point off deselects all five.
  pick(4, 5, false);
  for (auto& p : pts) EXPECT_FALSE(cs->SP[p[0]][p[1]]);
  EXPECT_EQ(cs->Count, 0);
}

TEST_F(Selection, SpreadNeverUnpicksAndHandlesPoleGroups) {
  // A group containing a pole: the pole is one point.
  cs->GP[0][0] = 4;
  CSStitch(*cs);
  cs->GP[6][6] = 4;
  cs->SP[9][9] = true;  // selected, no group
  pick(6, 6, true);
  EXPECT_TRUE(cs->SP[9][9]);
  for (int i = 0; i < 33; ++i) EXPECT_TRUE(cs->SP[i][0]);
  EXPECT_EQ(cs->Count, 3);

  // Deselecting a point of no group changes only that point.
  pick(9, 9, false);
  EXPECT_TRUE(cs->SP[6][6]);
  EXPECT_EQ(cs->Count, 2);

  // Nothing picked from a group: nothing spreads.
  CSLayerFill(*cs, cs->SP, false);
  CSGroupSpread(*cs, true);
  EXPECT_FALSE(cs->SP[6][6]);
}
