// The edit view's picture: sheet, grid or frame square, axes, profile and markers,
// section outline, the two frame painters and the background picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "editor/edit_draw.h"
#include "editor_fixture.h"

namespace turnel::test {
namespace {

class Draw : public PageTest {
 protected:
  void Paint(const char* name = nullptr) {
    page.MainDisp(*cs, 1000, 700);
    if (name && qEnvironmentVariableIsSet("TURNEL_SAVE_PICTURES"))
      page.Image.save(QString("/tmp/%1.png").arg(name));
  }
  QRgb At(double x, double y) const { return page.Image.pixel(int(x), int(y)); }
  QPointF Pt(int i, int j) const { return page.ToScreen(page.Project(cs->CP[i][j])); }
  // Number of pixels of exactly this colour (alpha ignored) in a square around p.
  int CountNear(const QPointF& p, int half, QRgb colour) const {
    int n = 0;
    for (int y = int(p.y()) - half; y <= int(p.y()) + half; ++y)
      for (int x = int(p.x()) - half; x <= int(p.x()) + half; ++x)
        if ((page.Image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
  }
};

TEST_F(Draw, PlainViewOfTheStartSphere) {
  Paint("g_plain");
  EXPECT_EQ(page.Image.format(), QImage::Format_ARGB32);
  EXPECT_EQ(page.Image.size(), QSize(1000, 700));
  EXPECT_EQ(At(2, 2), 0xFFFFFFFFu);
  EXPECT_TRUE(page.isImageChanged);
  // The frame square at u = 1 (x = 756) is drawn faintly grey.
  const QRgb edge = At(756, 200);
  EXPECT_NE(edge, 0xFFFFFFFFu);
  EXPECT_EQ(qRed(edge), qGreen(edge));
  // Level 16 is grey-outlined (odd? no: 16 is a multiple of 8: red), level 12 blue.
  EXPECT_GT(CountNear(Pt(8, 16), 4, 0xFFFF0000u), 4);
  EXPECT_GT(CountNear(Pt(8, 12), 4, 0xFF0000FFu), 4);
  EXPECT_GT(CountNear(Pt(8, 24), 4, 0xFFFF00FFu), 4);  // the top cap row
}

TEST_F(Draw, GridReplacesTheFrameSquare) {
  page.Options.Grid = 8;
  page.Setup(*cs);
  Paint("g_grid8");
  // 33 lines each way, 1/16 apart: 16 pixels at zoom 256. Count the vertical lines that
  // cross an empty row near the top of the unit square.
  const int y = 350 - 250;
  int lines = 0;
  bool inLine = false;
  for (int x = 0; x < 1000; ++x) {
    const bool grey = At(x, y) != 0xFFFFFFFFu;
    if (grey && !inLine) ++lines;
    inLine = grey;
  }
  EXPECT_EQ(lines, 33);  // the middle line lies under the vertical axis
}

TEST_F(Draw, MarkersShowLockAndSelection) {
  cs->SP[8][8] = true;   // selected level 8: filled red
  cs->RP[8][12] = true;  // locked: cyan
  cs->SP[8][14] = true;
  cs->RP[8][14] = true;  // locked and selected: yellow
  cs->GP[8][20] = 3;     // grouped: a ring in the group colour
  CSCountSelected(*cs);
  Paint("g_markers");
  EXPECT_EQ(At(Pt(8, 8).x(), Pt(8, 8).y()) | 0xFF000000u, 0xFFFF0000u);
  EXPECT_EQ(At(Pt(8, 12).x(), Pt(8, 12).y()) | 0xFF000000u, 0xFF00FFFFu);
  EXPECT_EQ(At(Pt(8, 14).x(), Pt(8, 14).y()) | 0xFF000000u, 0xFFFFFF00u);
  // An unselected marker is hollow: white between its outline and the profile line.
  EXPECT_EQ(At(Pt(8, 16).x() - 2, Pt(8, 16).y() - 2), 0xFFFFFFFFu);
  EXPECT_GT(CountNear(Pt(8, 20), 5, GroupColor(3)), 4);
}

TEST_F(Draw, SimplifiedDisplayDropsTheOutlineWhileDragging) {
  // The mirrored column sits at u = -0.75 on the far side of the axis.
  const QPointF mirror = page.ToScreen({-0.75, 0.25});
  Paint();
  const QRgb full = At(mirror.x(), mirror.y());
  EXPECT_NE(full, 0xFFFFFFFFu);
  page.Options.SimplifiedDisplay = true;
  page.DispSet();
  page.MainDispMove(*cs);
  EXPECT_EQ(At(mirror.x(), mirror.y()), 0xFFFFFFFFu);
  Paint();
  EXPECT_EQ(At(mirror.x(), mirror.y()), full);
}

TEST_F(Draw, AxisColoursFollowTheColumnDirection) {
  Paint("g_axes");
  // Column 8 points along +y: +y colour to the right, -y to the left, +z up, -z down.
  auto colourAt = [&](double u, double v) {
    const QPointF p = page.ToScreen({u, v});
    return At(p.x(), p.y()) & 0xFFFFFFu;
  };
  auto blend = [](TColor c) {  // the axis colour at 200/255 over white
    auto ch = [&](int v) { return int(std::lround(v * 200.0 / 255 + 255 * 55.0 / 255)); };
    return QColor(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c))).rgb() & 0xFFFFFFu;
  };
  auto close = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
  };
  EXPECT_TRUE(close(colourAt(1.5, 0), blend(AxisColors[2]))) << std::hex << colourAt(1.5, 0);
  EXPECT_TRUE(close(colourAt(-1.5, 0), blend(AxisColors[3]))) << std::hex << colourAt(-1.5, 0);
  EXPECT_TRUE(close(colourAt(0, -1.2), blend(AxisColors[4]))) << std::hex << colourAt(0, -1.2);
  EXPECT_TRUE(close(colourAt(0, 1.2), blend(AxisColors[5]))) << std::hex << colourAt(0, 1.2);
  // A column along +x draws the x colours.
  page.CrSide = 0;
  page.Setup(*cs);
  Paint();
  EXPECT_TRUE(close(colourAt(1.5, 0), blend(AxisColors[0])));
  // A diagonal column draws grey.
  page.CrSide = 4;
  page.Setup(*cs);
  Paint();
  EXPECT_TRUE(close(colourAt(0.8, 0), blend(0xFFC0C0C0u))) << std::hex << colourAt(0.8, 0);
}

TEST_F(Draw, NormalAndWarpFrames) {
  // The bottom cap and the start of the wall: a frame with width and height.
  SelectLevels({4, 6, 8, 10, 12});
  Paint("g_frame_normal");
  const QPointF c = page.ToScreen(cs->R1.r01);
  EXPECT_EQ(At(c.x(), c.y()), 0xFFFFFFFFu);         // white handle centre
  EXPECT_EQ(At(c.x() + 3, c.y()) & 0xFFFFFFu, 0u);  // black outline at half-size 3
  const QPointF rp = page.ToScreen(cs->R1.rp);
  EXPECT_EQ(At(rp.x() - 3, rp.y()) & 0xFFFFFFu, 0u);  // the pivot square
  page.RgModeSet(1);
  page.RgSet(*cs, true);
  Paint("g_frame_warp");
  const QPointF h = page.ToScreen(cs->R1.b2);
  // Beside the handle line: the disc's fill, 0x40 grey at 128/255 over white.
  const QRgb disc = At(h.x() + 3, h.y());
  EXPECT_NEAR(qRed(disc), 0x40 * 128 / 255 + 255 * 127 / 255, 3);
  // Fewer than two points: no frame at all.
  SelectLevels({10});
  Paint();
  EXPECT_EQ(At(h.x(), h.y()), 0xFFFFFFFFu);
}

TEST_F(Draw, SectionOutlinesOfEveryType) {
  for (TScType t : {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_PLANE, SCTYPE_CYLINDER}) {
    Make(t, 33, 33);
    const std::string name = std::string("g_type_") + ScTypeName(t);
    Paint(name.c_str());
    const TDbl2D q = page.Project(cs->CP[24][20]);
    const QPointF mirror = page.ToScreen({-q[0], q[1]});
    const bool outlined = At(mirror.x(), mirror.y()) != 0xFFFFFFFFu;
    if (t == SCTYPE_PLANE)
      EXPECT_FALSE(outlined);
    else
      EXPECT_TRUE(outlined) << name;
  }
  // Tiny grids paint without trouble.
  for (int n : {2, 3, 5}) {
    Make(SCTYPE_SPHERE, n, n);
    Paint();
    Make(SCTYPE_TORUS, n, n);
    Paint();
  }
}

TEST_F(Draw, BackgroundFillsTheUnitSquare) {
  QTemporaryDir dir;
  QImage img(64, 64, QImage::Format_ARGB32);
  img.fill(0xFF000000u);
  const QString fn = dir.filePath("bk.png");
  ASSERT_TRUE(img.save(fn));
  ASSERT_TRUE(page.ViewLoadBkImg(fn));
  Paint("g_background");
  const QRgb inside = At(300, 200);
  EXPECT_EQ(qRed(inside), 153);          // black lightened
  EXPECT_EQ(At(100, 200), 0xFFFFFFFFu);  // left of u = -1
  page.BackgroundToggle();
  Paint();
  EXPECT_EQ(At(300, 200), 0xFFFFFFFFu);
}

TEST(LevelColours, ByLevelAndPrims) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  EXPECT_EQ(LevelColor(*cs, 24, 33, true), 0xFFFF00FFu);  // TopCapRow
  EXPECT_EQ(LevelColor(*cs, 16, 33, true), 0xFFFF0000u);
  EXPECT_EQ(LevelColor(*cs, 12, 33, true), 0xFF0000FFu);
  EXPECT_EQ(LevelColor(*cs, 6, 33, true), 0xFF000000u);
  EXPECT_EQ(LevelColor(*cs, 7, 33, true), 0xFF808080u);
  // A tall grid of several prims: the prim boundaries are green.
  CSNew(*cs, SCTYPE_CYLINDER, 9, 257, {});  // PrimSpan = 1024 / 8 = 128
  EXPECT_EQ(LevelColor(*cs, 128, 257, true), 0xFF00FF00u);
  EXPECT_EQ(LevelColor(*cs, 64, 257, true), 0xFFFF0000u);
  // Prims divided by rows: the levels do not cross their boundaries.
  EXPECT_EQ(LevelColor(*cs, 128, 257, false), 0xFFFF0000u);
}

}  // namespace
}  // namespace turnel::test
