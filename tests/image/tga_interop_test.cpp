// TGA files we write, opened by ImageMagick and by Pillow: both must see our pixels.
// Skipped when a tool is missing (scripts/install-deps installs both).
#include "image/tga.h"

#include "image_test_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace turnel {
namespace {

// Output is discarded and only exit status 0 counts as success, so a missing tool and a failed
// conversion both give false.
bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

bool HaveConvert() { return Shell("convert -version"); }
bool HavePillow() { return Shell("/usr/bin/python3 -c 'import PIL'"); }

// R, G, B, A bytes of every pixel, top row first: what the tools dump.
std::vector<std::uint8_t> Rgba(const QImage& img, bool opaque) {
  std::vector<std::uint8_t> v;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const std::uint32_t p = test::PixelAt(img, x, y);
      // Alpha is forced to 255 for files written without alpha, since both readers then give
      // opaque pixels.
      v.insert(v.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p),
                         opaque ? std::uint8_t(255) : std::uint8_t(p >> 24)});
    }
  return v;
}

std::vector<QImage> Pictures() {
  // Width 300 exceeds 255, so the header's width needs its high byte too.
  QImage runs = test::NoiseImage(300, 4, 77);
  for (int x = 10; x < 250; ++x) runs.setPixel(x, 2, 0x80123456);  // runs over 128
  return {test::PatternImage(), runs, test::NoiseImage(1, 1, 3)};
}

TEST(TgaInterop, ImageMagickReadsOurFiles) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick convert not installed";
  QTemporaryDir dir;
  int n = 0;
  // Each picture is written with and without alpha, six files in all, numbered by n so that none
  // is overwritten.
  for (const QImage& img : Pictures())
    for (bool alpha : {true, false}) {
      const QString tga = dir.filePath(QStringLiteral("p%1.tga").arg(n));
      const QString raw = dir.filePath(QStringLiteral("p%1.rgba").arg(n++));
      ASSERT_TRUE(WriteTGAFile(tga, img, "ORVAE PROJECT Ver.3.0", alpha));
      // convert dumps 8-bit R, G, B, A bytes top row first, the layout Rgba builds; paths are
      // single-quoted for the shell.
      ASSERT_TRUE(
          Shell("convert '" + tga.toStdString() + "' -depth 8 'rgba:" + raw.toStdString() + "'"));
      EXPECT_EQ(test::ReadBytes(raw), Rgba(img, !alpha)) << img.width() << " alpha " << alpha;
    }
}

TEST(TgaInterop, PillowReadsOurFiles) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow not installed";
  QTemporaryDir dir;
  int n = 0;
  for (const QImage& img : Pictures())
    for (bool alpha : {true, false}) {
      const QString tga = dir.filePath(QStringLiteral("p%1.tga").arg(n));
      const QString raw = dir.filePath(QStringLiteral("p%1.rgba").arg(n++));
      ASSERT_TRUE(WriteTGAFile(tga, img, "ORVAE PROJECT Ver.3.0", alpha));
      // Pillow gets the paths as argv and writes the RGBA bytes of the decoded file, the same
      // layout convert dumps.
      ASSERT_TRUE(Shell(
          "/usr/bin/python3 -c \"import sys; from PIL import Image; "
          "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" '" +
          tga.toStdString() + "' '" + raw.toStdString() + "'"));
      EXPECT_EQ(test::ReadBytes(raw), Rgba(img, !alpha)) << img.width() << " alpha " << alpha;
    }
}

}  // namespace
}  // namespace turnel
