// Our PNG encoder: what Qt, ImageMagick and Pillow read back must be the pixels we gave,
// for the kinds of pictures the program writes (drawn textures with many equal rows,
// noise, alpha, opaque pictures) and the sizes at the edges of the row batches.
#include "image/png_encode.h"

#include "image_test_util.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// Our Adler-32 is zlib's: lengths round the 16-byte steps and zlib's 5552-byte reduction,
// bytes that push the sums hardest (all 255), starts other than 1, unaligned data.
TEST(PngEncode, AdlerSumIsZlibs) {
  std::vector<unsigned char> noise(70000), full(70000, 0xFF);
  std::uint32_t seed = 12345;
  for (auto& b : noise) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<unsigned char>(seed >> 23);
  }
  struct Case {
    const std::vector<unsigned char>* bytes;
    std::size_t offset, length;
    std::uint32_t start;
  } cases[] = {{&noise, 0, 0, 1},     {&noise, 0, 1, 1},
               {&noise, 3, 15, 1},    {&noise, 1, 16, 1},
               {&noise, 0, 17, 7},    {&noise, 5, 5551, 1},
               {&noise, 0, 5552, 1},  {&noise, 7, 5553, 0xFFF0FFF0u},
               {&noise, 0, 69999, 1}, {&full, 0, 5552, 0xFFF0FFF0u},
               {&full, 1, 69999, 1},  {&full, 0, 33, 1}};
  for (const Case& c : cases) {
    const unsigned char* p = c.bytes->data() + c.offset;
    EXPECT_EQ(PngAdler32(c.start, p, c.length), adler32(c.start, p, uInt(c.length)))
        << c.offset << " + " << c.length << " from " << c.start;
  }
}

// Rows handed over through a buffer of a few rows, as a drawing source does, give the very
// file the whole image gives; written to disk as it is made, it is the same file again.
TEST(PngEncode, RowsFromBandsMakeTheSameFile) {
  class Bands : public PngRows {
   public:
    explicit Bands(const QImage& image)
        : PngRows(image.width(), image.height(), true, image.dotsPerMeterX(),
                  image.dotsPerMeterY()),
          image_(image),
          pixels_(std::size_t(image.width()) * 3 * 2) {}
    const std::uint32_t* row(int y) override {
      // Three rows a band, in two halves taking turns: the band before stays in the other.
      const int band = y / 3;
      if (band != band_) {
        band_ = band;
        std::fill(slot(band, 0), slot(band, 0) + 3 * width(), 0x12345678u);
        for (int k = 0; k < 3 && 3 * band + k < height(); ++k)
          std::memcpy(slot(band, k), image_.constScanLine(3 * band + k), std::size_t(width()) * 4);
      }
      return slot(band, y % 3);
    }

   private:
    std::uint32_t* slot(int band, int k) {
      return pixels_.data() + std::size_t(width()) * std::size_t(3 * (band % 2) + k);
    }
    const QImage& image_;
    std::vector<std::uint32_t> pixels_;
    int band_ = -1;
  };
  QImage drawn = DrawnImage(300, 101);
  drawn.setDotsPerMeterX(3780);
  drawn.setDotsPerMeterY(3780);
  const QImage noise = test::NoiseImage(64, 20, 6).convertToFormat(QImage::Format_ARGB32);
  QTemporaryDir dir;
  for (const QImage& image : {drawn, noise}) {
    const QByteArray whole = EncodePng(image);
    Bands bands(image);
    EXPECT_EQ(EncodePng(bands), whole) << image.width();
    Bands again(image);
    const QString path = dir.filePath(QStringLiteral("b%1.png").arg(image.width()));
    ASSERT_TRUE(SavePngFile(path, again).ok());
    EXPECT_EQ(test::ReadBytes(path), std::vector<std::uint8_t>(whole.begin(), whole.end()));
  }
  Bands nowhere(noise);
  const FileResult r = SavePngFile(dir.filePath(QStringLiteral("missing/b.png")), nowhere);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.reason().contains(QStringLiteral("missing/b.png"))) << r.reason().toStdString();
}

}  // namespace
}  // namespace turnel
