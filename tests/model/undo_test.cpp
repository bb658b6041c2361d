#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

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
    stepBytes += UBufLinkBytes(ub->link[std::size_t(k)]);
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

namespace {

// The shape as the ring stores it, compared byte for byte (a -0 is not a +0 here, and a
// NaN equals the same NaN).
struct Packed {
  TUbufState st;
  explicit Packed(const TCS& cs) { UBufStore(cs, st); }
};

template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

::testing::AssertionResult SameState(const TCS& cs, const Packed& want) {
  const Packed got(cs);
  const TUbufState &a = got.st, &b = want.st;
  if (a.ScType != b.ScType || a.CPMaxI != b.CPMaxI || a.CPMaxJ != b.CPMaxJ || a.Count != b.Count)
    return ::testing::AssertionFailure() << "type, size or Count";
  if (!(a.R0 == b.R0) || !(a.R1 == b.R1)) return ::testing::AssertionFailure() << "frames";
  if (!sameBytes(a.CP, b.CP)) return ::testing::AssertionFailure() << "CP";
  if (!sameBytes(a.DP, b.DP)) return ::testing::AssertionFailure() << "DP";
  if (!sameBytes(a.SP, b.SP) || !sameBytes(a.RP, b.RP) || !sameBytes(a.GP, b.GP))
    return ::testing::AssertionFailure() << "selection, locks or groups";
  return ::testing::AssertionSuccess();
}

struct Rng {
  std::uint32_t seed;
  std::uint32_t operator()() {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  }
  int below(int n) { return int((*this)() % unsigned(n)); }
  double unit() { return double((*this)() % 1000001) / 1000000; }
};

// The kinds of edit a session makes, whole-shape ones among them.
enum class EditKind {
  RowScale,   // every row's radius scaled and its height moved (a lathe drag of a profile)
  MoveAll,    // every point moved by one step (a drag of the whole selection)
  Maximize,   // one factor for every coordinate
  Turn,       // every point turned about the axis
  Noise,      // every coordinate changed on its own: nothing to guess
  FewPoints,  // a handful of points
  Layers,     // selection, locks and groups only
  OddValues,  // -0, infinities, NaNs, denormals
  NewGrid,    // another size and type
  Count
};

void applyEdit(TCS& cs, EditKind kind, Rng& rng) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  switch (kind) {
    case EditKind::RowScale:
      for (int j = 0; j < J; ++j) {
        const double f = 0.9 + 0.2 * rng.unit(), dz = (rng.unit() - 0.5) / 64;
        for (int i = 0; i < I; ++i) {
          cs.CP[i][j][0] = cs.DP[i][j][0] / 1.0 * f;
          cs.CP[i][j][1] = cs.DP[i][j][1] / 1.0 * f;
          cs.CP[i][j][2] = cs.DP[i][j][2] + dz;
        }
      }
      break;
    case EditKind::MoveAll: {
      const double dx = (rng.unit() - 0.5) / 32, dz = (rng.unit() - 0.5) / 32;
      for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j) {
          cs.CP[i][j][0] += dx;
          cs.CP[i][j][2] -= dz;
        }
      break;
    }
    case EditKind::Maximize: {
      const double f = 0.95 + 0.1 * rng.unit();
      for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j)
          for (int c = 0; c < 3; ++c) cs.CP[i][j][std::size_t(c)] *= f;
      break;
    }
    case EditKind::Turn: {
      const double a = rng.unit(), ca = std::cos(a), sa = std::sin(a);
      for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j) {
          const double x = cs.CP[i][j][0], y = cs.CP[i][j][1];
          cs.CP[i][j][0] = x * ca - y * sa;
          cs.CP[i][j][1] = x * sa + y * ca;
        }
      break;
    }
    case EditKind::Noise:
      for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j)
          for (int c = 0; c < 3; ++c) cs.CP[i][j][std::size_t(c)] = rng.unit() * 2 - 1;
      break;
    case EditKind::FewPoints:
      for (int n = 1 + rng.below(5); n > 0; --n)
        cs.CP[rng.below(I)][rng.below(J)][std::size_t(rng.below(3))] += rng.unit() / 128;
      break;
    case EditKind::Layers:
      for (int n = 1 + rng.below(40); n > 0; --n) {
        const int i = rng.below(I), j = rng.below(J);
        cs.SP[i][j] = !cs.SP[i][j];
        cs.RP[rng.below(I)][rng.below(J)] = rng.below(2) == 0;
        cs.GP[i][j] = rng.below(7) - 1;
      }
      CSCountSelected(cs);
      break;
    case EditKind::OddValues: {
      const double odd[] = {-0.0,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::denorm_min(),
                            0.0,
                            1e300};
      for (double v : odd) cs.CP[rng.below(I)][rng.below(J)][std::size_t(rng.below(3))] = v;
      cs.CP[0][0][0] = -0.0;  // after a point that may be 0: the scaled guess divides by it
      break;
    }
    case EditKind::NewGrid: {
      const int sizes[] = {5, 9, 17, 33, 65};
      CSNew(cs, TScType(rng.below(4)), sizes[rng.below(5)], sizes[rng.below(5)], {});
      break;
    }
    case EditKind::Count:
      break;
  }
  cs.R1.rp = {rng.unit(), rng.unit()};
  cs.R0.b5 = {rng.unit(), -rng.unit()};
}

}  // namespace

// Random sequences of every kind of edit: each state comes back exactly on every walk
// back and forth through the ring, whichever way the steps were last crossed.
TEST_F(Undo, RandomEditsComeBackExactly) {
  for (std::uint32_t seed : {7u, 1234u, 99991u}) {
    SCOPED_TRACE(seed);
    Rng rng{seed};
    CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
    CSSnapshot(*cs);
    UBufInit(*ub, *cs);
    std::vector<Packed> states{Packed(*cs)};
    for (int e = 0; e < 40; ++e) {
      applyEdit(*cs, EditKind(rng.below(int(EditKind::Count))), rng);
      if (rng.below(3) != 0) CSSnapshot(*cs);  // else DP keeps the positions of before
      const auto p0 = ub->p0;
      UBufPush(*ub, *cs);
      if (ub->p0 != p0) states.emplace_back(*cs);
    }
    // A random walk: at every stop the shape is the state of that place.
    std::size_t at = states.size() - 1;
    for (int move = 0; move < 120; ++move) {
      if (rng.below(2) == 0 && UBufCanUndo(*ub)) {
        UBufUndo(*ub, *cs, true);
        --at;
      } else if (UBufCanRedo(*ub)) {
        UBufRedo(*ub, *cs, true);
        ++at;
      } else {
        continue;
      }
      ASSERT_TRUE(SameState(*cs, states[at])) << "move " << move << ", state " << at;
    }
    while (UBufCanUndo(*ub)) UBufUndo(*ub, *cs, true);
    ASSERT_TRUE(SameState(*cs, states.front()));
    while (UBufCanRedo(*ub)) UBufRedo(*ub, *cs, true);
    ASSERT_TRUE(SameState(*cs, states.back()));
  }
}

// Whole-shape edits past the end of the ring: the oldest 45 are gone, the other 255 steps
// come back exactly.
TEST_F(Undo, WholeShapeEditsWrapTheRing) {
  Rng rng{2024};
  CSNew(*cs, SCTYPE_SPHERE, 17, 9, {});
  CSSnapshot(*cs);
  UBufInit(*ub, *cs);
  std::vector<Packed> states{Packed(*cs)};
  for (int e = 1; e <= 300; ++e) {
    applyEdit(*cs, e % 2 ? EditKind::RowScale : EditKind::MoveAll, rng);
    CSSnapshot(*cs);
    UBufPush(*ub, *cs);
    states.emplace_back(*cs);
  }
  for (int k = 299; k >= 45; --k) {
    ASSERT_TRUE(UBufCanUndo(*ub)) << k;
    UBufUndo(*ub, *cs, true);
    ASSERT_TRUE(SameState(*cs, states[std::size_t(k)])) << k;
  }
  EXPECT_FALSE(UBufCanUndo(*ub));
  for (int k = 46; k <= 300; ++k) {
    UBufRedo(*ub, *cs, true);
    ASSERT_TRUE(SameState(*cs, states[std::size_t(k)])) << k;
  }
}

// A step that moves or scales every point of a large grid keeps a few bytes a point, far
// less than the 24 of the positions it changed, in either direction of the step; a step
// whose values cannot be guessed costs at most a byte more a coordinate.
TEST_F(Undo, WholeShapeStepsKeepLittle) {
  Rng rng{5};
  CSNew(*cs, SCTYPE_SPHERE, 129, 129, {});
  CSSnapshot(*cs);
  UBufInit(*ub, *cs);
  const double points = 129.0 * 129.0;
  for (EditKind kind : {EditKind::RowScale, EditKind::MoveAll, EditKind::Maximize}) {
    applyEdit(*cs, kind, rng);
    CSSnapshot(*cs);
    UBufPush(*ub, *cs);
    const TUbufLink& step = ub->link[std::size_t(ub->p0 - 1)];
    EXPECT_LT(double(UBufLinkBytes(step)) / points, 8) << int(kind);
    UBufUndo(*ub, *cs, true);  // the step coded the other way round
    EXPECT_LT(double(UBufLinkBytes(step)) / points, 8) << int(kind);
    UBufRedo(*ub, *cs, true);
  }
  applyEdit(*cs, EditKind::Noise, rng);
  CSSnapshot(*cs);
  UBufPush(*ub, *cs);
  EXPECT_LE(double(UBufLinkBytes(ub->link[std::size_t(ub->p0 - 1)])) / points, 3 * 9 + 1);
}
