// The compiled-in pictures: sixteen 32 x 32 cursors with transparency and their hot
// spots, the icon sizes and the splash picture.
#include <gtest/gtest.h>
#include <QImage>

#include "app/cursor_pictures.h"
#include "app/resources.h"

namespace turnel {
namespace {

struct CursorCase {
  const char* name;
  int hotX, hotY;
};

const CursorCase kCursors[] = {
    {"ARROWW", 0, 0},   {"ARROWB", 0, 0},   {"ROTURN", 14, 14}, {"RONWSE", 16, 16},
    {"RONESW", 16, 16}, {"HANDO", 1, 4},    {"HANDC", 15, 1},   {"BTNWSE", 11, 11},
    {"BTNESW", 11, 11}, {"BTNS", 11, 11},   {"BTEW", 11, 11},   {"CRALL", 11, 11},
    {"CRNWSE", 11, 11}, {"CRNESW", 11, 11}, {"CRNS", 11, 11},   {"CREW", 11, 11},
};

TEST(CursorPictures, EveryPictureIs32By32WithTransparencyAndItsHotSpot) {
  InitAppResources();
  for (const CursorCase& c : kCursors) {
    SCOPED_TRACE(c.name);
    TCursorName id{};
    ASSERT_TRUE(CursorFromName(QString::fromLatin1(c.name), &id));
    const QPixmap& px = CursorPixmap(id);
    ASSERT_FALSE(px.isNull());
    EXPECT_EQ(px.size(), QSize(32, 32));
    EXPECT_TRUE(px.hasAlphaChannel());
    EXPECT_EQ(CursorHotSpot(id), QPoint(c.hotX, c.hotY));
    const QCursor cursor = CursorFor(id);
    EXPECT_EQ(cursor.hotSpot(), QPoint(c.hotX, c.hotY));

    // Clearly drawn: some pixels fully transparent, some opaque, both dark and light.
    const QImage img = px.toImage().convertToFormat(QImage::Format_ARGB32);
    int clear = 0, dark = 0, light = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const QRgb p = img.pixel(x, y);
        if (qAlpha(p) == 0) ++clear;
        if (qAlpha(p) == 255 && qGray(p) < 64) ++dark;
        if (qAlpha(p) == 255 && qGray(p) > 192) ++light;
      }
    EXPECT_GT(clear, 300);
    EXPECT_GT(dark, 15);
    EXPECT_GT(light, 15);
  }
  EXPECT_FALSE(CursorFromName(u"NOSUCH", nullptr));
}

TEST(CursorPictures, HotSpotsSitOnThePicture) {
  // The arrows point with their very first pixel; the centred cursors have their
  // centre on the drawing, not on empty space.
  for (const char* name : {"ARROWW", "ARROWB"}) {
    TCursorName id{};
    ASSERT_TRUE(CursorFromName(QString::fromLatin1(name), &id));
    EXPECT_EQ(qAlpha(CursorPixmap(id).toImage().pixel(0, 0)), 255) << name;
  }
  for (const char* name : {"CRALL", "CRNWSE", "CRNESW", "CRNS", "CREW", "BTNWSE", "BTNESW", "BTNS",
                           "BTEW", "RONWSE", "RONESW", "HANDC", "ROTURN"}) {
    TCursorName id{};
    ASSERT_TRUE(CursorFromName(QString::fromLatin1(name), &id));
    const QPoint hot = CursorHotSpot(id);
    const QImage img = CursorPixmap(id).toImage();
    // The hot pixel or one of its neighbours is drawn.
    int alpha = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (img.valid(hot.x() + dx, hot.y() + dy))
          alpha = std::max(alpha, qAlpha(img.pixel(hot.x() + dx, hot.y() + dy)));
    EXPECT_GT(alpha, 128) << name;
  }
}

TEST(AppPictures, IconAndSplash) {
  const QIcon icon = AppIcon();
  EXPECT_FALSE(icon.isNull());
  for (int s : {16, 32, 64, 100}) {
    const QPixmap px = AppIconPixmap(s);
    EXPECT_EQ(px.size(), QSize(s, s)) << s;
  }
  const QPixmap splash = SplashPicture();
  EXPECT_EQ(splash.size(), QSize(512, 256));
  // The splash covers its whole window: no transparent pixel.
  const QImage img = splash.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); y += 7)
    for (int x = 0; x < img.width(); x += 7)
      ASSERT_EQ(qAlpha(img.pixel(x, y)), 255) << x << "," << y;
}

}  // namespace
}  // namespace turnel
