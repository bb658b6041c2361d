// Pictures through Qt's codecs: a file cut short is a failed read, and the size in the
// header is checked against the image limits before anything is decoded.
#include "image/bitmap_ex.h"
#include "image/image_limits.h"
#include "image/picture_data.h"

#include "image_test_util.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace turnel {
namespace {

using test::DataPath;

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

// A 40 x 24 picture of noise (so JPEG keeps much data) in format, from Qt's writer.
QByteArray Encoded(const char* format, bool progressive = false) {
  QImage img(40, 24, QImage::Format_ARGB32);
  std::uint32_t s = 7;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      s = s * 1103515245u + 12345u;
      img.setPixel(x, y, 0xFF000000u | (s >> 8));
    }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter w(&buffer, format);
  w.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(w.write(img)) << format;
  return bytes;
}

// Our own writer's files, Qt's and ImageMagick's (run-length and old-header BMP,
// progressive JPEG): the whole file is complete, and no prefix of it is.
TEST(PictureData, EveryPrefixOfAPictureIsCutShort) {
  // slack: bytes at the end that may go missing with the picture still whole (the
  // end-of-bitmap marker of run-length data once every row has ended).
  const struct {
    const char* what;
    QByteArray bytes;
    int slack;
  } files[] = {
      {"bmp", Encoded("bmp"), 0},
      {"jpeg", Encoded("jpg"), 0},
      {"progressive jpeg", Encoded("jpg", true), 0},
      {"png", Encoded("png"), 0},
      {"ImageMagick run-length bmp", FileBytes(DataPath("im_rle8.bmp")), 2},
      {"ImageMagick OS/2 bmp", FileBytes(DataPath("im_os2.bmp")), 0},
      {"ImageMagick progressive jpeg", FileBytes(DataPath("im_progressive.jpg")), 0},
      {"Pillow png", FileBytes(DataPath("pattern.png")), 0},
  };
  for (const auto& f : files) {
    ASSERT_GT(f.bytes.size(), 100) << f.what;
    EXPECT_EQ(PictureDataProblem(f.bytes), QString()) << f.what;
    // Trailing bytes after the end do no harm.
    EXPECT_EQ(PictureDataProblem(f.bytes + QByteArray(7, '\0')), QString()) << f.what;
    // From 8 bytes on the signatures are whole (shorter data is no picture at all).
    for (qsizetype n = 8; n < f.bytes.size() - f.slack; ++n) {
      EXPECT_NE(PictureDataProblem(f.bytes.left(n)), QString()) << f.what << " cut at " << n;
    }
  }
  // Other content is not judged here: the codec decides.
  EXPECT_EQ(PictureDataProblem(QByteArray("GIF89a")), QString());
}

TEST(PictureData, ReadingAHalfPictureFails) {
  QTemporaryDir dir;
  for (const char* ext : {"bmp", "jpg", "png"}) {
    const QByteArray whole = Encoded(ext);
    const QString path = dir.filePath(QStringLiteral("half.") + ext);
    test::WriteBytes(path,
                     std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
    TFMXBitmapEx b;
    b.Image = test::PatternImage();
    const FileResult r = b.LoadFromFileEx(path);
    EXPECT_FALSE(r) << ext << ": a half picture was read";
    EXPECT_TRUE(r.reason().contains("ends before")) << r.reason().toStdString();
    EXPECT_TRUE(test::SameImage(b.Image, test::PatternImage())) << ext;

    test::WriteBytes(path, std::vector<std::uint8_t>(whole.begin(), whole.end()));
    EXPECT_TRUE(b.LoadFromFileEx(path));
    EXPECT_EQ(b.width(), 40) << ext;
  }
}

// BMP: file header, 40-byte info header (width, height, bits a pixel, compression),
// a grey palette for 8 bits, and `data`.
std::vector<std::uint8_t> Bmp(std::int32_t w, std::int32_t h, int bits, std::uint32_t compression,
                              const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> b;
  auto le = [&](std::uint32_t v, int n) {
    for (int k = 0; k < n; ++k) b.push_back(std::uint8_t(v >> (8 * k)));
  };
  const std::uint32_t off = 14 + 40 + (bits == 8 ? 1024 : 0);
  b.push_back('B');
  b.push_back('M');
  le(off + std::uint32_t(data.size()), 4);
  le(0, 4);
  le(off, 4);
  le(40, 4);
  le(std::uint32_t(w), 4);
  le(std::uint32_t(h), 4);
  le(1, 2);
  le(std::uint32_t(bits), 2);
  le(compression, 4);
  le(std::uint32_t(data.size()), 4);
  le(2835, 4);
  le(2835, 4);
  le(bits == 8 ? 256 : 0, 4);
  le(0, 4);
  if (bits == 8)
    for (int k = 0; k < 256; ++k) le(0x010101u * std::uint32_t(k), 4);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A few bytes of run-length data may claim any size: the header's size is refused before
// Qt decodes (or allocates) a pixel, whatever way it is too large; Qt's own allocation
// limit is set to match. A picture within the limits still reads.
TEST(PictureData, HeaderSizeCheckedBeforeDecoding) {
  QTemporaryDir dir;
  const std::vector<std::uint8_t> endOfBitmap = {0, 1};
  const struct {
    std::int32_t w, h;
  } tooLarge[] = {{20000, 8}, {8, 20000}, {3, 10747909}, {8192, 8192}};
  for (const auto& c : tooLarge) {
    const QString path = dir.filePath("bomb.bmp");
    test::WriteBytes(path, Bmp(c.w, c.h, 8, 1, endOfBitmap));
    TFMXBitmapEx b;
    const FileResult r = b.LoadFromFileEx(path);
    EXPECT_FALSE(r) << c.w << " x " << c.h << " was read";
    const std::string want = "the picture is too large (" + std::to_string(c.w) + " x " +
                             std::to_string(c.h) + " pixels, at most 16384 on a side and " +
                             std::to_string(kMaxImagePixels) + " in all)";
    EXPECT_NE(r.reason().toStdString().find(want), std::string::npos) << r.reason().toStdString();
    EXPECT_TRUE(b.isEmpty());
  }
  EXPECT_EQ(QImageReader::allocationLimit(), kQtImageAllocationMiB);

  // The 117-byte picture of the report: 3 x 10,747,909 pixels, uncompressed, no data.
  std::vector<std::uint8_t> report = Bmp(3, 10747909, 24, 0, std::vector<std::uint8_t>(63, 0));
  ASSERT_EQ(report.size(), 117u);
  const QString path = dir.filePath("report.bmp");
  test::WriteBytes(path, report);
  TFMXBitmapEx b;
  EXPECT_FALSE(b.LoadFromFileEx(path));

  test::WriteBytes(path, Bmp(2, 2, 8, 0, {1, 2, 0, 0, 3, 4, 0, 0}));
  EXPECT_TRUE(b.LoadFromFileEx(path));
  EXPECT_EQ(b.width(), 2);
}

}  // namespace
}  // namespace turnel
