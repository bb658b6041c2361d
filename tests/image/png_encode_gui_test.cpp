// Our PNG encoder: what Qt, ImageMagick and Pillow read back must be the pixels we gave,
// for the kinds of pictures the program writes (drawn textures with many equal rows,
// noise, alpha, opaque pictures) and the sizes at the edges of the row batches.
#include "image/png_encode.h"

#include "image_test_util.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace turnel {
namespace {

bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// A drawn picture like the grid texture: bands, one-pixel lines, a few short marks.
QImage DrawnImage(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = (x / 64) % 2 ? 0xFFDDDDDDu : 0xFFFFFFFFu;
      if (x % 16 == 0 || x % 16 == 15) p = 0xFF0000FFu;
      if (y % 16 == 0) p = 0xFFFF0000u;
      if (y % 32 > 4 && y % 32 < 10 && x % 32 > 3 && x % 32 < 7) p = 0xFF000000u;
      row[x] = p;
    }
  }
  return img;
}

struct Case {
  const char* name;
  QImage image;
};

std::vector<Case> Cases() {
  QImage halfClear = test::NoiseImage(33, 17, 5);
  for (int y = 0; y < 17; ++y) halfClear.setPixel(y, y, 0x00000000u);
  return {
      {"pattern", test::PatternImage()},
      {"opaque pattern", test::PatternImage(true)},
      {"one pixel", test::NoiseImage(1, 1, 3)},
      {"noise", test::NoiseImage(97, 41, 11)},
      {"clear pixels", halfClear},
      {"drawn", DrawnImage(256, 200)},
      // Rows of 16 kB + 1: a batch holds 15 of them, the last batch is short.
      {"drawn, wide", DrawnImage(4096, 37)},
      {"rgb32", test::NoiseImage(19, 23, 9).convertToFormat(QImage::Format_RGB32)},
      {"premultiplied",
       test::NoiseImage(21, 8, 4).convertToFormat(QImage::Format_ARGB32_Premultiplied)},
  };
}

// The pixels every reader must see: unpremultiplied ARGB32, alpha 255 without an alpha channel.
QImage Expected(const QImage& img) {
  return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
      .convertToFormat(QImage::Format_ARGB32);
}

TEST(PngEncode, QtReadsBackTheSamePixels) {
  for (const Case& c : Cases()) {
    const QByteArray png = EncodePng(c.image);
    QImage back;
    ASSERT_TRUE(back.loadFromData(png, "PNG")) << c.name;
    EXPECT_EQ(back.hasAlphaChannel(), c.image.hasAlphaChannel()) << c.name;
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), Expected(c.image)) << c.name;
  }
  EXPECT_TRUE(EncodePng(QImage()).isEmpty());
}

TEST(PngEncode, KeepsTheResolution) {
  QImage img = test::NoiseImage(5, 5, 2);
  img.setDotsPerMeterX(3780);
  img.setDotsPerMeterY(2000);
  QImage back;
  ASSERT_TRUE(back.loadFromData(EncodePng(img), "PNG"));
  EXPECT_EQ(back.dotsPerMeterX(), 3780);
  EXPECT_EQ(back.dotsPerMeterY(), 2000);
}

// A drawn picture compresses as well as the platform's writer makes it (within a few
// times), so that the speed is not bought with files far bigger.
TEST(PngEncode, DrawnPicturesStaySmall) {
  const QImage img = DrawnImage(1024, 1024);
  const QByteArray ours = EncodePng(img);
  QByteArray theirs;
  {
    QBuffer buf(&theirs);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "PNG"));
  }
  EXPECT_LT(ours.size(), 3 * theirs.size() + 1024) << ours.size() << " vs " << theirs.size();
  EXPECT_LT(ours.size(), 1024 * 1024 / 20);
}

// R, G, B, A of every pixel, top row first, as the tools dump them.
std::vector<std::uint8_t> Rgba(const QImage& img) {
  const QImage e = Expected(img);
  std::vector<std::uint8_t> v;
  for (int y = 0; y < e.height(); ++y)
    for (int x = 0; x < e.width(); ++x) {
      const std::uint32_t p = test::PixelAt(e, x, y);
      v.insert(v.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p),
                         std::uint8_t(p >> 24)});
    }
  return v;
}

TEST(PngEncode, ImageMagickAndPillowReadOurFiles) {
  const bool convert = Shell("convert -version");
  const bool pillow = Shell("/usr/bin/python3 -c 'import PIL'");
  if (!convert && !pillow) GTEST_SKIP() << "neither ImageMagick nor Pillow installed";
  QTemporaryDir dir;
  int n = 0;
  for (const Case& c : Cases()) {
    const QString png = dir.filePath(QStringLiteral("p%1.png").arg(n++));
    {
      QFile f(png);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(EncodePng(c.image));
    }
    const std::string p = png.toStdString();
    if (convert) {
      ASSERT_TRUE(Shell("convert '" + p + "' -depth 8 'rgba:" + p + ".im'")) << c.name;
      EXPECT_EQ(test::ReadBytes(png + ".im"), Rgba(c.image)) << c.name << ", ImageMagick";
    }
    if (pillow) {
      ASSERT_TRUE(Shell(
          "/usr/bin/python3 -c \"import sys; from PIL import Image; "
          "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" '" +
          p + "' '" + p + ".pil'"))
          << c.name;
      EXPECT_EQ(test::ReadBytes(png + ".pil"), Rgba(c.image)) << c.name << ", Pillow";
    }
  }
}

}  // namespace
}  // namespace turnel
