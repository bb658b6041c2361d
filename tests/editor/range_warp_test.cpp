// The selection frame: building it, its hit tests, the normal-mode drags (scale, rotate,
// centred scale, corner pull, move, pivot) and the warp patch.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "editor_fixture.h"

namespace turnel::test {
namespace {

constexpr double kPi = std::numbers::pi;

class Frame : public PageTest {
 protected:
  // Three profile points of column 8 at (u, v) = (0.25, -0.125), (0.5, 0), (0.75, 0.125):
  // every coordinate a whole number of pixels at zoom 256.
  void SetUp() override {
    PageTest::SetUp();
    Place(10, 0.25, -0.125);
    Place(11, 0.5, 0);
    Place(12, 0.75, 0.125);
    CSSnapshot(*cs);
    SelectLevels({10, 11, 12});
  }
  void Place(int j, double u, double v) {
    cs->CP[8][j] = page.Unproject({u, v}, cs->CP[8][j]);
    // Keep the lathe: every column at the same radius and height.
    for (int i = 0; i < 33; ++i)
      if (i != 8) cs->CP[i][j] = page.Unproject({u, v}, cs->CP[i][j]);
  }
  TDbl2D UV(int j) const { return page.Project(cs->CP[8][j]); }
  // The exact pixel of an edit-plane point (no rounding).
  QPointF Pix(const TDbl2D& q) const { return page.ToScreen(q) - QPointF(0.5, 0.5); }
  bool DragUV(const TDbl2D& from, const TDbl2D& to, bool shift = false, bool ctrl = false) {
    const QPointF a = Pix(from), b = Pix(to);
    return Drag(a.x(), a.y(), b.x(), b.y(), shift, ctrl);
  }
  int Chk0(const TDbl2D& q) const {
    const QPointF p = Pix(q);
    return page.RgChk0(*cs, p.x(), p.y());
  }
};

TEST_F(Frame, BuiltAroundTheSelection) {
  const TRengeD& R = cs->R1;
  EXPECT_EQ(R.r00, (TDbl2D{0.25, -0.125}));
  EXPECT_EQ(R.r11, (TDbl2D{0.75, 0.125}));
  EXPECT_EQ(R.r01, (TDbl2D{0.25, 0.125}));
  EXPECT_EQ(R.r10, (TDbl2D{0.75, -0.125}));
  EXPECT_EQ(R.rp, (TDbl2D{0.5, 0}));
  EXPECT_EQ(cs->R0, cs->R1);
  // A thin axis keeps the pivot on the minimum.
  TRengeD T;
  RgFrameBuild(T, 0.2, 0.1, 0.2 + 1.0 / 128, 0.5, false, true);
  EXPECT_EQ(T.rp, (TDbl2D{0.2, 0.3}));
  // Warp handles at thirds.
  RgFrameBuild(T, 0, 0, 3, 6, true, false);
  EXPECT_EQ(T.b0, (TDbl2D{1, 0}));
  EXPECT_EQ(T.b1, (TDbl2D{2, 0}));
  EXPECT_EQ(T.b2, (TDbl2D{0, 2}));
  EXPECT_EQ(T.b3, (TDbl2D{0, 4}));
  EXPECT_EQ(T.b4, (TDbl2D{3, 2}));
  EXPECT_EQ(T.b5, (TDbl2D{3, 4}));
  EXPECT_EQ(T.b6, (TDbl2D{1, 6}));
  EXPECT_EQ(T.b7, (TDbl2D{2, 6}));
}

TEST_F(Frame, NoFrameForFewerThanTwoPoints) {
  SelectLevels({10});
  const TRengeD before = cs->R1;
  page.RgSet(*cs, true);
  EXPECT_EQ(cs->R1, before);
  EXPECT_EQ(Chk0({0.5, 0}), -1);
  const QPointF p = Pix({0.25, -0.125});
  EXPECT_EQ(page.RgChk1(*cs, p.x(), p.y()), -1);
}

TEST_F(Frame, HitCodes) {
  const double g = 3.0 / 256;  // "Pointer Size" 3 at zoom 256
  struct Case {
    TDbl2D q;
    int code;
  } cases[] = {
      {{0.75, 0.125}, 4},
      {{0.25, -0.125}, 1},
      {{0.75, -0.125}, 3},
      {{0.25, 0.125}, 2},
      {{0.5, -0.125}, 5},
      {{0.5, 0.125}, 6},
      {{0.25, 0}, 7},
      {{0.75, 0}, 8},
      {{0.5 + g, 0}, 10},
      {{0.4, 0.05}, 0},
      {{0.75 + 2 * g, 0.05}, 9},
      {{0.75 + 4 * g, 0.05}, -1},
      {{0.75 + g, 0.125 + g}, 4},
      {{0.75 + g + 0.004, 0.1}, 9},
  };
  for (const Case& k : cases) EXPECT_EQ(Chk0(k.q), k.code) << k.q[0] << ", " << k.q[1];
}

TEST_F(Frame, PivotOutsideTheFrameIsStillHit) {
  cs->R1.rp = {0.9, 0.4};
  EXPECT_EQ(Chk0({0.9, 0.4}), 10);
}

TEST_F(Frame, HorizontalLineOffersOnlyWidthHandles) {
  Place(10, 0.25, 0);
  Place(12, 0.75, 0);
  CSSnapshot(*cs);
  SelectLevels({10, 11, 12});
  EXPECT_EQ(cs->R1.rp, (TDbl2D{0.5, 0}));
  const double g = 3.0 / 256;
  EXPECT_EQ(Chk0({0.75, 0}), 8);  // not the corner 4
  EXPECT_EQ(Chk0({0.25, 0}), 7);  // not the corner 1
  EXPECT_EQ(Chk0({0.5, 0}), 10);  // the pivot, not the edge handle 5
  EXPECT_EQ(Chk0({0.4, 0}), 0);
  EXPECT_EQ(Chk0({0.4, 2 * g}), 9);
  EXPECT_EQ(Chk0({0.4, 4 * g}), -1);
}

TEST_F(Frame, CornerDragScalesAboutTheOppositeCorner) {
  // Frame u 0.25..0.75; dragging r11 from u = 0.75 to 1.0 scales u by 1.5 about 0.25.
  ASSERT_TRUE(DragUV({0.75, 0.125}, {1.0, 0.125}));
  EXPECT_NEAR(UV(10)[0], 0.25, 1e-12);
  EXPECT_NEAR(UV(11)[0], 0.625, 1e-12);
  EXPECT_NEAR(UV(12)[0], 1.0, 1e-12);
  EXPECT_NEAR(UV(11)[1], 0, 1e-12);
  // The release rebuilt the frame around the result; the pivot kept its scaled place.
  EXPECT_NEAR(cs->R1.r11[0], 1.0, 1e-12);
  EXPECT_NEAR(cs->R1.rp[0], 0.625, 1e-12);
  EXPECT_EQ(cs->R0, cs->R1);  // committed by the test's snapshot
  // Other columns follow.
  EXPECT_NEAR(Radius(cs->CP[20][11]), 0.625, 1e-12);
}

TEST_F(Frame, EdgeDragsScaleOneAxis) {
  ASSERT_TRUE(DragUV({0.5, -0.125}, {0.5, -0.375}));  // code 5: vmin edge, about vmax
  EXPECT_NEAR(UV(10)[1], -0.375, 1e-12);
  EXPECT_NEAR(UV(11)[1], -0.125, 1e-12);
  EXPECT_NEAR(UV(12)[1], 0.125, 1e-12);
  EXPECT_NEAR(UV(11)[0], 0.5, 1e-12);
  // The frame now spans v -0.375..0.125: the umin edge handle sits at v = -0.125.
  ASSERT_TRUE(DragUV({0.25, -0.125}, {0.5, -0.125}));  // code 7: umin edge, about umax
  EXPECT_NEAR(UV(10)[0], 0.5, 1e-12);
  EXPECT_NEAR(UV(11)[0], 0.625, 1e-12);
  EXPECT_NEAR(UV(12)[0], 0.75, 1e-12);
}

TEST_F(Frame, CtrlCornerScalesUniformlyAboutTheCentre) {
  // Code 104: both ratios measured from the centre (0.5, 0); r11 to (0.875, 0.25): 1.5 and 2.
  ASSERT_TRUE(DragUV({0.75, 0.125}, {0.875, 0.25}, false, true));
  const double k = (1.5 + 2.0) / 2;
  EXPECT_NEAR(UV(10)[0], 0.5 - 0.25 * k, 1e-12);
  EXPECT_NEAR(UV(10)[1], -0.125 * k, 1e-12);
  EXPECT_NEAR(UV(11)[0], 0.5, 1e-12);
  EXPECT_NEAR(UV(12)[1], 0.125 * k, 1e-12);
}

TEST_F(Frame, CornerPullMovesOnlyTheDraggedCorner) {
  // Shift+Ctrl on r11 (code 204): r11 follows the mouse, r00 stays.
  ASSERT_TRUE(DragUV({0.75, 0.125}, {0.875, 0.25}, true, true));
  EXPECT_NEAR(UV(10)[0], 0.25, 1e-12);
  EXPECT_NEAR(UV(10)[1], -0.125, 1e-12);
  EXPECT_NEAR(UV(12)[0], 0.875, 1e-12);
  EXPECT_NEAR(UV(12)[1], 0.25, 1e-12);
  // The middle point (X/W = Y/H = 1/2) moves a quarter of the corner's travel.
  EXPECT_NEAR(UV(11)[0], 0.5 + 0.125 / 4, 1e-12);
  EXPECT_NEAR(UV(11)[1], 0.125 / 4, 1e-12);
  TATrans T{0, 0, 1, 1, 2, 3};
  EXPECT_EQ(CornerPullApply(T, {1, 0}), (TDbl2D{1, 0}));
  EXPECT_EQ(CornerPullApply(T, {0, 1}), (TDbl2D{0, 1}));
  EXPECT_EQ(CornerPullApply(T, {1, 1}), (TDbl2D{2, 3}));
  // A degenerate frame leaves points alone instead of dividing by zero.
  EXPECT_EQ(CornerPullApply(TATrans{0, 0, 0, 1, 2, 3}, {0.5, 0.5}), (TDbl2D{0.5, 0.5}));
}

TEST_F(Frame, ShiftRotationSnapsToTheGridAngle) {
  page.Options.GridRad = 24;  // 15 degree steps
  const double g = 3.0 / 256;
  const TDbl2D c = cs->R1.rp;
  const TDbl2D from{0.75 + 2 * g, 0};  // on the margin ring: code 9
  ASSERT_EQ(Chk0(from), 9);
  // Turn the pointer by about 20 degrees about the pivot.
  const double r = from[0] - c[0], turn = 20 * kPi / 180;
  const TDbl2D to{c[0] + r * std::cos(turn), c[1] + r * std::sin(turn)};
  const TDbl2D p0 = UV(12);
  // Shift is held during the drag only: a Shift press would pick instead.
  const QPointF a = Pix(from), b = Pix(to);
  page.MouseLDown(*cs, At(a.x(), a.y()));
  ASSERT_EQ(page.RangeMode, 9);
  page.MouseMove(*cs, At(b.x(), b.y(), true));
  ASSERT_TRUE(page.MouseLUp(*cs, At(b.x(), b.y(), true)));
  const TDbl2D p1 = UV(12);
  auto turnOf = [&](const TDbl2D& u, const TDbl2D& v) {
    return std::atan2(v[1] - c[1], v[0] - c[0]) - std::atan2(u[1] - c[1], u[0] - c[0]);
  };
  EXPECT_NEAR(turnOf(p0, p1), 15 * kPi / 180, 1e-9);
  // Without Shift the turn follows the pointer.
  SetUp();
  const TDbl2D q0 = UV(12);
  page.MouseLDown(*cs, At(a.x(), a.y()));
  ASSERT_EQ(page.RangeMode, 9);
  page.MouseMove(*cs, At(b.x(), b.y()));
  page.MouseLUp(*cs, At(b.x(), b.y()));
  EXPECT_NEAR(turnOf(q0, UV(12)), turn, 1e-5);
}

TEST_F(Frame, MoveCarriesThePivotAndPivotDragMovesOnlyThePivot) {
  const TDbl2D p0 = UV(11);
  ASSERT_TRUE(DragUV({0.4, 0.05}, {0.4 + 0.0625, 0.05 - 0.125}));  // code 0
  EXPECT_NEAR(UV(11)[0], p0[0] + 0.0625, 1e-12);
  EXPECT_NEAR(UV(11)[1], p0[1] - 0.125, 1e-12);
  EXPECT_NEAR(cs->R1.rp[0], 0.5 + 0.0625, 1e-12);
  EXPECT_NEAR(cs->R1.rp[1], -0.125, 1e-12);
  const TDbl3D kept = cs->CP[8][11];
  ASSERT_TRUE(DragUV(cs->R1.rp, {0.25, 0.25}));  // code 10
  EXPECT_EQ(cs->CP[8][11], kept);
  EXPECT_NEAR(cs->R1.rp[0], 0.25, 1e-12);
  EXPECT_NEAR(cs->R1.rp[1], 0.25, 1e-12);
}

TEST_F(Frame, ThinFrameWithMovedPivotNeverProducesNaN) {
  // A vertical line of points: the frame has no width; move the pivot off it so that the
  // corner handles are offered, then pull a corner sideways.
  Place(10, 0.5, -0.125);
  Place(12, 0.5, 0.125);
  CSSnapshot(*cs);
  SelectLevels({10, 11, 12});
  cs->R1.rp = {0.7, 0.05};
  CSSnapshot(*cs);
  ASSERT_EQ(Chk0({0.5, 0.125}), 4);
  DragUV({0.5, 0.125}, {0.9, 0.3});
  for (int j : {10, 11, 12})
    for (double v : cs->CP[8][j]) EXPECT_TRUE(std::isfinite(v)) << j;
  for (int code : {101, 104, 201, 204}) {
    const TFrameOp op = FrameOpFor(code);
    const TATrans T = op.FTrans(cs->R0, cs->R1, {0.5, 0}, {0.9, 0.3}, false);
    const TDbl2D q = op.RTrans(T, {0.5, 0.05});
    EXPECT_TRUE(std::isfinite(q[0]) && std::isfinite(q[1])) << code;
  }
}

TEST(WarpPatch, IdentityWithHandlesInPlaceAndClampedOutside) {
  TRengeD R;
  RgFrameBuild(R, 0.1, -0.4, 0.7, 0.2, true, false);
  for (double u : {0.1, 0.25, 0.5, 0.7})
    for (double v : {-0.4, -0.1, 0.2}) {
      const TDbl2D q = WarpEval(R, R, {u, v});
      EXPECT_NEAR(q[0], u, 1e-12);
      EXPECT_NEAR(q[1], v, 1e-12);
    }
  const TDbl2D out = WarpEval(R, R, {1.5, -3});
  EXPECT_NEAR(out[0], 0.7, 1e-12);
  EXPECT_NEAR(out[1], -0.4, 1e-12);
}

TEST(WarpPatch, EdgeHandleBendsOnlyItsSide) {
  TRengeD R0;
  RgFrameBuild(R0, 0, 0, 3, 3, true, false);
  TRengeD R1 = R0;
  R1.b0[1] -= 1;  // pull the vmin edge handle outwards
  const TDbl2D top = WarpEval(R0, R1, {1, 3});
  EXPECT_NEAR(top[0], 1, 1e-12);
  EXPECT_NEAR(top[1], 3, 1e-12);
  const TDbl2D bottom = WarpEval(R0, R1, {1, 0});
  EXPECT_NEAR(bottom[1], -3 * (2.0 / 3) * (2.0 / 3) * (1.0 / 3), 1e-12);
  const TDbl2D corner = WarpEval(R0, R1, {0, 0});
  EXPECT_NEAR(corner[1], 0, 1e-12);
  // Zero width: the patch runs along the umin side.
  TRengeD T0;
  RgFrameBuild(T0, 1, 0, 1, 3, true, false);
  const TDbl2D q = WarpEval(T0, T0, {1, 1.5});
  EXPECT_NEAR(q[1], 1.5, 1e-12);
}

TEST_F(Frame, WarpModeBendsWithoutCommitting) {
  page.RgModeSet(1);
  EXPECT_EQ(page.D2DRgDisp, TFramePainter::Warp);
  page.RgSet(*cs, true);
  CSSnapshot(*cs);
  const TRengeD R0 = cs->R0;
  const QPointF b0 = Pix(R0.b0);
  EXPECT_EQ(page.RgChk1(*cs, b0.x(), b0.y()), 304);
  page.MouseMove(*cs, At(b0.x(), b0.y()));
  EXPECT_EQ(page.Cursor.Current(), ARROWW);  // warp handles show the plain arrow
  const TDbl3D top = cs->CP[8][12];
  page.MouseLDown(*cs, At(b0.x(), b0.y()));
  EXPECT_EQ(page.RangeMode, 304);
  EXPECT_TRUE(page.MouseMove(*cs, At(b0.x(), b0.y() - 64)));
  EXPECT_FALSE(page.MouseLUp(*cs, At(b0.x(), b0.y() - 64)));
  // The middle point bends with the vmin edge; the corners stay.
  EXPECT_EQ(cs->CP[8][12], top);
  EXPECT_NEAR(UV(10)[1], -0.125, 1e-12);
  EXPECT_NEAR(UV(11)[1], -(0.125 + 0.375) * (0.375 * 0.25), 1e-12);
  EXPECT_NEAR(UV(11)[0], 0.5, 1e-12);
  EXPECT_NE(cs->R1.b0, R0.b0);
  EXPECT_EQ(cs->R0, R0);  // nothing committed
  // A second drag keeps bending from the same start.
  const TDbl3D bent = cs->CP[8][11];
  page.MouseLDown(*cs, At(b0.x(), b0.y() - 64));
  EXPECT_EQ(page.RangeMode, 304);
  page.MouseMove(*cs, At(b0.x(), b0.y() - 64));
  page.MouseLUp(*cs, At(b0.x(), b0.y() - 64));
  EXPECT_EQ(cs->CP[8][11], bent);
  // The update button takes the bent selection as the new start.
  page.RgUpdate(*cs);
  CSSnapshot(*cs);
  EXPECT_NEAR(cs->R1.r00[1], -0.125, 1e-12);
  EXPECT_NEAR(cs->R1.b0[1], cs->R1.r00[1], 1e-12);
  EXPECT_EQ(cs->R0, cs->R1);
}

TEST_F(Frame, WarpModeShiftPressIsARubberBand) {
  page.RgModeSet(1);
  page.RgSet(*cs, true);
  const QPointF b0 = Pix(cs->R1.b0);
  page.MouseLDown(*cs, At(b0.x(), b0.y(), true));
  EXPECT_EQ(page.RangeMode, kRangeBand);
  EXPECT_TRUE(page.MouseLUp(*cs, At(b0.x(), b0.y(), true)));
}

TEST_F(Frame, HoverCursorsOverTheFrame) {
  struct Case {
    TDbl2D q;
    TShiftState keys;
    TCursorName c;
  } cases[] = {
      {{0.75, 0.125}, {}, CRNWSE},
      {{0.25, 0.125}, {}, CRNESW},
      {{0.5, -0.125}, {}, CRNS},
      {{0.75, 0}, {}, CREW},
      {{0.4, 0.05}, {}, CRALL},
      {{0.75, 0.125}, {false, false, true}, BTNWSE},
      {{0.75, 0}, {false, false, true}, BTEW},
      {{0.75, 0.125}, {true, false, true}, RONWSE},
      {{0.75, -0.125}, {true, false, true}, RONESW},
      {{0.5, 0}, {true, false, false}, ARROWB},  // Shift alone: over a point
  };
  for (const Case& k : cases) {
    const QPointF p = Pix(k.q);
    page.EditHover(*cs, k.keys, p.x(), p.y());
    EXPECT_EQ(page.Cursor.Current(), k.c) << k.q[0] << ", " << k.q[1];
  }
  const QPointF ring = Pix({0.75 + 6.0 / 256, 0.05});
  page.EditHover(*cs, {}, ring.x(), ring.y());
  EXPECT_EQ(page.Cursor.Current(), ROTURN);
}

TEST_F(Frame, CtrlInsidePressCommitsNothingButReleases) {
  const QPointF p = Pix({0.4, 0.05});
  page.MouseLDown(*cs, At(p.x(), p.y(), false, true));
  EXPECT_EQ(page.RangeMode, 100);
  EXPECT_FALSE(page.MouseMove(*cs, At(p.x() + 10, p.y(), false, true)));
  EXPECT_TRUE(page.MouseLUp(*cs, At(p.x() + 10, p.y(), false, true)));
  EXPECT_NEAR(UV(11)[0], 0.5, 1e-12);
}

}  // namespace
}  // namespace turnel::test
