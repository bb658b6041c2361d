#include <gtest/gtest.h>

#include <cmath>

#include "model/selection.h"
#include "model/undo.h"

using namespace turnel;

namespace {

class Undo : public ::testing::Test {
 protected:
  std::unique_ptr<TCS> cs = NewTCS();
  std::unique_ptr<TUBuf> ub = NewUBuf();
  void SetUp() override {
    CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
    CSSnapshot(*cs);
    UBufInit(*ub, *cs);
  }

  // An edit as the main window commits it: positions change, snapshot, push.
  void edit(double dz) {
    cs->CP[5][5][2] += dz;
    CSSnapshot(*cs);
    UBufPush(*ub, *cs);
  }

  static void expectSame(const TCS& a, const TCS& b) {
    ASSERT_EQ(a.ScType, b.ScType);
    ASSERT_EQ(a.CPMaxI, b.CPMaxI);
    ASSERT_EQ(a.CPMaxJ, b.CPMaxJ);
    EXPECT_EQ(a.Count, b.Count);
    EXPECT_EQ(a.R0, b.R0);
    EXPECT_EQ(a.R1, b.R1);
    for (int i = 0; i < a.CPMaxI; ++i)
      for (int j = 0; j < a.CPMaxJ; ++j) {
        ASSERT_EQ(a.CP[i][j], b.CP[i][j]) << i << "," << j;
        ASSERT_EQ(a.DP[i][j], b.DP[i][j]) << i << "," << j;
        ASSERT_EQ(a.SP[i][j], b.SP[i][j]) << i << "," << j;
        ASSERT_EQ(a.RP[i][j], b.RP[i][j]) << i << "," << j;
        ASSERT_EQ(a.GP[i][j], b.GP[i][j]) << i << "," << j;
      }
  }
};

}  // namespace

TEST_F(Undo, NothingToUndoOrRedoAfterInit) {
  EXPECT_FALSE(UBufCanUndo(*ub));
  EXPECT_FALSE(UBufCanRedo(*ub));
  EXPECT_EQ(ub->b[0], 1);
  for (int k = 1; k < kUBufSlots; ++k) ASSERT_EQ(ub->b[k], 0);
  // Undo and Redo on their own do nothing harmful either.
  auto before = NewTCS();
  *before = *cs;
  UBufUndo(*ub, *cs, true);
  UBufRedo(*ub, *cs, true);
  EXPECT_EQ(ub->p0, 0);
  expectSame(*cs, *before);
}

TEST_F(Undo, EditUndoRedoRestoresEverything) {
  auto original = NewTCS();
  *original = *cs;
  cs->SP[3][3] = true;
  cs->RP[4][4] = true;
  cs->GP[3][3] = 0;
  cs->R1.rp = {0.5, -0.25};
  cs->R1.b3 = {0.1, 0.2};
  edit(0.125);
  CSCountSelected(*cs);
  UBufPush(*ub, *cs);
  auto edited = NewTCS();
  *edited = *cs;
  ASSERT_TRUE(UBufCanUndo(*ub));
  UBufUndo(*ub, *cs, true);
  UBufUndo(*ub, *cs, true);
  expectSame(*cs, *original);
  EXPECT_FALSE(UBufCanUndo(*ub));
  ASSERT_TRUE(UBufCanRedo(*ub));
  UBufRedo(*ub, *cs, true);
  UBufRedo(*ub, *cs, true);
  expectSame(*cs, *edited);
  EXPECT_EQ(cs->Count, 1);
  EXPECT_FALSE(UBufCanRedo(*ub));
}

TEST_F(Undo, UnchangedShapeStoresNoState) {
  UBufPush(*ub, *cs);
  UBufPush(*ub, *cs);
  EXPECT_EQ(ub->p0, 0);
  // DP, R0 and every frame point but the pivot are not compared.
  cs->DP[1][1] = {0.5, 0.5, 0.5};
  cs->R0.rp = {1, 1};
  cs->R1.r00 = {0.3, 0.3};
  cs->R1.b7 = {0.7, 0.7};
  UBufPush(*ub, *cs);
  EXPECT_EQ(ub->p0, 0);
  // -0 equals +0.
  ASSERT_EQ(cs->CP[3][0][0], 0.0);  // on the bottom pole
  cs->CP[3][0][0] = -0.0;
  UBufPush(*ub, *cs);
  EXPECT_EQ(ub->p0, 0);
  // Outside the grid nothing counts.
  cs->CP[40][40] = {9, 9, 9};
  cs->SP[40][40] = true;
  UBufPush(*ub, *cs);
  EXPECT_EQ(ub->p0, 0);
  // Moving a point away and exactly back stores nothing.
  const TDbl3D p = cs->CP[7][7];
  cs->CP[7][7][1] += 0.25;
  cs->CP[7][7] = p;
  UBufPush(*ub, *cs);
  EXPECT_EQ(ub->p0, 0);
}

TEST_F(Undo, EachComparedFieldMakesADifference) {
  struct Change {
    const char* name;
    void (*apply)(TCS&);
  } changes[] = {
      {"type", [](TCS& c) { c.ScType = SCTYPE_CYLINDER; }},
      {"Count", [](TCS& c) { c.Count = 3; }},
      {"lock", [](TCS& c) { c.RP[32][32] = true; }},
      {"select", [](TCS& c) { c.SP[0][31] = true; }},
      {"group", [](TCS& c) { c.GP[12][0] = 5; }},
      {"x", [](TCS& c) { c.CP[32][32][0] = std::nextafter(c.CP[32][32][0], 1.0); }},
      {"y", [](TCS& c) { c.CP[1][2][1] += 1e-9; }},
      {"z", [](TCS& c) { c.CP[2][1][2] = 0.5; }},
      {"pivot x", [](TCS& c) { c.R1.rp[0] = 0.01; }},
      {"pivot y", [](TCS& c) { c.R1.rp[1] = -0.01; }},
      {"size", [](TCS& c) { c.CPMaxJ = 17; }},
  };
  for (const auto& ch : changes) {
    auto copy = NewTCS();
    *copy = *cs;
    ch.apply(*copy);
    EXPECT_TRUE(UBufDiffers(*copy, ub->d[ub->p0])) << ch.name;
  }
  EXPECT_FALSE(UBufDiffers(*cs, ub->d[ub->p0]));
}

TEST_F(Undo, NaNPositionAlwaysDiffers) {
  cs->CP[4][4][1] = NAN;
  UBufPush(*ub, *cs);
  EXPECT_EQ(ub->p0, 1);
  UBufPush(*ub, *cs);
  EXPECT_EQ(ub->p0, 2);
}

TEST_F(Undo, FullRingKeeps255Steps) {
  for (int e = 1; e <= 300; ++e) edit(1.0 / 1024);
  int steps = 0;
  while (UBufCanUndo(*ub)) {
    UBufUndo(*ub, *cs, true);
    ++steps;
  }
  EXPECT_EQ(steps, 255);
  // The oldest state left is the one after edit 45.
  auto expected = NewTCS();
  CSNew(*expected, SCTYPE_SPHERE, 33, 33, {});
  for (int e = 1; e <= 45; ++e) expected->CP[5][5][2] += 1.0 / 1024;
  EXPECT_EQ(cs->CP[5][5], expected->CP[5][5]);
  EXPECT_TRUE(UBufCanRedo(*ub));
  int redo = 0;
  while (UBufCanRedo(*ub)) {
    UBufRedo(*ub, *cs, true);
    ++redo;
  }
  EXPECT_EQ(redo, 255);
}

TEST_F(Undo, EditAfterUndoDropsRedoHistory) {
  edit(0.01);
  auto afterFirst = NewTCS();
  *afterFirst = *cs;
  edit(0.02);
  edit(0.03);
  UBufUndo(*ub, *cs, true);
  UBufUndo(*ub, *cs, true);
  expectSame(*cs, *afterFirst);
  edit(0.5);
  EXPECT_FALSE(UBufCanRedo(*ub));
  UBufUndo(*ub, *cs, true);
  expectSame(*cs, *afterFirst);
  // And the dropped states are never reached again by redo.
  UBufRedo(*ub, *cs, true);
  EXPECT_FALSE(UBufCanRedo(*ub));
  EXPECT_EQ(cs->CP[5][5][2], afterFirst->CP[5][5][2] + 0.5);
}

TEST_F(Undo, LockAndSelectAllAreUndoneWithoutMovingPoints) {
  cs->SP[2][2] = true;
  CSCountSelected(*cs);
  UBufPush(*ub, *cs);
  auto before = NewTCS();
  *before = *cs;
  CSLockSelected(*cs, true);
  UBufPush(*ub, *cs);
  UBufUndo(*ub, *cs, true);
  expectSame(*cs, *before);

  CSLayerFill(*cs, cs->SP, true);
  CSCountSelected(*cs);
  UBufPush(*ub, *cs);
  EXPECT_EQ(cs->Count, 994);
  UBufUndo(*ub, *cs, true);
  EXPECT_EQ(cs->Count, 1);
  expectSame(*cs, *before);
}

TEST_F(Undo, UndoAcrossNewRestoresSizeAndDerivedValues) {
  cs->GP[30][30] = 1;
  UBufPush(*ub, *cs);
  CSNew(*cs, SCTYPE_CYLINDER, 17, 65, {});
  CSSnapshot(*cs);
  UBufPush(*ub, *cs);
  // Stale derived values must be recomputed on restore.
  UBufUndo(*ub, *cs, true);
  EXPECT_EQ(cs->CPMaxI, 33);
  EXPECT_EQ(cs->CPMaxJ, 33);
  EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);
  EXPECT_EQ(cs->PoleRows, 8);
  EXPECT_EQ(cs->TextureWidth, 512);
  EXPECT_EQ(cs->TextureHeight, 512);
  EXPECT_EQ(cs->CenterI, 16);
  EXPECT_EQ(cs->GP[30][30], 1);
  EXPECT_EQ(CSTypeDetect(*cs, 255), SCTYPE_SPHERE);
  UBufRedo(*ub, *cs, true);
  EXPECT_EQ(cs->CPMaxI, 17);
  EXPECT_EQ(cs->CPMaxJ, 65);
  EXPECT_EQ(cs->TextureHeight, 1024);
  EXPECT_EQ(cs->PrimSpan, 64);
  EXPECT_EQ(CSTypeDetect(*cs, 255), SCTYPE_CYLINDER);
}

TEST_F(Undo, StatesArePackedAndReuseTheirArrays) {
  TUbufState st;
  cs->CP[3][7] = {0.1, 0.2, 0.3};
  cs->GP[32][1] = 9;
  UBufStore(*cs, st);
  ASSERT_EQ(st.CP.size(), 33u * 33u);
  EXPECT_EQ(st.CP[3 + 7 * 33], (TDbl3D{0.1, 0.2, 0.3}));
  EXPECT_EQ(st.GP[32 + 1 * 33], 9);
  const TDbl3D* cpData = st.CP.data();
  const std::int32_t* gpData = st.GP.data();
  cs->CP[3][7][0] = 0.4;
  UBufStore(*cs, st);
  EXPECT_EQ(st.CP.data(), cpData);
  EXPECT_EQ(st.GP.data(), gpData);
  EXPECT_EQ(st.CP[3 + 7 * 33][0], 0.4);

  // A smaller grid fits in the same arrays.
  CSNew(*cs, SCTYPE_PLANE, 9, 5, {});
  UBufStore(*cs, st);
  EXPECT_EQ(st.CP.size(), 45u);
  EXPECT_EQ(st.CP.data(), cpData);
  EXPECT_EQ(st.CP[8 + 4 * 9], cs->CP[8][4]);
}

TEST_F(Undo, RestoreLeavesEntriesOutsideTheStoredGrid) {
  TUbufState st;
  auto small = NewTCS();
  CSNew(*small, SCTYPE_TORUS, 5, 9, {});
  UBufStore(*small, st);
  cs->CP[20][20] = {0.5, 0.5, 0.5};
  cs->SP[20][20] = true;
  UBufRestore(st, *cs);
  EXPECT_EQ(cs->CPMaxI, 5);
  EXPECT_EQ(cs->CPMaxJ, 9);
  EXPECT_EQ(cs->CP[20][20], (TDbl3D{0.5, 0.5, 0.5}));
  EXPECT_TRUE(cs->SP[20][20]);
  EXPECT_EQ(cs->CP[4][8], small->CP[4][8]);
}

TEST_F(Undo, RingWrapsAroundIndices) {
  for (int e = 0; e < 600; ++e) edit(1.0 / 4096);
  EXPECT_EQ(ub->p0, 600 % 256);
  EXPECT_EQ(ub->p1, ub->p0);
  for (int k = 0; k < kUBufSlots; ++k) ASSERT_EQ(ub->b[k], 1);
  UBufUndo(*ub, *cs, true);
  EXPECT_EQ(ub->p0, 599 % 256);
}

// Undo and redo walk through states that differ in every stored part at once: many points,
// DP apart from CP, flags, groups, the frame and the grid size. Each state comes back
// exactly, both ways.
TEST_F(Undo, EveryStateComesBackBothWays) {
  std::vector<std::unique_ptr<TCS>> states;
  auto keep = [&] {
    states.push_back(NewTCS());
    *states.back() = *cs;
  };
  keep();
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  for (int step = 1; step <= 24; ++step) {
    if (step == 9) {
      CSNew(*cs, SCTYPE_TORUS, 17, 65, {});  // fewer columns, more rows
      CSSnapshot(*cs);
    } else if (step == 17) {
      CSNew(*cs, SCTYPE_PLANE, 33, 9, {});
      CSSnapshot(*cs);
    }
    const int moved = step % 3 == 0 ? cs->CPMaxI * cs->CPMaxJ : 1 + int(next() % 20);
    for (int k = 0; k < moved; ++k) {
      const int i = int(next() % unsigned(cs->CPMaxI)), j = int(next() % unsigned(cs->CPMaxJ));
      cs->CP[i][j][next() % 3] += double(int(next() % 2001) - 1000) / 4096;
    }
    if (step % 2 == 0)
      CSSnapshot(*cs);  // else DP keeps the positions of before
    else
      cs->DP[1][2][0] = -0.5 * step;
    cs->SP[next() % unsigned(cs->CPMaxI)][next() % unsigned(cs->CPMaxJ)] = true;
    cs->RP[next() % unsigned(cs->CPMaxI)][0] = step % 4 == 1;
    cs->GP[0][next() % unsigned(cs->CPMaxJ)] = step;
    cs->R0.b2 = {0.01 * step, -0.02 * step};
    cs->R1.rp = {0.001 * step, 0.5};
    CSCountSelected(*cs);
    UBufPush(*ub, *cs);
    keep();
  }
  for (int k = int(states.size()) - 2; k >= 0; --k) {
    ASSERT_TRUE(UBufCanUndo(*ub)) << k;
    UBufUndo(*ub, *cs, true);
    SCOPED_TRACE(k);
    expectSame(*cs, *states[std::size_t(k)]);
  }
  EXPECT_FALSE(UBufCanUndo(*ub));
  for (std::size_t k = 1; k < states.size(); ++k) {
    ASSERT_TRUE(UBufCanRedo(*ub)) << k;
    UBufRedo(*ub, *cs, true);
    SCOPED_TRACE(k);
    expectSame(*cs, *states[k]);
  }
  EXPECT_FALSE(UBufCanRedo(*ub));
}

// Only the current state is held whole; a step that moves one point keeps a few words.
TEST_F(Undo, StepsKeepOnlyWhatChanged) {
  CSNew(*cs, SCTYPE_SPHERE, 129, 129, {});
  CSSnapshot(*cs);
  UBufInit(*ub, *cs);
  constexpr int kEdits = 40;
  for (int k = 0; k < kEdits; ++k) edit(1.0 / 1024);
  std::size_t stepBytes = 0;
  for (int k = 0; k < kUBufSlots; ++k) {
    stepBytes += ub->link[std::size_t(k)].patch.size() * sizeof(std::uint64_t);
    if (k != ub->p0) {
      EXPECT_TRUE(ub->d[std::size_t(k)].CP.empty()) << k;
    }
  }
  EXPECT_LT(stepBytes, std::size_t(kEdits) * 256);
  EXPECT_EQ(ub->d[std::size_t(ub->p0)].CP.size(), 129u * 129u);
}

// After the ring has wrapped, an undo and a new edit, the slots past the new state hold
// discarded redo states: walking back stops at the oldest state of the present history
// instead of going round into them.
TEST_F(Undo, WrappedRingNeverUndoesIntoDiscardedStates) {
  const double z0 = cs->CP[5][5][2];
  for (int e = 1; e <= 300; ++e) edit(1.0 / 1024);
  for (int k = 0; k < 3; ++k) UBufUndo(*ub, *cs, true);
  edit(0.5);
  int steps = 0;
  while (UBufCanUndo(*ub)) {
    UBufUndo(*ub, *cs, true);
    ++steps;
  }
  EXPECT_EQ(steps, 253);
  // The oldest state kept is the one after edit 45.
  double z = z0;
  for (int e = 1; e <= 45; ++e) z += 1.0 / 1024;
  EXPECT_EQ(cs->CP[5][5][2], z);
}
