/*
 * Tests for TFMXBitmapEx, the bitmap wrapper that picks a codec from the file name, and for
 * LoadBackgroundPicture. Each test drives one entry point (ImageKindOf, LoadFromFileEx,
 * SaveToFileEx, ResizeInto, ResizeInPlace) with patterns from image_test_util.h. Round trips go
 * through a QTemporaryDir, and results are compared pixel by pixel with SameImage. Failure cases
 * check three things: the returned FileResult is false, its reason is not empty, and the bitmap or
 * file it touched is left as before.
 */
#include "image/bitmap_ex.h"
#include "image/tga.h"

#include "image_test_util.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace turnel {
namespace {

using test::DataPath;
using test::PatternImage;
using test::PixelAt;
using test::SameImage;

TEST(BitmapEx, KindByLowerCasedExtension) {
  struct Case {
    const char* name;
    ImageKind kind;
  } cases[] = {
      {"a.png", ImageKind::Platform},
      {"a.PNG", ImageKind::Platform},
      {"a.jpg", ImageKind::Platform},
      {"b.JPeG", ImageKind::Platform},
      {"c.bmp", ImageKind::Platform},
      {"d.psd", ImageKind::Psd},
      {"/x/y/e.Psd", ImageKind::Psd},
      {"f.tga", ImageKind::Tga},
      {"F.TGA", ImageKind::Tga},
      {"g.tar.tga", ImageKind::Tga},
      {"h.gif", ImageKind::Other},
      {"noext", ImageKind::Other},
      {"dir.tga/file", ImageKind::Other},
      {"i.tga.bak", ImageKind::Other},
      {"", ImageKind::Other},
  };
  // Only the final path component's last suffix counts, without regard to case. So "g.tar.tga" is
  // a TGA file, while "dir.tga/file" and "i.tga.bak" are not.
  for (const Case& c : cases) EXPECT_EQ(ImageKindOf(QString::fromUtf8(c.name)), c.kind) << c.name;
}

TEST(BitmapEx, NewBitmapDefaults) {
  // A default bitmap has no picture, but already carries the default author text and has alpha
  // switched on.
  const TFMXBitmapEx empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.Author, "ORVAE PROJECT");
  EXPECT_TRUE(empty.hasAlpha);
  const TFMXBitmapEx sized(3, 2);
  EXPECT_EQ(sized.width(), 3);
  EXPECT_EQ(sized.height(), 2);
  EXPECT_EQ(sized.Image.format(), QImage::Format_ARGB32);
  // A bitmap built with a size is Format_ARGB32 and filled with zero, so even its last pixel (2,
  // 1) reads 0.
  EXPECT_EQ(PixelAt(sized.Image, 2, 1), 0u);
}

TEST(BitmapEx, TgaCarriesAuthorAndAlpha) {
  QTemporaryDir dir;
  TFMXBitmapEx out;
  out.Image = PatternImage();
  out.Author = "ORVAE PROJECT Ver.3.0";
  const QString upper = dir.filePath("MAP.TGA");
  ASSERT_TRUE(out.SaveToFileEx(upper));
  // By the TGA header layout, byte 16 is the bits per pixel: with hasAlpha left on, the writer
  // stores 32.
  EXPECT_EQ(test::ReadBytes(upper)[16], 32);

  TFMXBitmapEx in;
  EXPECT_TRUE(in.LoadFromFileEx(upper));
  EXPECT_EQ(in.Author, "ORVAE PROJECT Ver.3.0");
  EXPECT_TRUE(SameImage(in.Image, PatternImage()));

  // Without alpha: a 24-bit run-length file, read back opaque.
  out.hasAlpha = false;
  const QString flat = dir.filePath("flat.tga");
  ASSERT_TRUE(out.SaveToFileEx(flat));
  const auto bytes = test::ReadBytes(flat);
  // Byte 2 is the TGA image type field and byte 16 the depth; turning hasAlpha off changes both.
  EXPECT_EQ(bytes[2], 10);
  EXPECT_EQ(bytes[16], 24);
  EXPECT_TRUE(in.LoadFromFileEx(flat));
  EXPECT_TRUE(SameImage(in.Image, PatternImage(true)));

  // A file of another writer has no author text.
  EXPECT_TRUE(in.LoadFromFileEx(DataPath("im_32_rle_topdown.tga")));
  EXPECT_EQ(in.Author, "");
}

TEST(BitmapEx, PlatformCodecs) {
  QTemporaryDir dir;
  TFMXBitmapEx out;
  out.Image = PatternImage();
  const QString png = dir.filePath("p.png");
  ASSERT_TRUE(out.SaveToFileEx(png));
  TFMXBitmapEx in;
  // The stale author shows that loading a platform-codec file replaces Author with the default
  // rather than keeping it.
  in.Author = "from an earlier TGA";
  EXPECT_TRUE(in.LoadFromFileEx(png));
  EXPECT_TRUE(SameImage(in.Image, PatternImage()));  // alpha kept
  EXPECT_EQ(in.Author, "ORVAE PROJECT");

  out.Image = PatternImage(true);
  // JPEG is lossy even at quality 100, so only the size and the ARGB32 conversion are checked for
  // every format.
  for (const char* name : {"p.bmp", "p.jpg", "p.jpeg"}) {
    const QString path = dir.filePath(name);
    ASSERT_TRUE(out.SaveToFileEx(path, 100));
    TFMXBitmapEx b;
    EXPECT_TRUE(b.LoadFromFileEx(path));
    ASSERT_EQ(b.Image.size(), QSize(13, 7)) << name;
    EXPECT_EQ(b.Image.format(), QImage::Format_ARGB32);
    // Only BMP stores pixels losslessly here, so only the BMP round trip is compared exactly.
    if (QString(name).endsWith("bmp")) {
      EXPECT_TRUE(SameImage(b.Image, PatternImage(true)));
    }
  }

  // Pillow's PNG of the same pattern.
  TFMXBitmapEx pil;
  EXPECT_TRUE(pil.LoadFromFileEx(DataPath("pattern.png")));
  EXPECT_TRUE(SameImage(pil.Image, PatternImage()));
}

TEST(BitmapEx, PsdThroughTheBitmap) {
  TFMXBitmapEx b;
  b.Author = "x";
  EXPECT_TRUE(b.LoadFromFileEx(DataPath("im_rgba_rle.psd")));
  EXPECT_TRUE(SameImage(b.Image, PatternImage()));
  // Loading a PSD also resets Author to the default, replacing "x".
  EXPECT_EQ(b.Author, "ORVAE PROJECT");

  // Saving under .psd (or any unknown extension) writes nothing.
  QTemporaryDir dir;
  // SaveToFileEx reports success for kinds it has no writer for, so the checks below prove that no
  // file was created.
  ASSERT_TRUE(b.SaveToFileEx(dir.filePath("out.psd")));
  ASSERT_TRUE(b.SaveToFileEx(dir.filePath("out.gif")));
  EXPECT_FALSE(QFile::exists(dir.filePath("out.psd")));
  EXPECT_FALSE(QFile::exists(dir.filePath("out.gif")));
}

TEST(BitmapEx, LoadFailuresSayWhyAndKeepTheBitmap) {
  QTemporaryDir dir;
  const QString junk = dir.filePath("junk.bin");
  // A hundred bytes of one repeated value, copied below under .png and .psd names, so that both
  // the platform path and the PSD path see undecodable data.
  test::WriteBytes(junk, std::vector<std::uint8_t>(100, 0x5A));
  const QString truncatedTga = dir.filePath("cut.tga");
  // Cutting a valid TGA to 100 bytes leaves a readable header but too few pixel bytes.
  auto tga = test::ReadBytes(DataPath("pil_24_raw_bottomup.tga"));
  tga.resize(100);
  test::WriteBytes(truncatedTga, tga);
  const QString badPng = dir.filePath("bad.png"), badPsd = dir.filePath("bad.psd");
  QFile::copy(junk, badPng);
  QFile::copy(junk, badPsd);

  // Each failure, whether a missing file or bad or truncated data, must leave both the picture and
  // the author exactly as they were before the call.
  for (const QString& path : {dir.filePath("missing.png"), dir.filePath("missing.tga"),
                              dir.filePath("missing.psd"), badPng, badPsd, truncatedTga}) {
    TFMXBitmapEx b;
    b.Image = PatternImage();
    b.Author = "kept";
    const FileResult r = b.LoadFromFileEx(path);
    EXPECT_FALSE(r) << path.toStdString();
    EXPECT_FALSE(r.reason().isEmpty()) << path.toStdString();
    EXPECT_TRUE(SameImage(b.Image, PatternImage()));
    EXPECT_EQ(b.Author, "kept");
  }
  {
    TFMXBitmapEx b;
    const FileResult r = b.LoadFromFileEx(badPsd);
    // The PSD failure reason names the file it failed on.
    EXPECT_TRUE(r.reason().contains("bad.psd")) << r.reason().toStdString();
  }

  // Unknown extensions and TGA kinds the codec does not handle load nothing.
  TFMXBitmapEx b;
  b.Image = PatternImage();
  // An unknown extension returns success but loads nothing, so the old picture stays.
  EXPECT_TRUE(b.LoadFromFileEx(dir.filePath("whatever.gif")));
  EXPECT_TRUE(SameImage(b.Image, PatternImage()));
  const QString grey = dir.filePath("grey.tga");
  // A hand-built TGA of a kind the codec skips: the load succeeds, yet the fresh bitmap stays
  // empty.
  test::WriteBytes(grey, {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 99});
  TFMXBitmapEx fresh;
  EXPECT_TRUE(fresh.LoadFromFileEx(grey));
  EXPECT_TRUE(fresh.isEmpty());
}

TEST(BitmapEx, FailedSaveKeepsTheOldFile) {
  QTemporaryDir dir;
  for (const char* name : {"keep.png", "keep.tga"}) {
    const QString path = dir.filePath(name);
    TFMXBitmapEx good;
    good.Image = PatternImage();
    ASSERT_TRUE(good.SaveToFileEx(path));
    const auto before = test::ReadBytes(path);
    TFMXBitmapEx empty;
    // An empty bitmap refuses to save, and the file written a moment before keeps its exact bytes.
    EXPECT_FALSE(empty.SaveToFileEx(path)) << name;
    EXPECT_EQ(test::ReadBytes(path), before) << name;
    // A path inside a directory that does not exist fails for both the PNG and the TGA writer.
    EXPECT_FALSE(good.SaveToFileEx(dir.filePath(QStringLiteral("nodir/") + name)));
  }
}

TEST(BitmapEx, LoadWithRotation) {
  QTemporaryDir dir;
  TFMXBitmapEx b;
  b.Image = test::NoiseImage(4, 2, 11);
  ASSERT_TRUE(b.SaveToFileEx(dir.filePath("r.tga")));
  ASSERT_TRUE(b.SaveToFileEx(dir.filePath("r.png")));
  for (const char* name : {"r.tga", "r.png"}) {
    TFMXBitmapEx r;
    // A rotation of 90 swaps the sides: the 4 x 2 source comes back 2 x 4, still in ARGB32,
    // whichever codec read it.
    EXPECT_TRUE(r.LoadFromFileEx(dir.filePath(name), 90));
    EXPECT_EQ(r.Image.size(), QSize(2, 4)) << name;
    EXPECT_EQ(r.Image.format(), QImage::Format_ARGB32);
    // Clockwise: the old bottom-left corner is the new top-left one.
    EXPECT_EQ(PixelAt(r.Image, 0, 0), PixelAt(b.Image, 0, 1)) << name;
  }
}

TEST(BitmapEx, ResizeIntoSizeRules) {
  TFMXBitmapEx src;
  src.Image = test::NoiseImage(200, 50, 1);
  struct Case {
    int w, h, ew, eh;
  } cases[] = {{-1, 100, 400, 100}, {0, 0, 200, 50},  {-30, 0, 30, 50}, {100, -1, 100, 25},
               {-1, 0, 1, 50},      {0, -1, 200, 50}, {7, -9, 7, 9},    {1, -1, 1, 1},
               {-1, 1, 4, 1},       {-5, -5, 0, 0}};
  // Worked rules from a 200 x 50 source: -1 against a positive side follows the aspect ratio (100
  // high gives 200 * 100 / 50 = 400 wide; 100 wide gives 25 high), and 0 keeps the source side.
  // The table also fixes the mixed negative cases.
  for (const Case& c : cases) {
    TFMXBitmapEx dst;
    dst.Author = "dst";
    dst.hasAlpha = false;
    EXPECT_TRUE(src.ResizeInto(dst, c.w, c.h, kFilterTriangle));
    EXPECT_EQ(dst.width(), c.ew) << c.w << "," << c.h;
    EXPECT_EQ(dst.height(), c.eh) << c.w << "," << c.h;
    // ResizeInto replaces only the target's picture; its Author and hasAlpha stay as they were.
    EXPECT_EQ(dst.Author, "dst");
    EXPECT_FALSE(dst.hasAlpha);
  }
  TFMXBitmapEx same;
  EXPECT_TRUE(src.ResizeInto(same, 0, 0, kFilterLanczos3));
  EXPECT_TRUE(SameImage(same.Image, src.Image));
  TFMXBitmapEx dst;
  // Oversized targets are refused with a reason that gives the requested size, before any pixel is
  // resampled.
  const FileResult tooLarge = src.ResizeInto(dst, 40000, 1, kFilterLanczos3);
  EXPECT_FALSE(tooLarge);
  EXPECT_EQ(tooLarge.reason(), "Cannot resize an image to 40000 x 1 pixels: too large");
  // A -1 width follows the aspect: 20000 high makes 80000 wide. That is refused too, and the
  // source keeps its 200 x 50 picture.
  EXPECT_FALSE(src.ResizeInPlace(-1, 20000, kFilterLanczos3));  // 80000 x 20000
  EXPECT_EQ(src.Image.size(), QSize(200, 50));
  // An unknown filter number throws ImageError rather than returning a failed result, and the
  // target stays empty.
  EXPECT_THROW((void)src.ResizeInto(dst, 10, 10, 9), ImageError);
  EXPECT_TRUE(dst.isEmpty());
  // Into itself.
  TFMXBitmapEx self;
  self.Image = test::NoiseImage(10, 10, 2);
  // The source and the target may be the same bitmap.
  EXPECT_TRUE(self.ResizeInto(self, 20, 5, kFilterLanczos3));
  EXPECT_EQ(self.Image.size(), QSize(20, 5));
}

TEST(BitmapEx, ResizeInPlace) {
  TFMXBitmapEx empty;
  // Resizing an empty bitmap succeeds and still leaves it empty.
  EXPECT_TRUE(empty.ResizeInPlace(511, 511, kFilterLanczos3));
  EXPECT_TRUE(empty.isEmpty());

  TFMXBitmapEx b;
  b.Image = test::NoiseImage(30, 20, 3);
  b.Author = "a";
  const QImage before = b.Image.copy();
  // Asking for the current size leaves every pixel exactly as it was.
  EXPECT_TRUE(b.ResizeInPlace(30, 20, kFilterLanczos3));
  EXPECT_TRUE(SameImage(b.Image, before));
  EXPECT_TRUE(b.ResizeInPlace(-1, -1, kFilterLanczos3));  // nothing to do: keeps the picture
  EXPECT_TRUE(SameImage(b.Image, before));
  EXPECT_TRUE(b.ResizeInPlace(60, 10, kFilterLanczos3));
  EXPECT_EQ(b.Image.size(), QSize(60, 10));
  EXPECT_EQ(b.Author, "a");

  // One pixel high, 300 wide: resampled in the one direction it can be.
  TFMXBitmapEx line;
  line.Image = test::NoiseImage(300, 1, 4);
  EXPECT_TRUE(line.ResizeInPlace(150, 1, kFilterLanczos3));
  EXPECT_EQ(line.Image.size(), QSize(150, 1));

  // A single pixel fills the whole new picture with its colour.
  TFMXBitmapEx dot;
  dot.Image = QImage(1, 1, QImage::Format_ARGB32);
  dot.Image.setPixel(0, 0, 0x80C04020);
  // A 1 x 1 source resamples to its own colour everywhere; the sampled grid checks that alpha 0x80
  // survives too.
  EXPECT_TRUE(dot.ResizeInPlace(511, 511, kFilterLanczos3));
  ASSERT_EQ(dot.Image.size(), QSize(511, 511));
  for (int y = 0; y < 511; y += 17)
    for (int x = 0; x < 511; x += 13) ASSERT_EQ(PixelAt(dot.Image, x, y), 0x80C04020u);
}

TEST(BitmapEx, BackgroundPicture) {
  QTemporaryDir dir;
  TFMXBitmapEx pic;
  pic.Image = QImage(100, 50, QImage::Format_ARGB32);
  pic.Image.fill(0xFF000000u);
  const QString black = dir.filePath("black.png");
  ASSERT_TRUE(pic.SaveToFileEx(black));
  pic.Image.fill(0xFFFFFFFFu);
  const QString white = dir.filePath("white.tga");
  ASSERT_TRUE(pic.SaveToFileEx(white));
  pic.Image.fill(0x40646464u);  // grey 100 -> Round(40 + 153) = 193, alpha kept
  const QString grey = dir.filePath("grey.png");
  ASSERT_TRUE(pic.SaveToFileEx(grey));

  struct Case {
    QString path;
    std::uint32_t pixel;
  };
  // Whatever the source size (100 x 50 here), the background comes out 511 x 511. Each level L
  // becomes 0.4 * L + 153, with alpha kept: black gives 0x99 and white stays 0xFF.
  for (const Case& c : {Case{black, 0xFF999999u}, Case{white, 0xFFFFFFFFu}}) {
    TFMXBitmapEx target;
    ASSERT_TRUE(LoadBackgroundPicture(c.path, target));
    ASSERT_EQ(target.Image.size(), QSize(511, 511));
    for (int y = 0; y < 511; y += 10)
      for (int x = 0; x < 511; x += 10) ASSERT_EQ(PixelAt(target.Image, x, y), c.pixel);
  }
  TFMXBitmapEx g;
  ASSERT_TRUE(LoadBackgroundPicture(grey, g));
  // The grey picture keeps alpha 0x40, and its level 100 maps to 0xC1 (193).
  EXPECT_EQ(PixelAt(g.Image, 200, 200), 0x40C1C1C1u);

  // Failures leave the target as it was.
  const QString grey8 = dir.filePath("grey8.tga");
  test::WriteBytes(grey8, {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 99});
  // A missing file, an unknown extension and a TGA kind the codec skips all fail here with a
  // reason. The target keeps its picture, unlike a plain LoadFromFileEx, which returns success for
  // the last two.
  for (const QString& path : {dir.filePath("missing.png"), dir.filePath("picture.gif"), grey8}) {
    TFMXBitmapEx target;
    target.Image = PatternImage();
    const FileResult r = LoadBackgroundPicture(path, target);
    EXPECT_FALSE(r) << path.toStdString();
    EXPECT_FALSE(r.reason().isEmpty()) << path.toStdString();
    EXPECT_TRUE(SameImage(target.Image, PatternImage()));
  }
}

}  // namespace
}  // namespace turnel
