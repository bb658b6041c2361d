// The edit view engine: zoom, pan, scroll bars, the key protocol, the press/move/release
// protocol (pan with Space, rubber band) and the software cursor.
#include <gtest/gtest.h>

#include <cmath>

#include "editor_fixture.h"

namespace turnel::test {
namespace {

using EditView = PageTest;

// Zoom levels are multiples of 128: ZoomAbs(6) gives 768. DefaultPos clears the pan but keeps the
// zoom, while DefaultZoom restores 256.
TEST_F(EditView, DefaultsAndReset) {
  EXPECT_EQ(page.Edit_Zoom, 256.0);
  EXPECT_EQ(page.RangeMode, -1);
  EXPECT_FALSE(page.isDrag);
  EXPECT_EQ(page.RgMode, 0);
  page.Edit_X = 40;
  page.Edit_Y = -30;
  page.ZoomAbs(6);
  page.DefaultPos();
  EXPECT_EQ(page.Edit_X, 0);
  EXPECT_EQ(page.Edit_Y, 0);
  EXPECT_EQ(page.Edit_Zoom, 768.0);
  page.DefaultZoom();
  EXPECT_EQ(page.Edit_Zoom, 256.0);
}

// Only every third wheel notification zooms, by a factor of 1.15. Twelve notifications give 256 ×
// 1.15^4 and leave the counter at 0. Two more leave it at 2, and ZoomAbs clears it.
TEST_F(EditView, EveryThirdWheelNotificationZooms) {
  for (int k = 0; k < 12; ++k) page.ZoomWheel(120, 0, 0);
  EXPECT_NEAR(page.Edit_Zoom, 256.0 * std::pow(1.15, 4), 1e-9);
  EXPECT_EQ(page.ZOOM_Count, 0);
  page.ZoomWheel(120, 0, 0);
  page.ZoomWheel(120, 0, 0);
  EXPECT_EQ(page.ZOOM_Count, 2);
  page.ZoomAbs(4);
  EXPECT_EQ(page.ZOOM_Count, 0);
}

// 1400 × 1.15 = 1610 is clamped to 1536. The pan is scaled by the ratio actually applied,
// 1536/1400, and rounded. Zooming out from 200 would give 173.9, which is clamped up to 192.
TEST_F(EditView, ZoomClampsAndCorrectsPanWithTheClampedRatio) {
  page.Edit_Zoom = 1400;
  page.Edit_X = 100;
  page.Edit_Y = -50;
  page.ZoomKey(1);
  EXPECT_EQ(page.Edit_Zoom, 1536.0);
  EXPECT_EQ(page.Edit_X, std::nearbyint(100 * 1536.0 / 1400));
  EXPECT_EQ(page.Edit_Y, std::nearbyint(-50 * 1536.0 / 1400));
  page.Edit_Zoom = 200;
  page.ZoomKey(-1);
  EXPECT_EQ(page.Edit_Zoom, 192.0);
  page.Edit_Zoom = 300;
  page.ZoomStep(0, 0, 0);  // zero delta zooms out
  EXPECT_NEAR(page.Edit_Zoom, 300 / 1.15, 1e-9);
}

TEST_F(EditView, WheelZoomKeepsTheShapePointUnderThePointer) {
  const double x = 800, y = 200;
  const TDbl2D before = page.FromScreen(x, y);
  for (int k = 0; k < 3; ++k) page.ZoomWheelAt(120, x, y);
  // DispPrepare updates the view from the new zoom and pan before the position under the pointer
  // is read a second time.
  page.DispPrepare();
  const TDbl2D after = page.FromScreen(x, y);
  // The pan offset is rounded to whole pixels.
  EXPECT_NEAR(after[0], before[0], 1.0 / page.Edit_Zoom);
  EXPECT_NEAR(after[1], before[1], 1.0 / page.Edit_Zoom);
  // Outside the image the centre stays fixed.
  const float ex = page.Edit_X;
  const double z0 = page.Edit_Zoom;
  for (int k = 0; k < 3; ++k) page.ZoomWheelAt(-120, 2000, 200);
  EXPECT_EQ(page.Edit_X, std::nearbyint(ex * (page.Edit_Zoom / z0)));
}

TEST_F(EditView, CtrlPlusAndMinusZoomAboutTheCentre) {
  page.Edit_X = 20;
  page.Edit_Y = 10;
  // The third flag is Ctrl. A return of 1 means the view handled the key. The pan scales by 1.15:
  // 20 becomes 23, and 10 becomes 11.5, which rounds to the even 12.
  EXPECT_EQ(page.KeyLUp(*cs, kKeyPlus, {false, false, true}), 1);
  EXPECT_NEAR(page.Edit_Zoom, 256 * 1.15, 1e-9);
  EXPECT_EQ(page.Edit_X, 23);  // Round(23.0)
  EXPECT_EQ(page.Edit_Y, 12);  // Round(11.5) to even
  EXPECT_EQ(page.KeyLUp(*cs, kKeyNumMinus, {false, false, true}), 1);
  EXPECT_NEAR(page.Edit_Zoom, 256.0, 1e-9);
  // Without a selection other keys do nothing.
  EXPECT_EQ(page.KeyLUp(*cs, kKeyRight, {}), 0);
  EXPECT_EQ(page.KeyLUp(*cs, kKeyPlus, {}), 0);
}

TEST_F(EditView, AbsoluteZoomLevels) {
  page.Edit_X = 10;
  page.ZoomAbs(8);
  EXPECT_EQ(page.Edit_Zoom, 1024.0);
  EXPECT_EQ(page.ZoomGet(), 8);
  // The zoom went from 256 to 1024, four times larger, so the pan of 10 becomes 40.
  EXPECT_EQ(page.Edit_X, 40);
  page.ZoomAbs(2);
  EXPECT_EQ(page.ZoomGet(), 2);
}

TEST_F(EditView, ScrollBarsMapOntoThePanExtent) {
  // Scroll positions 0 to 100 map onto pans of -384 to 384, so 50 gives 0. Doubling the object's x
  // size doubles the reach to 768.
  page.Scroll1W(100);
  EXPECT_EQ(page.Edit_X, 384);
  page.Scroll1H(0);
  EXPECT_EQ(page.Edit_Y, -384);
  int x = -1, y = -1;
  page.Scroll1Update(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 0);
  page.Scroll1W(50);
  page.Scroll1Update(x, y);
  EXPECT_EQ(page.Edit_X, 0);
  EXPECT_EQ(x, 50);
  // A larger aspect widens the range.
  size.ObjectSize = {2, 1, 1};
  ObjectSizeSet(size);
  page.Scroll1W(100);
  EXPECT_EQ(page.Edit_X, 768);
}

// DispPrepare clamps the pan to ±384 and puts the centre at half the 1000 × 700 image.
TEST_F(EditView, FullPaintClampsThePan) {
  page.Edit_X = 5000;
  page.Edit_Y = -5000;
  page.DispPrepare();
  EXPECT_EQ(page.Edit_X, 384);
  EXPECT_EQ(page.Edit_Y, -384);
  EXPECT_EQ(page.Edit_ZX, 500);
  EXPECT_EQ(page.Edit_ZY, 350);
}

TEST_F(EditView, ViewTransformRoundTrips) {
  page.Edit_X = 13;
  page.Edit_Y = -7;
  page.ZoomAbs(3);
  for (double u : {-1.0, -0.3, 0.0, 0.77}) {
    const TDbl2D q{u, -u / 2};
    const QPointF s = page.ToScreen(q);
    // ToScreen returns pixel centres, so half a pixel is taken off before mapping back.
    const TDbl2D back = page.FromScreen(s.x() - 0.5, s.y() - 0.5);
    EXPECT_NEAR(back[0], q[0], 1e-5);
    EXPECT_NEAR(back[1], q[1], 1e-5);
    const auto r = page.ToScreenRound(q);
    EXPECT_NEAR(r[0], s.x() - 0.5, 0.5 + 1e-4);
  }
  // At ZoomAbs(3) the zoom is 384, so 384 pixels is one unit. Screen y going down by 192 is v
  // going up by 0.5, and the code returns -0.5.
  const TDbl2D d = page.ScreenDelta(10, 10, 10 + 384, 10 - 192);
  EXPECT_NEAR(d[0], 1.0, 1e-12);
  EXPECT_NEAR(d[1], -0.5, 1e-12);
  const QRectF vr = page.ViewRect();
  EXPECT_LT(vr.left(), vr.right());
  EXPECT_NEAR(vr.width(), 2 * 384 + 1, 1e-3);
}

TEST_F(EditView, SpacePressPansAndNeverReachesThePage) {
  const auto p = Px(8, 16);
  // The fourth flag is Space. Pan mode shows the closed hand, and moving by (+10, -4) shifts the
  // pan by (-10, +4). The release still pans to -15 without Space held, ends the mode and selects
  // nothing.
  page.MouseLDown(*cs, At(p[0], p[1], false, false, false, true));
  EXPECT_EQ(page.RangeMode, kRangePan);
  EXPECT_EQ(page.Cursor.Current(), HANDC);
  EXPECT_TRUE(page.MouseMove(*cs, At(p[0] + 10, p[1] - 4, false, false, false, true)));
  EXPECT_EQ(page.Edit_X, -10);
  EXPECT_EQ(page.Edit_Y, 4);
  EXPECT_TRUE(page.MouseLUp(*cs, At(p[0] + 15, p[1] - 4)));
  EXPECT_EQ(page.Edit_X, -15);
  EXPECT_EQ(page.RangeMode, -1);
  EXPECT_EQ(cs->Count, 0);
}

TEST_F(EditView, ReleaseWithoutPressDoesNothing) {
  // A release with no press before it returns false and starts no mode.
  EXPECT_FALSE(page.MouseLUp(*cs, At(500, 350)));
  EXPECT_EQ(page.RangeMode, -1);
}

TEST_F(EditView, RubberBandRestoresTheViewAndSelectsOnRelease) {
  page.MainDisp(*cs, 1000, 700);
  const QImage clean = page.Image;
  const auto a = Px(8, 10), b = Px(8, 14);
  // Level 10 lies below level 14 on the screen (v = -z).
  page.MouseLDown(*cs, At(a[0] - 40, a[1] + 5));
  EXPECT_EQ(page.RangeMode, kRangeBand);
  // On press, XorBitmap keeps a copy of the clean picture so that each move can redraw the band
  // over it. Moves return false and change no points.
  EXPECT_EQ(page.XorBitmap, clean);
  EXPECT_FALSE(page.MouseMove(*cs, At(b[0] + 40, b[1] - 5)));
  EXPECT_EQ(page.mx1, b[0] + 40);
  EXPECT_EQ(page.XorBitmap, clean);
  // The band now reaches the new corner: its dotted right edge is drawn there.
  auto changedInColumn = [&](const QImage& img, int x) {
    int n = 0;
    for (int y = b[1] - 3; y <= a[1] + 3; ++y) n += img.pixel(x, y) != clean.pixel(x, y);
    return n;
  };
  EXPECT_GT(changedInColumn(page.Image, b[0] + 40), 10);
  // A second move leaves no trace of the first band.
  EXPECT_FALSE(page.MouseMove(*cs, At(b[0] + 60, b[1] - 5)));
  EXPECT_EQ(changedInColumn(page.Image, b[0] + 40), 0);
  EXPECT_GT(changedInColumn(page.Image, b[0] + 60), 10);
  // The band spans column 8 from level 10 to level 14, so release selects those 5 points.
  EXPECT_TRUE(page.MouseLUp(*cs, At(b[0] + 60, b[1] - 5)));
  EXPECT_EQ(cs->Count, 5);
  for (int j = 10; j <= 14; ++j) EXPECT_TRUE(cs->SP[8][j]) << j;
}

TEST_F(EditView, KeyWithSelectionGoesToThePage) {
  SelectLevels({16});
  const double r0 = Radius(cs->CP[8][16]);
  // With a selection, the key goes to the page, which returns 2 and moves the point out by 1/128.
  // An unmapped code such as 65 still returns 0.
  EXPECT_EQ(page.KeyLUp(*cs, kKeyRight, {}), 2);
  EXPECT_NEAR(Radius(cs->CP[8][16]), r0 + 1.0 / 128, 1e-12);
  EXPECT_EQ(page.KeyLUp(*cs, 65, {}), 0);
}

TEST(EditKeyCodes, QtKeysMapToViewCodes) {
  // The second argument marks the numeric keypad. Unshifted Equal counts as plus, and keys with no
  // mapping give 0.
  EXPECT_EQ(EditKeyCode(Qt::Key_Left, false), kKeyLeft);
  EXPECT_EQ(EditKeyCode(Qt::Key_Down, false), kKeyDown);
  EXPECT_EQ(EditKeyCode(Qt::Key_Plus, true), kKeyNumPlus);
  EXPECT_EQ(EditKeyCode(Qt::Key_Equal, false), kKeyPlus);
  EXPECT_EQ(EditKeyCode(Qt::Key_Minus, false), kKeyMinus);
  EXPECT_EQ(EditKeyCode(Qt::Key_Minus, true), kKeyNumMinus);
  EXPECT_EQ(EditKeyCode(Qt::Key_A, false), 0);
}

TEST_F(EditView, HoverChoosesTheCursor) {
  const auto p = Px(8, 16);
  page.MouseMove(*cs, At(p[0], p[1]));
  EXPECT_EQ(page.Cursor.Current(), ARROWB);
  page.MouseMove(*cs, At(5, 5));
  EXPECT_EQ(page.Cursor.Current(), ARROWW);
  page.MouseMove(*cs, At(100, 120, false, false, false, true));
  EXPECT_EQ(page.Cursor.Current(), HANDO);
  // The picture position is the pointer minus the hot spot: 100 - 1 = 99 and 120 - 4 = 116,
  // matching HANDO's HotX and HotY.
  EXPECT_EQ(page.Cursor.PictureX(), 99);
  EXPECT_EQ(page.Cursor.PictureY(), 116);
}

TEST(Cursor, TableAndCodes) {
  EXPECT_STREQ(CursorInfo(ARROWW).Name, "ARROWW");
  EXPECT_EQ(CursorInfo(ARROWW).HotX, 0);
  EXPECT_EQ(CursorInfo(HANDO).HotX, 1);
  EXPECT_EQ(CursorInfo(HANDO).HotY, 4);
  EXPECT_EQ(CursorInfo(HANDC).HotX, 15);
  EXPECT_EQ(CursorInfo(ROTURN).HotX, 14);
  EXPECT_EQ(CursorInfo(RONESW).HotY, 16);
  EXPECT_EQ(CursorInfo(CREW).HotX, 11);
  struct Case {
    int code;
    TCursorName c;
  } cases[] = {{0, CRALL},    {1, CRNWSE},   {4, CRNWSE},   {2, CRNESW},   {3, CRNESW},
               {5, CRNS},     {6, CRNS},     {7, CREW},     {8, CREW},     {9, ROTURN},
               {12, ARROWB},  {101, BTNWSE}, {104, BTNWSE}, {102, BTNESW}, {103, BTNESW},
               {105, BTNS},   {106, BTNS},   {107, BTEW},   {108, BTEW},   {201, RONWSE},
               {204, RONWSE}, {202, RONESW}, {203, RONESW}, {10, ARROWW},  {-2, ARROWW},
               {300, ARROWW}, {100, ARROWW}};
  for (const Case& k : cases) EXPECT_EQ(CursorForCode(k.code), k.c) << k.code;
  // A fresh state shows ARROWW and starts hidden until SetVisible(true).
  TCursorState st;
  EXPECT_EQ(st.Current(), ARROWW);
  EXPECT_FALSE(st.Visible());
  st.MoveTo(50, 60);
  EXPECT_EQ(st.PictureX(), 50);
  EXPECT_EQ(st.PictureY(), 60);
  st.SetVisible(true);
  EXPECT_TRUE(st.Visible());
}

}  // namespace
}  // namespace turnel::test
