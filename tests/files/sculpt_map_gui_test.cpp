#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "files/file_naming.h"
#include "files/sculpt_map.h"
#include "image/bitmap_ex.h"
#include "image/tga.h"
#include "model/cs_type.h"
#include "model/object_size.h"

using namespace turnel;

QT_BEGIN_NAMESPACE
// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (const QString& s : l) *os << ' ' << s.toStdString();
  *os << " }";
}
QT_END_NAMESPACE

namespace {

constexpr TScType kTypes[] = {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_PLANE, SCTYPE_CYLINDER};

class SculptMapTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  TDbl3D objectSize{1, 1, 1};
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  SculptMapSaveOptions opt;  // the defaults of the settings
  RenameNotice notice;
  FileNaming naming{true, &notice};

  static std::unique_ptr<TCS> shape(int I, int J, TScType type = SCTYPE_SPHERE) {
    auto cs = NewTCS();
    CSNew(*cs, type, I, J, {});
    CSSnapshot(*cs);
    return cs;
  }

  // Every point gets coordinates that encode to known bytes: x from i, y from j, z from both.
  static void fillKnownBytes(TCS& cs) {
    for (int i = 0; i < cs.CPMaxI; ++i)
      for (int j = 0; j < cs.CPMaxJ; ++j)
        cs.CP[i][j] = {(xByte(i, j) - 127) / 128.0, (yByte(i, j) - 127) / 128.0,
                       (zByte(i, j) - 127) / 128.0};
  }
  static int xByte(int i, int) { return (i * 7) % 256; }
  static int yByte(int, int j) { return (j * 5 + 3) % 256; }
  static int zByte(int i, int j) { return (i + 2 * j) % 256; }
  static QRgb known(int i, int j) { return qRgb(xByte(i, j), yByte(i, j), zByte(i, j)); }

  static QImage loadImage(const QString& p) {
    TFMXBitmapEx b;
    EXPECT_TRUE(b.LoadFromFileEx(p).ok()) << p.toStdString();
    return b.Image;
  }
  static QStringList readLines(const QString& p) {
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
  }

  QTemporaryDir dir_;
};

}  // namespace

TEST_F(SculptMapTest, FixedEncodingRoundsHalvesToEven) {
  struct Case {
    double v;
    int byte;
  } cases[] = {{-0.9921875, 0},   {0.0, 127}, {1.0, 255},
               {-1.0, 0},         {2.0, 255}, {0.5 / 128, 127},  // 127.5 rounds to 128
               {-0.5 / 128, 127},                                // 128.5 rounds to 128
               {1.5 / 128, 129},                                 // 126.5 rounds to 126
               {-1.5 / 128, 125},                                // 129.5 rounds to 130
               {0.25, 159},       {-0.5, 63}, {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(SculptMapByte(c.v), c.byte) << c.v;
}

TEST_F(SculptMapTest, SinglePrimPixelGeometry) {
  opt.autoMaximize = false;
  for (TScType type : kTypes) {
    auto cs = shape(33, 33, type);
    fillKnownBytes(*cs);
    for (int tga : {64, 128}) {
      opt.tgaSize = tga;
      QString name = path("geo.tga");
      ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming));
      EXPECT_EQ(name, path("geo.tga"));
      const QImage img = loadImage(name);
      ASSERT_EQ(img.size(), QSize(tga, tga));
      const int last = tga - 1;
      EXPECT_EQ(img.pixel(0, 0), known(0, 32));
      EXPECT_EQ(img.pixel(last, last), known(32, 0));
      EXPECT_EQ(img.pixel(last, 0), known(32, 32));
      EXPECT_EQ(img.pixel(0, last), known(0, 0));
      for (int k = 1; k < 32; ++k) {
        // c = 2: column k at x = 2k - 1 and 2k; c = 4: at x = 4k - 2 .. 4k + 1.
        const std::vector<int> xs = tga == 64
                                        ? std::vector<int>{2 * k - 1, 2 * k}
                                        : std::vector<int>{4 * k - 2, 4 * k - 1, 4 * k, 4 * k + 1};
        for (int x : xs) {
          EXPECT_EQ(img.pixel(x, 0), known(k, 32)) << x;
          EXPECT_EQ(img.pixel(0, x), known(0, 32 - k)) << x;
        }
      }
      // Every pixel opaque, whatever "SculptTransparent" says.
      for (int y = 0; y < tga; ++y)
        for (int x = 0; x < tga; ++x) ASSERT_EQ(qAlpha(img.pixel(x, y)), 255);
    }
  }
}

TEST_F(SculptMapTest, WrittenTgaCarriesAuthorAnd32Bits) {
  auto cs = shape(33, 33);
  QString name = path("auth.tga");
  ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming));
  QImage img;
  TTGAParamsVals params;
  ASSERT_TRUE(ReadTGAFile(name, img, params));
  EXPECT_EQ(params.TGA_Author, "ORVAE PROJECT Ver.3.0");
  EXPECT_EQ(params.SamplesPerPixel, 4);
  EXPECT_FALSE(params.TGA_Compressed);
  EXPECT_EQ(QFileInfo(name).size(), 18 + 1 + 64 * 64 * 4 + 495 + 26);
}

TEST_F(SculptMapTest, AutoMaximizeScalesEachAxisToTheBlock) {
  auto cs = shape(17, 65, SCTYPE_PLANE);
  for (int i = 0; i < 17; ++i)
    for (int j = 0; j < 65; ++j) cs->CP[i][j] = {0.3, -0.5 + j / 64.0, 0.25 * (i % 2)};
  for (bool symmetric : {true, false}) {
    opt.maximizeWithSymmetry = symmetric;
    QString name = path("max.tga");
    ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming));
    const QImage img = loadImage(name);
    ASSERT_EQ(img.size(), QSize(32, 128));
    const int top = symmetric ? 254 : 255;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(qRed(img.pixel(x, y)), 127);  // all x equal
    EXPECT_EQ(qGreen(img.pixel(0, 127)), 0);                               // lowest y at the bottom
    EXPECT_EQ(qGreen(img.pixel(0, 0)), top);                               // highest at the top
    EXPECT_EQ(qGreen(img.pixel(0, 63)), symmetric ? 127 : 128);  // the middle row, 0.5 of the box
    EXPECT_EQ(qBlue(img.pixel(0, 0)), 0);
    EXPECT_EQ(qBlue(img.pixel(2, 0)), top);
  }
}

TEST_F(SculptMapTest, MultiPrimCutHorizontally) {
  opt.autoMaximize = false;
  auto cs = shape(33, 129);
  fillKnownBytes(*cs);
  QString name = path("name.tga");
  QStringList written;
  ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming, &written));
  EXPECT_EQ(written, QStringList({path("name-01.tga"), path("name-02.tga"), path("name-03.tga"),
                                  path("name-04.tga"), path("name.txt")}));
  for (int p = 0; p < 4; ++p) {
    const QImage img = loadImage(written[p]);
    ASSERT_EQ(img.size(), QSize(64, 64));
    // Prim p holds rows 32p .. 32p + 32: its bottom row is the top row of the one before.
    EXPECT_EQ(img.pixel(0, 63), known(0, 32 * p)) << p;
    EXPECT_EQ(img.pixel(0, 0), known(0, 32 * p + 32)) << p;
    EXPECT_EQ(img.pixel(63, 31), known(32, 32 * p + 16)) << p;
  }
  const QStringList lines = readLines(path("name.txt"));
  ASSERT_EQ(lines.size(), 4);
  // fillKnownBytes leaves no seams: every block is a plane.
  EXPECT_EQ(lines[0], QStringLiteral("name-01:<0.0,0.0,0.0>:<1.0,1.0,1.0>:<0.0,0.0,0.0>:PLANE"));
  EXPECT_EQ(lines[3], QStringLiteral("name-04:<0.0,0.0,0.0>:<1.0,1.0,1.0>:<0.0,0.0,0.0>:PLANE"));

  // The initial sphere: open-ended blocks whose side columns meet.
  cs = shape(33, 129);
  opt.tgaSize = 128;
  name = path("sph.tga");
  written.clear();
  ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming, &written));
  ASSERT_EQ(written.size(), 5);
  EXPECT_EQ(loadImage(written[1]).size(), QSize(128, 128));
  const QStringList sph = readLines(path("sph.txt"));
  ASSERT_EQ(sph.size(), 4);
  for (int p = 0; p < 4; ++p)
    EXPECT_TRUE(sph[p].endsWith(QStringLiteral(":CYLINDER"))) << sph[p].toStdString();
}

TEST_F(SculptMapTest, MultiPrimCutVertically) {
  opt.autoMaximize = false;
  opt.dividedHorizontal = false;
  auto cs = shape(129, 33, SCTYPE_TORUS);
  fillKnownBytes(*cs);
  QString name = path("v.tga");
  QStringList written;
  ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming, &written));
  ASSERT_EQ(written.size(), 5);
  for (int p = 0; p < 4; ++p) {
    const QImage img = loadImage(written[p]);
    ASSERT_EQ(img.size(), QSize(64, 64));
    EXPECT_EQ(img.pixel(0, 63), known(32 * p, 0));
    EXPECT_EQ(img.pixel(63, 0), known(32 * p + 32, 32));
  }
  EXPECT_EQ(readLines(path("v.txt")).size(), 4);

  // Without the placement list.
  opt.outputTextForVASKO = false;
  name = path("w.tga");
  written.clear();
  ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming, &written));
  EXPECT_EQ(written.size(), 4);
  EXPECT_FALSE(QFile::exists(path("w.txt")));
}

TEST_F(SculptMapTest, PlacementNumbers) {
  // Two prims; the first spans x in [-0.5, 0.5], y in [0, 0] and z in [-0.9921875, 1].
  auto cs = shape(33, 65, SCTYPE_PLANE);
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 65; ++j) cs->CP[i][j] = {-0.5 + i / 32.0, 0.0, j == 0 ? -0.9921875 : 1.0};
  QString name = path("pl.tga");
  ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming));
  QStringList lines = readLines(path("pl.txt"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("pl-01:<-0.00098424,0.00000000,0.00000000>:"
                                     "<0.50393701,0.00000000,1.00393701>:<0.0,0.0,0.0>:PLANE"));

  opt.maximizeWithSymmetry = false;
  objectSize = {2, 1, 1};
  name = path("pm.tga");
  ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming));
  lines = readLines(path("pm.txt"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("pm-01:<0.00000000,0.00000000,0.00196078>:"
                                     "<1.00392157,0.00000000,1.00000000>:<0.0,0.0,0.0>:PLANE"));
}

TEST_F(SculptMapTest, PartialLastBlockNeverReadsPastTheGrid) {
  // 33 x 49: the second prim has only rows 32..48. What lies beyond the grid must not show.
  for (bool autoMax : {false, true}) {
    opt.autoMaximize = autoMax;
    auto cs = shape(33, 49, SCTYPE_PLANE);
    fillKnownBytes(*cs);
    QImage images[2];
    QStringList lines[2];
    for (int run = 0; run < 2; ++run) {
      for (int i = 0; i < kGridMax; ++i)
        for (int j = 49; j < kGridMax; ++j)
          cs->CP[i][j] = {run ? 0.9 : -0.9, 0.5, run ? -0.7 : 0.7};
      QString name = path(run ? "b.tga" : "a.tga");
      QStringList written;
      ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming, &written));
      ASSERT_EQ(written.size(), 3);
      images[run] = loadImage(written[1]);
      lines[run] = readLines(written[2]);
    }
    ASSERT_EQ(images[0].size(), QSize(64, 64));
    EXPECT_EQ(images[0], images[1]);
    ASSERT_EQ(lines[0].size(), 2);
    EXPECT_EQ(lines[0][1].mid(1), lines[1][1].mid(1));
    if (!autoMax) {
      // Rows past the grid repeat its last row (48); row 32 stays at the bottom.
      EXPECT_EQ(images[0].pixel(4, 63), known(2, 32));
      EXPECT_EQ(images[0].pixel(4, 31), known(2, 48));
      EXPECT_EQ(images[0].pixel(4, 0), known(2, 48));
    }
  }
}

TEST_F(SculptMapTest, TgaRoundTripWithinOneStep) {
  opt.autoMaximize = false;
  for (TScType type : kTypes)
    for (int tga : {64, 128})
      for (auto [I, J] :
           {std::pair{33, 33}, std::pair{65, 17}, std::pair{9, 129}, std::pair{257, 5}}) {
        opt.tgaSize = tga;
        auto cs = shape(I, J, type);
        CSClamp(*cs);
        QString name = path("rt.tga");
        ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming));
        auto back = NewTCS();
        ASSERT_TRUE(LoadSculptMap(*back, name, 255));
        ASSERT_EQ(back->CPMaxI, I);
        ASSERT_EQ(back->CPMaxJ, J);
        EXPECT_EQ(back->ScType, type) << ScTypeName(type) << " " << I << "x" << J;
        EXPECT_EQ(back->TextureWidth, (I - 1) * 16);  // the size-derived values follow
        double worst = 0;
        for (int i = 0; i < I; ++i)
          for (int j = 0; j < J; ++j)
            for (int a = 0; a < 3; ++a)
              worst = std::max(worst, std::fabs(back->CP[i][j][a] - cs->CP[i][j][a]));
        EXPECT_LE(worst, 1.0 / 256) << ScTypeName(type) << " " << I << "x" << J << " " << tga;
        // Forcing the type works too.
        ASSERT_TRUE(LoadSculptMap(*back, name, SCTYPE_PLANE));
        EXPECT_EQ(back->ScType, SCTYPE_PLANE);
      }
}

TEST_F(SculptMapTest, OnePrimOfAMultiPrimShapeReadsBack) {
  opt.autoMaximize = false;
  auto cs = shape(33, 129);
  QString name = path("m.tga");
  QStringList written;
  ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming, &written));
  auto back = NewTCS();
  ASSERT_TRUE(LoadSculptMap(*back, written[1], SCTYPE_CYLINDER));
  ASSERT_EQ(back->CPMaxJ, 33);
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j)
      for (int a = 0; a < 3; ++a)
        ASSERT_NEAR(back->CP[i][j][a], cs->CP[i][32 + j][a], 1.0 / 256) << i << "," << j;
}

TEST_F(SculptMapTest, SizesCheck) {
  struct Case {
    int w, h;
    bool ok;
    int I, J, c;
  } cases[] = {
      {64, 64, true, 33, 33, 2},    {128, 128, true, 33, 33, 4},  {512, 512, true, 33, 33, 16},
      {128, 32, true, 65, 17, 2},   {256, 64, true, 65, 17, 4},   {256, 16, true, 129, 9, 2},
      {512, 8, true, 257, 5, 2},    {4096, 64, true, 257, 5, 16}, {32, 128, true, 17, 65, 2},
      {16, 256, true, 9, 129, 2},   {8, 512, true, 5, 257, 2},    {32, 32, false, 0, 0, 0},
      {1024, 1024, false, 0, 0, 0}, {96, 96, false, 0, 0, 0},     {64, 65, false, 0, 0, 0},
      {128, 64, false, 0, 0, 0},    {0, 0, false, 0, 0, 0},       {1, 64, false, 0, 0, 0}};
  for (const Case& c : cases) {
    int I = 0, J = 0, step = 0;
    QString reason;
    EXPECT_EQ(SculptMapGridSize(c.w, c.h, &I, &J, &step, &reason), c.ok) << c.w << "x" << c.h;
    if (c.ok) {
      EXPECT_EQ(I, c.I) << c.w << "x" << c.h;
      EXPECT_EQ(J, c.J) << c.w << "x" << c.h;
      EXPECT_EQ(step, c.c) << c.w << "x" << c.h;
    } else {
      EXPECT_FALSE(reason.isEmpty());
    }
  }
}

TEST_F(SculptMapTest, ReaderExamples) {
  // 128 x 32 gives 65 x 17 with c = 2: point columns from x = 2i, the last from 127;
  // point rows from y = 0 and 2t - 1.
  QImage img(128, 32, QImage::Format_ARGB32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 128; ++x) img.setPixel(x, y, qRgb(x * 2 % 256, y * 8 % 256, 200));
  auto cs = shape(33, 33, SCTYPE_PLANE);
  cs->SP[3][3] = true;
  cs->GP[4][4] = 2;
  ASSERT_TRUE(SculptMapFromImage(*cs, img, "", SCTYPE_PLANE));
  EXPECT_EQ(cs->CPMaxI, 65);
  EXPECT_EQ(cs->CPMaxJ, 17);
  EXPECT_EQ(cs->ScType, SCTYPE_PLANE);
  auto x = [](int byte) { return (byte - 127) / 128.0; };
  EXPECT_EQ(cs->CP[0][16], (TDbl3D{x(0), x(0), x(200)}));
  EXPECT_EQ(cs->CP[5][16], (TDbl3D{x(20), x(0), x(200)}));
  EXPECT_EQ(cs->CP[64][16], (TDbl3D{x(254), x(0), x(200)}));
  EXPECT_EQ(cs->CP[0][15], (TDbl3D{x(0), x(8), x(200)}));   // pixel row 1
  EXPECT_EQ(cs->CP[0][0], (TDbl3D{x(0), x(248), x(200)}));  // pixel row 31
  // The layers are left alone.
  EXPECT_TRUE(cs->SP[3][3]);
  EXPECT_EQ(cs->GP[4][4], 2);

  // A 32 x 32 picture: the default sphere and a reason.
  const FileResult r = SculptMapFromImage(*cs, QImage(32, 32, QImage::Format_ARGB32), "", 0);
  const QString reason = r.reason();
  EXPECT_FALSE(r);
  EXPECT_EQ(cs->CPMaxI, 33);
  EXPECT_EQ(cs->CPMaxJ, 33);
  EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);
  EXPECT_TRUE(reason.contains(QStringLiteral("32 pixels"))) << reason.toStdString();
  auto sphere = shape(33, 33);
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) ASSERT_EQ(cs->CP[i][j], sphere->CP[i][j]);
}

TEST_F(SculptMapTest, PngAndOtherFormatsTakeTheOtherDecoder) {
  QImage img(64, 64, QImage::Format_ARGB32);
  img.fill(qRgb(255, 127, 127));
  for (const char* file : {"p.png", "p.bmp", "p.PNG"}) {
    const QString name = path(file);
    ASSERT_TRUE(img.save(name, QFileInfo(name).suffix().toLower() == "bmp" ? "BMP" : "PNG"));
    auto cs = NewTCS();
    ASSERT_TRUE(LoadSculptMap(*cs, name, SCTYPE_SPHERE)) << file;
    EXPECT_EQ(cs->CP[0][32], (TDbl3D{0.0078125, -0.9921875, 0.0078125})) << file;
    EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);
  }
  // The same pixels in a TGA file without author take the standard decoder.
  TFMXBitmapEx tga;
  tga.Image = img;
  tga.Author = "";
  ASSERT_TRUE(tga.SaveToFileEx(path("p.tga")));
  auto cs = NewTCS();
  ASSERT_TRUE(LoadSculptMap(*cs, path("p.tga"), SCTYPE_PLANE));
  EXPECT_EQ(cs->CP[0][32], (TDbl3D{1.0, 0.0, 0.0}));
  // A TGA file that says it is ours takes the other decoder as well.
  tga.Author = "ORVAE PROJECT";
  ASSERT_TRUE(tga.SaveToFileEx(path("q.tga")));
  ASSERT_TRUE(LoadSculptMap(*cs, path("q.tga"), SCTYPE_PLANE));
  EXPECT_EQ(cs->CP[0][32], (TDbl3D{0.0078125, -0.9921875, 0.0078125}));
}

TEST_F(SculptMapTest, UnusableFilesGiveTheDefaultSphere) {
  auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write("garbage.tga", QByteArray(40, '\x07'));
  write("short.tga", QByteArray::fromHex("000002000000000000000000400040002028"));  // header only
  write("garbage.png", QByteArray("\x89PNG\r\n\x1a\n broken"));
  write("pic.gif", QByteArray("GIF89a"));
  QImage small(32, 32, QImage::Format_ARGB32);
  small.fill(Qt::red);
  ASSERT_TRUE(small.save(path("small.png")));
  for (const char* file :
       {"garbage.tga", "short.tga", "garbage.png", "pic.gif", "small.png", "missing.tga"}) {
    auto cs = shape(65, 17, SCTYPE_TORUS);
    const FileResult r = LoadSculptMap(*cs, path(file), SCTYPE_SPHERE);
    EXPECT_FALSE(r) << file;
    EXPECT_FALSE(r.reason().isEmpty()) << file;
    EXPECT_EQ(cs->CPMaxI, 33) << file;
    EXPECT_EQ(cs->CPMaxJ, 33) << file;
    EXPECT_EQ(cs->ScType, SCTYPE_SPHERE) << file;
    EXPECT_EQ(cs->TextureWidth, 512) << file;
  }
}

// No sculpt map has more than 1024 faces of 16 x 16 pixels. A run-length file of a few KB
// can claim far more (these 640 x 480; up to 2^25 pixels within the general limits), and
// the sculpt map read refuses it from the header, naming the limit, where a background
// picture or texture read of the same file still decodes it.
TEST_F(SculptMapTest, PicturesLargerThanAnySculptMapAreRefusedFromTheHeader) {
  for (const char* name : {"big_rle.tga", "big_rle.psd", "big_rle.bmp"}) {
    const QString file = QStringLiteral(TURNEL_TEST_DATA "/image/") + QLatin1String(name);
    auto cs = shape(65, 17, SCTYPE_TORUS);
    const FileResult r = LoadSculptMap(*cs, file, SCTYPE_SPHERE);
    const QString reason = r.reason();
    EXPECT_FALSE(r) << name;
    EXPECT_TRUE(reason.contains(QStringLiteral(
        "the picture is too large (640 x 480 pixels, at most 16384 on a side and 262144 in all)")))
        << name << ": " << reason.toStdString();
    EXPECT_EQ(cs->CPMaxI, 33) << name;
    EXPECT_EQ(cs->ScType, SCTYPE_SPHERE) << name;

    TFMXBitmapEx picture;
    EXPECT_TRUE(picture.LoadFromFileEx(file));
    EXPECT_EQ(picture.width(), 640) << name;
    EXPECT_EQ(picture.height(), 480) << name;
  }
  // The largest sculpt maps, at 16 pixels a face, are within the bound.
  for (const QSize size : {QSize(512, 512), QSize(4096, 64), QSize(64, 4096)}) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(qRgb(127, 127, 127));
    for (const char* name : {"max.tga", "max.png"}) {
      TFMXBitmapEx b;
      b.Image = img;
      ASSERT_TRUE(b.SaveToFileEx(path(name)).ok());
      auto cs = NewTCS();
      const FileResult r = LoadSculptMap(*cs, path(name), SCTYPE_PLANE);
      EXPECT_TRUE(r) << name << " " << size.width() << "x" << size.height() << ": "
                     << r.reason().toStdString();
      EXPECT_EQ((cs->CPMaxI - 1) * (cs->CPMaxJ - 1), 1024) << name;
    }
  }
}

TEST_F(SculptMapTest, SaveImageFileNames) {
  QImage img(4, 4, QImage::Format_ARGB32);
  img.fill(qRgba(10, 20, 30, 128));
  struct Case {
    const char* given;
    const char* written;
  } cases[] = {{"t.png", "t.png"},
               {"u.PNG", "u.png"},
               {"v.tga", "v.tga"},
               {"w.jpg", "w.tga"},
               {"x", "x.tga"}};
  for (const Case& c : cases) {
    QString name = path(c.given);
    ASSERT_TRUE(SaveImageFile(name, img, naming));
    EXPECT_EQ(name, path(c.written));
    ASSERT_TRUE(QFile::exists(name));
    TFMXBitmapEx back;
    ASSERT_TRUE(back.LoadFromFileEx(name).ok());
    // PNG keeps the alpha channel; the TGA is 32-bit with our author text.
    EXPECT_EQ(back.Image.pixel(1, 1), qRgba(10, 20, 30, 128)) << c.given;
    EXPECT_EQ(back.Author, name.endsWith(".png") ? "ORVAE PROJECT" : "ORVAE PROJECT Ver.3.0");
  }
}

TEST_F(SculptMapTest, NumberedNamesWithOverwriteOff) {
  naming.overwrite = false;
  for (const char* existing : {"a.tga", "a_001.tga"}) {
    QFile f(path(existing));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  auto cs = shape(33, 33);
  QString name = path("a.tga");
  ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming));
  EXPECT_EQ(name, path("a_002.tga"));
  EXPECT_EQ(QFileInfo(path("a.tga")).size(), 0);  // untouched
  EXPECT_EQ(notice.text(), QStringLiteral("File name was renamed to \"a_002.tga\"."));

  // Several prims: every numbered image is listed and the list names the numbered images.
  notice.clear();
  for (const char* existing : {"m-01.tga", "m.txt"}) {
    QFile f(path(existing));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  cs = shape(33, 65);
  name = path("m.tga");
  QStringList written;
  ASSERT_TRUE(SaveSculptMap(*cs, objectSize, name, opt, naming, &written));
  EXPECT_EQ(written, QStringList({path("m-01_001.tga"), path("m-02.tga"), path("m_001.txt")}));
  const QStringList lines = readLines(path("m_001.txt"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("m-01_001:<"))) << lines[0].toStdString();
  EXPECT_EQ(notice.text(), QStringLiteral("File name was renamed to \"m-01_001.tga\".\r\n"
                                          "File name was renamed to \"m_001.txt\"."));
}

TEST_F(SculptMapTest, WriteFailureIsReported) {
  auto cs = shape(33, 65);
  QString name = path("no/such/folder/x.tga");
  const FileResult r = SaveSculptMap(*cs, objectSize, name, opt, naming);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.reason().contains(QStringLiteral("x-01.tga"))) << r.reason().toStdString();
}
