#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "image/bitmap_ex.h"
#include "image/png_encode.h"
#include "model/cs_type.h"
#include "model/marks.h"
#include "preview/texture.h"
#include "preview/texture_shrink.h"

using namespace turnel;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu, kGrey = 0xFFDDDDDDu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu,
               kBlack = 0xFF000000u, kLineGrey = 0xFF808080u, kGreen = 0xFF00FF00u,
               kMagenta = 0xFFFF00FFu, kOrange = 0xFFEF810Fu, kCyan = 0xFF00FFFFu;

class TextureTest : public testing::Test {
 protected:
  PreviewOptions options;
  TLatheMarks marks;

  std::unique_ptr<TCS> shape(int I, int J, TScType type = SCTYPE_SPHERE) const {
    auto cs = NewTCS();
    CSNew(*cs, type, I, J, {options.DividedHorizontal, true});
    CSSnapshot(*cs);
    return cs;
  }
};

// Saves a picture for a person to look at when TURNEL_TEXTURE_DUMP names a folder.
void dump(const QImage& img, const char* name) {
  if (const char* dir = std::getenv("TURNEL_TEXTURE_DUMP"))
    img.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

QRgb px(const QImage& img, int x, int y) { return img.pixel(x, y); }

int channelDiff(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// Largest channel difference over the whole picture, and how many pixels differ by more
// than `tolerance`.
struct Diff {
  int max = 0;
  int over = 0;
};
Diff compare(const QImage& a, const QImage& b, int tolerance) {
  Diff d;
  EXPECT_EQ(a.size(), b.size());
  if (a.size() != b.size()) return d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const int c = channelDiff(a.pixel(x, y), b.pixel(x, y));
      d.max = std::max(d.max, c);
      if (c > tolerance) ++d.over;
    }
  return d;
}

// The texture drawn the plain way, one canvas call per element exactly as described:
// antialiased lines of the given widths at the given half-pixel positions, text drawn
// label by label, dots as antialiased circles. The fast implementation must match it.
void referenceLabels(QImage& img, const TCS& cs) {
  const int nI = (cs.CPMaxI - 1) / 2, nJ = (cs.CPMaxJ - 1) / 2;
  if (nI <= 0 || nJ <= 0) return;
  const int cw = cs.TextureWidth / nI, ch = cs.TextureHeight / nJ;
  img.setDotsPerMeterX(3780);
  img.setDotsPerMeterY(3780);
  QPainter p(&img);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(0.75 * cw * 72.0 / 96.0);
  p.setFont(font);
  p.setPen(Qt::black);
  const char* hex = "0123456789ABCDEF";
  for (int a = 0; a < nI; ++a)
    for (int b = 0; b < nJ; ++b)
      p.drawText(QRect(a * cw, b * ch, cw, ch), Qt::AlignCenter,
                 QString() + QChar(hex[a % 16]) + QChar(hex[b % 16]));
}

QImage referenceTemplate(const TCS& cs, bool divided) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ, W = cs.TextureWidth, H = cs.TextureHeight;
  QImage img(W, H, QImage::Format_ARGB32);
  img.fill(kWhite);
  {
    QPainter p(&img);
    if ((I - 1) * (J - 1) > 1024) {
      if (divided) {
        const int f = 1024 / (I - 1);
        for (int e = 0; e < J - 1; e += 2 * f) {
          p.fillRect(QRectF(0, 16 * e, W, 16 * f), QColor::fromRgba(kWhite));
          p.fillRect(QRectF(0, 16 * (e + f), W, 16 * f), QColor::fromRgba(kGrey));
        }
      } else {
        const int f = 1024 / (J - 1);
        for (int c = 0; c < I - 1; c += 2 * f) {
          p.fillRect(QRectF(16 * c, 0, 16 * f, H), QColor::fromRgba(kWhite));
          p.fillRect(QRectF(16 * (c + f), 0, 16 * f, H), QColor::fromRgba(kGrey));
        }
      }
    }
    p.setRenderHint(QPainter::Antialiasing);
    auto pen = [](TColor c) {
      QPen pen(QColor::fromRgba(c), 1);
      pen.setCapStyle(Qt::FlatCap);
      return pen;
    };
    for (int i = 0; i < I; ++i) {
      p.setPen(pen(GridLineColor(cs, I - 1 - i, I, GridDirection::Columns, divided)));
      if (i >= 1) p.drawLine(QLineF(16 * i - 0.5, 0, 16 * i - 0.5, H));
      if (i <= I - 2) p.drawLine(QLineF(16 * i + 0.5, 0, 16 * i + 0.5, H));
    }
    for (int j = 0; j < J; ++j) {
      p.setPen(pen(GridLineColor(cs, j, J, GridDirection::Rows, divided)));
      const double y = 16 * (J - 1 - j);
      if (y > 0) p.drawLine(QLineF(0, y - 0.5, W, y - 0.5));
      if (y < H) p.drawLine(QLineF(0, y + 0.5, W, y + 0.5));
    }
  }
  referenceLabels(img, cs);
  return img;
}

void referenceOverlay(QImage& img, const TCS& cs, bool divided, const TLatheMarks& marks) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ, W = cs.TextureWidth, H = cs.TextureHeight;
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    auto pen = [](QRgb c, double w) {
      QPen pen(QColor::fromRgba(c), w);
      pen.setCapStyle(Qt::FlatCap);
      return pen;
    };
    for (int i = 0; i < I; ++i) {
      p.setPen(pen(GridLineColor(cs, i, I, GridDirection::Columns, divided), 2));
      p.drawLine(QLineF(16 * i + 0.5, 0, 16 * i + 0.5, H));
    }
    for (int j = 0; j < J; ++j) {
      p.setPen(pen(GridLineColor(cs, j, J, GridDirection::Rows, divided), 2));
      p.drawLine(QLineF(0, 16 * (J - 1 - j) + 0.5, W, 16 * (J - 1 - j) + 0.5));
    }
    p.setPen(pen(kOrange, 3));
    for (int i = 0; i < I; ++i)
      if (marks.ColumnMarks[i] == crCurrent) {
        p.drawLine(QLineF(16 * i - 2.5, 0, 16 * i - 2.5, H));
        p.drawLine(QLineF(16 * i + 2.5, 0, 16 * i + 2.5, H));
      }
    for (int j = 0; j < J; ++j)
      if (marks.RowMarks[j] == crCurrent) {
        const double y = 16 * (J - 1 - j);
        p.drawLine(QLineF(0, y - 2.5, W, y - 2.5));
        p.drawLine(QLineF(0, y + 2.5, W, y + 2.5));
      }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < I; ++i)
      for (int j = 0; j < J; ++j) {
        const QPointF c(16 * i + 0.5, 16 * (J - 1 - j) + 0.5);
        if (cs.RP[i][j]) {
          p.setBrush(QColor::fromRgba(kCyan));
          p.drawEllipse(c, 6.5, 6.5);
        }
        if (cs.SP[i][j]) {
          p.setBrush(QColor::fromRgba(kRed));
          p.drawEllipse(c, 5.5, 5.5);
        }
      }
  }
  referenceLabels(img, cs);
}

}  // namespace

TEST_F(TextureTest, GridLineColorRules) {
  auto cs = shape(33, 33);  // single prim: PrimSpan 32 = faces, so no boundaries
  struct Case {
    int k;
    GridDirection d;
    QRgb c;
  } cases[] = {
      {0, GridDirection::Columns, kRed},      {8, GridDirection::Columns, kRed},
      {4, GridDirection::Columns, kBlue},     {12, GridDirection::Columns, kBlue},
      {1, GridDirection::Columns, kLineGrey}, {31, GridDirection::Columns, kLineGrey},
      {2, GridDirection::Columns, kBlack},    {30, GridDirection::Columns, kBlack},
      {24, GridDirection::Columns, kRed},  // TopCapRow only marks rows
      {24, GridDirection::Rows, kMagenta},    {32, GridDirection::Rows, kRed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GridLineColor(*cs, c.k, 33, c.d, options.DividedHorizontal), c.c) << c.k;

  // 65 x 33 cut horizontally: prims of 16 rows, boundaries on rows 0, 16, 32 only.
  cs = shape(65, 33);
  ASSERT_EQ(cs->PrimSpan, 16);
  EXPECT_EQ(GridLineColor(*cs, 16, 33, GridDirection::Rows, options.DividedHorizontal), kGreen);
  EXPECT_EQ(GridLineColor(*cs, 0, 33, GridDirection::Rows, options.DividedHorizontal), kGreen);
  EXPECT_EQ(GridLineColor(*cs, 8, 33, GridDirection::Rows, options.DividedHorizontal), kRed);
  EXPECT_EQ(GridLineColor(*cs, 16, 65, GridDirection::Columns, options.DividedHorizontal), kRed);

  // Cut vertically: prims of 32 columns.
  options.DividedHorizontal = false;
  cs = shape(65, 33);
  ASSERT_EQ(cs->PrimSpan, 32);
  EXPECT_EQ(GridLineColor(*cs, 32, 65, GridDirection::Columns, options.DividedHorizontal), kGreen);
  EXPECT_EQ(GridLineColor(*cs, 16, 65, GridDirection::Columns, options.DividedHorizontal), kRed);
  EXPECT_EQ(GridLineColor(*cs, 16, 33, GridDirection::Rows, options.DividedHorizontal), kRed);
  // The top cap row keeps its colour although a boundary would not apply to rows.
  EXPECT_EQ(GridLineColor(*cs, cs->TopCapRow, 33, GridDirection::Rows, options.DividedHorizontal),
            kMagenta);
}

TEST_F(TextureTest, Template33x33Geometry) {
  auto cs = shape(33, 33);
  TTextures tx;
  EXPECT_EQ(TextureReset(tx, *cs, options, marks), QStringLiteral("Texture:Initial Data"));
  const QImage& t = tx.TextureImage;
  dump(t, "template_33x33.png");
  dump(tx.TexturePreview, "preview_33x33.png");
  ASSERT_EQ(t.size(), QSize(512, 512));
  EXPECT_EQ(t.format(), QImage::Format_ARGB32);
  EXPECT_EQ(tx.TextureWork, tx.TextureImage);

  // y = 34 and x = 34 lie between label rows/columns of ink and off every grid line.
  const int y = 34;
  EXPECT_EQ(px(t, 20, y), kWhite);
  struct Col {
    int i;
    QRgb c;
  } cols[] = {{0, kRed},   {8, kRed},   {16, kRed},  {24, kRed},     {4, kBlue},     {12, kBlue},
              {28, kBlue}, {2, kBlack}, {6, kBlack}, {1, kLineGrey}, {31, kLineGrey}};
  for (const Col& c : cols) {
    if (c.i >= 1) {
      EXPECT_EQ(px(t, 16 * c.i - 1, y), c.c) << c.i;
    }
    EXPECT_EQ(px(t, 16 * c.i, y), c.c) << c.i;
    EXPECT_EQ(px(t, 16 * c.i + 1, y), kWhite) << c.i;
  }
  EXPECT_EQ(px(t, 511, y), kRed);  // column 32 at the right edge, once
  // Rows: j at y = 16·(32 - j); the top cap row 24 is magenta.
  const int x = 34;
  EXPECT_EQ(px(t, x, 0), kRed);        // j = 32, top edge
  EXPECT_EQ(px(t, x, 511), kRed);      // j = 0, bottom edge
  EXPECT_EQ(px(t, x, 127), kMagenta);  // j = 24
  EXPECT_EQ(px(t, x, 128), kMagenta);
  EXPECT_EQ(px(t, x, 255), kRed);  // j = 16
  EXPECT_EQ(px(t, x, 256), kRed);
  EXPECT_EQ(px(t, x, 192), kBlue);     // j = 20
  EXPECT_EQ(px(t, x, 16), kLineGrey);  // j = 31
  EXPECT_EQ(px(t, x, 129), kWhite);

  // Every 32 x 32 block has black text, centred.
  for (int b = 0; b < 16; ++b)
    for (int a = 0; a < 16; ++a) {
      int minX = 99, maxX = -1, minY = 99, maxY = -1;
      for (int yy = 0; yy < 32; ++yy)
        for (int xx = 0; xx < 32; ++xx) {
          const QRgb c = px(t, 32 * a + xx, 32 * b + yy);
          if (qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60 &&
              !(xx == 15 || xx == 16 || yy == 15 || yy == 16 || xx == 31 || xx == 0 || yy == 0 ||
                yy == 31)) {
            minX = std::min(minX, xx);
            maxX = std::max(maxX, xx);
            minY = std::min(minY, yy);
            maxY = std::max(maxY, yy);
          }
        }
      ASSERT_GE(maxX, 0) << a << "," << b;
      EXPECT_NEAR((minX + maxX) / 2.0, 15.5, 2.5) << a << "," << b;
      EXPECT_NEAR((minY + maxY) / 2.0, 15.5, 2.5) << a << "," << b;
      EXPECT_GE(maxY - minY + 1, 14) << "font of 24 pixels";
      EXPECT_LE(maxY - minY + 1, 22);
    }
}

TEST_F(TextureTest, TemplateMatchesPlainDrawing) {
  struct Case {
    int I, J;
    bool divided;
  } cases[] = {{33, 33, true}, {17, 65, true}, {65, 33, true}, {65, 33, false}, {129, 17, false},
               {6, 9, true},   {3, 3, true},   {2, 5, true},   {257, 9, true}};
  for (const Case& c : cases) {
    options.DividedHorizontal = c.divided;
    auto cs = shape(c.I, c.J);
    TTextures tx;
    TextureTemplateDraw(tx, *cs, options);
    const QImage ref = referenceTemplate(*cs, options.DividedHorizontal);
    const Diff d = compare(tx.TextureWork, ref, 3);
    EXPECT_EQ(d.over, 0) << c.I << "x" << c.J << " max " << d.max;
    EXPECT_EQ(tx.TextureImage, tx.TextureWork);
  }
}

// The template drawn band by band for the PNG encoder is the template bitmap, pixel for
// pixel, on grids whose height is and is not a whole number of bands, with the prims cut
// either way; the row before each row asked for is still there, and both give one file.
TEST_F(TextureTest, TemplateRowsAreTheTemplateImage) {
  struct Case {
    int I, J;
    bool divided;
  } cases[] = {{33, 33, true}, {65, 33, false}, {17, 65, true},   {6, 6, true},
               {2, 5, true},   {33, 12, false}, {129, 12, false}, {129, 12, true}};
  for (const Case& c : cases) {
    options.DividedHorizontal = c.divided;
    auto cs = shape(c.I, c.J);
    const QImage image = TextureTemplateImage(*cs, options);
    TextureTemplateRows rows(*cs, options);
    ASSERT_EQ(QSize(rows.width(), rows.height()), image.size()) << c.I << "x" << c.J;
    EXPECT_TRUE(rows.alpha());
    EXPECT_EQ(rows.dotsPerMeterX(), image.dotsPerMeterX());
    EXPECT_EQ(rows.dotsPerMeterY(), image.dotsPerMeterY());
    const std::size_t bytes = std::size_t(image.width()) * 4;
    const std::uint32_t* above = nullptr;
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
      const std::uint32_t* row = rows.row(y);
      wrong += std::memcmp(row, image.constScanLine(y), bytes) != 0;
      if (above) wrong += std::memcmp(above, image.constScanLine(y - 1), bytes) != 0;
      above = row;
    }
    rows.finished();
    EXPECT_EQ(wrong, 0) << c.I << "x" << c.J;
    TextureTemplateRows again(*cs, options);
    EXPECT_EQ(EncodePng(again), EncodePng(image)) << c.I << "x" << c.J;
  }
}

TEST_F(TextureTest, MultiPrimBands) {
  // 65 x 33 cut horizontally: two prims 16 rows (256 pixels) high, white on top.
  auto cs = shape(65, 33);
  TTextures tx;
  TextureReset(tx, *cs, options, marks);
  dump(tx.TextureImage, "template_65x33_divided.png");
  ASSERT_EQ(tx.TextureImage.size(), QSize(1024, 512));
  EXPECT_EQ(px(tx.TextureImage, 20, 34), kWhite);
  EXPECT_EQ(px(tx.TextureImage, 20, 256 + 34), kGrey);
  EXPECT_EQ(px(tx.TextureImage, 1000, 256 + 34), kGrey);
  EXPECT_EQ(px(tx.TextureImage, 20, 255), kGreen);  // row 16
  EXPECT_EQ(px(tx.TextureImage, 20, 256), kGreen);
  EXPECT_EQ(px(tx.TextureImage, 511, 34), kRed);  // column 32 is no boundary here

  // Cut vertically: bands along x, boundaries on columns 0, 32, 64.
  options.DividedHorizontal = false;
  cs = shape(65, 33);
  TextureReset(tx, *cs, options, marks);
  dump(tx.TextureImage, "template_65x33_vertical.png");
  EXPECT_EQ(px(tx.TextureImage, 20, 34), kWhite);
  EXPECT_EQ(px(tx.TextureImage, 512 + 20, 34), kGrey);
  EXPECT_EQ(px(tx.TextureImage, 511, 34), kGreen);
  EXPECT_EQ(px(tx.TextureImage, 512, 34), kGreen);
  EXPECT_EQ(px(tx.TextureImage, 34, 255), kRed);

  // Four prims of 16 rows: white, grey, white, grey from the top.
  options.DividedHorizontal = true;
  cs = shape(65, 65);
  TextureReset(tx, *cs, options, marks);
  for (int band = 0; band < 4; ++band)
    EXPECT_EQ(px(tx.TextureImage, 20, 256 * band + 34), band % 2 ? kGrey : kWhite) << band;
}

TEST_F(TextureTest, PreviewWithoutOverlayIsTheImage) {
  auto cs = shape(33, 33);
  for (int i = 0; i < 33; ++i) cs->SP[i][5] = true;
  TTextures tx;
  options.DispMesh = false;
  TextureReset(tx, *cs, options, marks);
  EXPECT_EQ(tx.TexturePreview, tx.TextureImage);
  options.DispMesh = true;
  TextureRefresh(tx, *cs, options, marks);
  EXPECT_NE(tx.TexturePreview, tx.TextureImage);
  // The image itself is never drawn on.
  EXPECT_EQ(tx.TextureImage, tx.TextureWork);
  options.DispMesh = false;
  TextureRefresh(tx, *cs, options, marks);
  EXPECT_EQ(tx.TexturePreview, tx.TextureImage);
}

TEST_F(TextureTest, OverlayMatchesPlainDrawing) {
  struct Case {
    int I, J;
    TScType type;
  } cases[] = {{33, 33, SCTYPE_SPHERE},
               {17, 65, SCTYPE_TORUS},
               {65, 33, SCTYPE_PLANE},
               {9, 9, SCTYPE_CYLINDER}};
  for (const Case& c : cases) {
    auto cs = shape(c.I, c.J, c.type);
    for (int i = 0; i < c.I; ++i)
      for (int j = 0; j < c.J; ++j) {
        cs->SP[i][j] = (i + 2 * j) % 3 == 0;
        cs->RP[i][j] = (i * j) % 5 == 1;
      }
    marks.ColumnMarks.fill(crSelected);
    marks.RowMarks.fill(crNone);
    marks.ColumnMarks[2] = crCurrent;
    marks.ColumnMarks[c.I - 1] = crCurrent;
    marks.RowMarks[0] = crCurrent;
    marks.RowMarks[c.J / 2] = crCurrent;
    TTextures tx;
    TextureReset(tx, *cs, options, marks);
    QImage ref = tx.TextureImage.copy();
    referenceOverlay(ref, *cs, options.DividedHorizontal, marks);
    const Diff d = compare(tx.TexturePreview, ref, 3);
    EXPECT_EQ(d.over, 0) << c.I << "x" << c.J << " max " << d.max;
    if (c.I == 33) {
      dump(tx.TexturePreview, "overlay_33x33.png");
      dump(ref, "overlay_33x33_reference.png");
    }
  }
}

TEST_F(TextureTest, OverlayColoursAtKnownPixels) {
  auto cs = shape(33, 33);
  marks.ColumnMarks[5] = crCurrent;
  marks.RowMarks[10] = crCurrent;
  cs->SP[2][30] = true;  // point at (32, 32)
  cs->RP[2][30] = true;
  cs->RP[6][30] = true;  // locked only, at (96, 32)
  TTextures tx;
  TextureReset(tx, *cs, options, marks);
  const QImage& t = tx.TexturePreview;
  dump(t, "overlay_marks_33x33.png");
  // Current column 5 (x = 80): orange at 76..78 and 81..83.
  for (int x : {76, 77, 78, 81, 82, 83}) EXPECT_EQ(px(t, x, 37), kOrange) << x;
  EXPECT_NE(px(t, 75, 37), kOrange);
  EXPECT_NE(px(t, 84, 37), kOrange);
  EXPECT_EQ(px(t, 80, 37), kLineGrey);  // the 2-pixel grid line of column 5
  // Current row 10 (y = 352): orange rows 348..350 and 353..355.
  for (int y : {348, 349, 350, 353, 354, 355}) EXPECT_EQ(px(t, 37, y), kOrange) << y;
  // A 2-pixel line: full colour on its pixel, half on each side (on the left over the
  // template's own blue line pixel).
  EXPECT_EQ(px(t, 64, 37), kBlue);
  EXPECT_EQ(px(t, 63, 37), kBlue);
  EXPECT_LE(channelDiff(px(t, 65, 37), qRgb(127, 127, 255)), 2);
  // Selected and locked: red dot with a cyan rim.
  EXPECT_EQ(px(t, 32, 32), kRed);
  EXPECT_LE(channelDiff(px(t, 38, 32), kCyan), 8);
  EXPECT_EQ(px(t, 36, 32), kRed);
  // Locked only: cyan.
  EXPECT_EQ(px(t, 96, 32), kCyan);
  EXPECT_EQ(px(t, 101, 32), kCyan);
}

TEST_F(TextureTest, SelectAllDotsEveryPointIncludingSeams) {
  for (TScType type : {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_CYLINDER, SCTYPE_PLANE}) {
    auto cs = shape(17, 17, type);
    TTextures tx;
    TextureReset(tx, *cs, options, marks);
    const QImage before = tx.TexturePreview.copy();
    for (int i = 0; i < 17; ++i)
      for (int j = 0; j < 17; ++j) cs->SP[i][j] = true;
    CSSelStitchOr(*cs);
    CSCountSelected(*cs);
    TextureRefresh(tx, *cs, options, marks);
    if (type == SCTYPE_SPHERE) dump(tx.TexturePreview, "select_all_17x17.png");
    const QImage& t = tx.TexturePreview;
    for (int i = 0; i < 17; ++i)
      for (int j = 0; j < 17; ++j) {
        const int cx = 16 * i, cy = 16 * (16 - j);
        int newRed = 0;
        for (int y = cy - 5; y <= cy + 5; ++y)
          for (int x = cx - 5; x <= cx + 5; ++x)
            if (x >= 0 && y >= 0 && x < t.width() && y < t.height() && px(t, x, y) == kRed &&
                px(before, x, y) != kRed)
              ++newRed;
        EXPECT_GE(newRed, 6) << "point " << i << "," << j;
      }
  }
}

TEST_F(TextureTest, SizeFollowsTheGrid) {
  auto cs = shape(33, 33);
  TTextures tx;
  TextureSizeSet(tx, *cs);
  EXPECT_EQ(tx.TextureWork.size(), QSize(512, 512));
  EXPECT_EQ(tx.TexturePreview.pixel(3, 3), 0u);  // a new bitmap is transparent
  TextureReset(tx, *cs, options, marks);
  const QImage old = tx.TextureImage.copy();
  TextureSizeSet(tx, *cs);  // same size: untouched
  EXPECT_EQ(tx.TextureImage, old);

  CSNew(*cs, SCTYPE_SPHERE, 17, 65, {});  // as after an undo to another grid size
  TextureSizeSet(tx, *cs);
  for (const QImage* img : {&tx.TextureWork, &tx.TextureImage, &tx.TexturePreview}) {
    EXPECT_EQ(img->size(), QSize(256, 1024));
    EXPECT_EQ(img->format(), QImage::Format_ARGB32);
  }
  // The old picture is kept, scaled, until the next reset.
  EXPECT_EQ(qAlpha(tx.TextureImage.pixel(100, 100)), 255);
  TextureReset(tx, *cs, options, marks);
  EXPECT_EQ(compare(tx.TextureImage, referenceTemplate(*cs, options.DividedHorizontal), 3).over, 0);
}

TEST_F(TextureTest, LabelsOnTransparentBitmap) {
  // BlockLabels on a picture that is not opaque must blend correctly too.
  auto cs = shape(9, 9);
  QImage img(128, 128, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  BlockLabels(img, *cs);
  QImage ref(128, 128, QImage::Format_ARGB32);
  ref.fill(Qt::transparent);
  referenceLabels(ref, *cs);
  const Diff d = compare(img, ref, 3);
  EXPECT_EQ(d.over, 0) << d.max;
  int ink = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) ink += qAlpha(img.pixel(x, y)) > 128;
  EXPECT_GT(ink, 100);
}

// Grids whose label cells all differ in size (48, 40, 37, 36, 35 and 32 pixels wide): more
// sizes than a label cache keeps, so drawing them in turn drops and renders atlases again.
struct CellSizeGrid {
  int I, J;
};
constexpr CellSizeGrid kCellSizeGrids[] = {{4, 4},   {6, 6},   {8, 8}, {10, 10},
                                           {12, 12}, {33, 33}, {4, 4}, {6, 6}};

// The previews of kCellSizeGrids, drawn in turn by one set of bitmaps.
std::vector<QImage> previewsInTurn() {
  std::vector<QImage> out;
  TTextures tx;
  for (const CellSizeGrid& g : kCellSizeGrids) {
    auto cs = NewTCS();
    CSNew(*cs, SCTYPE_SPHERE, g.I, g.J, TGridOptions{});
    for (int i = 0; i < g.I; ++i) cs->SP[i][1] = true;
    TextureSizeSet(tx, *cs);
    TextureReset(tx, *cs, PreviewOptions{}, TLatheMarks{});
    out.push_back(tx.TexturePreview.copy());
  }
  return out;
}

TEST_F(TextureTest, LabelAtlasesBelongToTheirTextures) {
  // Whatever a texture's cache has seen before, its pictures are those of a fresh one.
  const std::vector<QImage> inTurn = previewsInTurn();
  for (std::size_t k = 0; k < inTurn.size(); ++k) {
    const CellSizeGrid g = kCellSizeGrids[k];
    auto cs = NewTCS();
    CSNew(*cs, SCTYPE_SPHERE, g.I, g.J, TGridOptions{});
    for (int i = 0; i < g.I; ++i) cs->SP[i][1] = true;
    TTextures fresh;
    TextureReset(fresh, *cs, PreviewOptions{}, TLatheMarks{});
    EXPECT_EQ(inTurn[k], fresh.TexturePreview) << g.I << "x" << g.J << " after " << k;
    EXPECT_EQ(TextureTemplateImage(*cs, PreviewOptions{}), fresh.TextureImage) << g.I << "x" << g.J;
  }

  // Two painters at once, each with its own cache, draw exactly what one draws alone. A few
  // rounds each, so that one drops and renders atlases while the other blends its own.
  std::vector<QImage> a, b;
  std::thread first([&a] {
    for (int r = 0; r < 4; ++r) a = previewsInTurn();
  });
  std::thread second([&b] {
    for (int r = 0; r < 4; ++r) b = previewsInTurn();
  });
  first.join();
  second.join();
  ASSERT_EQ(a.size(), inTurn.size());
  ASSERT_EQ(b.size(), inTurn.size());
  for (std::size_t k = 0; k < inTurn.size(); ++k) {
    EXPECT_EQ(a[k], inTurn[k]) << k;
    EXPECT_EQ(b[k], inTurn[k]) << k;
  }
}

TEST_F(TextureTest, LoadScalesThePictureToTheTexture) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // 2 x 2 corners: the corner-aligned Lanczos resize keeps them exactly, so the corners
  // show that the picture is neither flipped nor turned.
  QImage corners(2, 2, QImage::Format_ARGB32);
  corners.setPixel(0, 0, 0xFFFF0000u);
  corners.setPixel(1, 0, 0xFF00FF00u);
  corners.setPixel(0, 1, 0xFF0000FFu);
  corners.setPixel(1, 1, 0xFFFFFF00u);
  const QString path = dir.filePath(QStringLiteral("corners.png"));
  ASSERT_TRUE(corners.save(path));

  auto cs = shape(17, 33);
  TTextures tx;
  TextureReset(tx, *cs, options, marks);
  QString status;
  ASSERT_TRUE(TextureLoad(tx, *cs, path, options, marks, &status));
  EXPECT_EQ(status, QStringLiteral("Texture:corners.png"));
  const QImage& t = tx.TextureImage;
  ASSERT_EQ(t.size(), QSize(256, 512));
  EXPECT_EQ(t.format(), QImage::Format_ARGB32);
  EXPECT_EQ(t.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(t.pixel(255, 0), 0xFF00FF00u);
  EXPECT_EQ(t.pixel(0, 511), 0xFF0000FFu);
  EXPECT_EQ(t.pixel(255, 511), 0xFFFFFF00u);
  EXPECT_EQ(tx.TextureWork, tx.TextureImage);
  EXPECT_TRUE(tx.Opaque);
  // The overlay goes on the preview copy only.
  QImage ref = t.copy();
  referenceOverlay(ref, *cs, options.DividedHorizontal, marks);
  EXPECT_EQ(compare(tx.TexturePreview, ref, 3).over, 0);
  dump(tx.TexturePreview, "loaded_overlay_17x33.png");
}

TEST_F(TextureTest, LoadTranslucentPictureKeepsItsAlpha) {
  QTemporaryDir dir;
  QImage pic(8, 8, QImage::Format_ARGB32);
  pic.fill(qRgba(0, 0, 255, 100));
  const QString path = dir.filePath(QStringLiteral("glass.png"));
  ASSERT_TRUE(pic.save(path));
  auto cs = shape(9, 9);
  TTextures tx;
  ASSERT_TRUE(TextureLoad(tx, *cs, path, options, marks));
  EXPECT_FALSE(tx.Opaque);
  EXPECT_LE(channelDiff(tx.TextureImage.pixel(60, 60), qRgba(0, 0, 255, 100)), 1);
  // Reference: the canvas on premultiplied pixels, where it blends by the book (on
  // non-premultiplied ARGB32 its text blending is not plain source-over).
  QImage ref = tx.TextureImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  referenceOverlay(ref, *cs, options.DividedHorizontal, marks);
  ref = ref.convertToFormat(QImage::Format_ARGB32);
  // Going through premultiplied pixels and back costs a little precision at alpha 100.
  const Diff d = compare(tx.TexturePreview, ref, 6);
  EXPECT_EQ(d.over, 0) << d.max;
}

TEST_F(TextureTest, LoadFailuresKeepOrBlankTheTexture) {
  QTemporaryDir dir;
  auto cs = shape(33, 33);
  TTextures tx;
  TextureReset(tx, *cs, options, marks);
  const QImage before = tx.TextureImage.copy();
  const QImage beforePreview = tx.TexturePreview.copy();

  // A file that cannot be decoded: an error, and the texture stays.
  const QString broken = dir.filePath(QStringLiteral("broken.png"));
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n not really");
  }
  EXPECT_FALSE(TextureLoad(tx, *cs, broken, options, marks));
  EXPECT_FALSE(TextureLoad(tx, *cs, dir.filePath(QStringLiteral("missing.tga")), options, marks));
  EXPECT_EQ(tx.TextureImage, before);
  EXPECT_EQ(tx.TexturePreview, beforePreview);

  // An extension the bitmap layer does not read: a blank texture of the right size.
  const QString other = dir.filePath(QStringLiteral("picture.gif"));
  {
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("GIF89a");
  }
  QString status;
  ASSERT_TRUE(TextureLoad(tx, *cs, other, options, marks, &status));
  EXPECT_EQ(status, QStringLiteral("Texture:picture.gif"));
  EXPECT_EQ(tx.TextureImage.size(), QSize(512, 512));
  EXPECT_EQ(tx.TextureImage.pixel(100, 100), 0u);
  EXPECT_FALSE(tx.Opaque);
  options.DispMesh = false;
  TextureRefresh(tx, *cs, options, marks);
  EXPECT_EQ(tx.TexturePreview, tx.TextureImage);
}

TEST_F(TextureTest, LoadTgaTexture) {
  QTemporaryDir dir;
  TFMXBitmapEx bmp;
  bmp.Image = QImage(64, 32, QImage::Format_ARGB32);
  bmp.Image.fill(0xFF336699u);
  const QString path = dir.filePath(QStringLiteral("tex.TGA"));
  ASSERT_TRUE(bmp.SaveToFileEx(path));
  auto cs = shape(33, 17);
  TTextures tx;
  ASSERT_TRUE(TextureLoad(tx, *cs, path, options, marks));
  ASSERT_EQ(tx.TextureImage.size(), QSize(512, 256));
  EXPECT_EQ(tx.TextureImage.pixel(300, 200), 0xFF336699u);
}

// --- the preview kept only at the size a 3-D view shows it ---

// The preview a texture keeps at full size, reduced as a view would reduce it.
QImage shrunkPreview(const TTextures& full, int maxSide) {
  const QImage& p = full.TexturePreview;
  QImage out;
  TextureShrinkInto(p, TextureShrinkFactor(p.width(), p.height(), maxSide), out);
  return out;
}

TEST_F(TextureTest, ReducedPreviewIsTheFullOneShrunk) {
  QTemporaryDir dir;
  QImage glass(8, 8, QImage::Format_ARGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) glass.setPixel(x, y, qRgba(30 * x, 20 * y, 200, 60 + 20 * x));
  const QString glassPath = dir.filePath(QStringLiteral("glass.png"));
  ASSERT_TRUE(glass.save(glassPath));

  struct Case {
    int I, J;
    bool divided, dispMesh, translucent;
    int maxSide;  // 4096 and more: factor 1
  } cases[] = {
      {33, 33, false, true, false, 100},    {33, 33, false, false, false, 100},
      {257, 257, false, true, false, 1000}, {257, 257, true, true, false, 300},
      {17, 65, false, true, false, 64},     {129, 9, true, true, false, 50},
      {33, 17, false, true, true, 128},     {9, 9, false, true, false, 4096},
      {65, 65, false, false, true, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.I << "x" << c.J << " side " << c.maxSide << (c.divided ? " divided" : "")
                 << (c.dispMesh ? " overlay" : "") << (c.translucent ? " translucent" : ""));
    options.DividedHorizontal = c.divided;
    options.DispMesh = c.dispMesh;
    auto cs = shape(c.I, c.J);
    for (int i = 0; i < c.I; ++i)
      for (int j = 0; j < c.J; ++j) {
        cs->SP[i][j] = (i + 3 * j) % 7 == 0;
        cs->RP[i][j] = (2 * i + j) % 11 == 1;
      }
    marks.ColumnMarks.fill(crNone);
    marks.RowMarks.fill(crNone);
    marks.ColumnMarks[1] = crCurrent;
    marks.RowMarks[c.J - 1] = crCurrent;
    marks.RowMarks[c.J / 2] = crCurrent;

    TTextures full, reduced;
    reduced.PreviewMaxSide = c.maxSide;
    TextureReset(full, *cs, options, marks);
    TextureReset(reduced, *cs, options, marks);
    // A reset only records the template: no full-size bitmap exists.
    EXPECT_TRUE(reduced.TexturePreview.isNull());
    EXPECT_TRUE(reduced.TextureWork.isNull());
    EXPECT_TRUE(TextureIsTemplateOf(reduced, *cs, options));
    EXPECT_EQ(reduced.TexturePreviewReduced, shrunkPreview(full, c.maxSide));

    // Marks moved, drawn from the template still only recorded.
    marks.RowMarks[0] = crCurrent;
    cs->SP[0][0] = cs->RP[c.I - 1][c.J - 1] = true;
    TextureRefresh(full, *cs, options, marks);
    TextureRefresh(reduced, *cs, options, marks);
    EXPECT_EQ(reduced.TexturePreviewReduced, shrunkPreview(full, c.maxSide));

    // The flags of two rows alone changed: only the bands their dots reach are made again.
    for (int i = 0; i < c.I; i += 3) cs->SP[i][c.J / 3] = !cs->SP[i][c.J / 3];
    cs->RP[1][c.J / 3 + 1] = !cs->RP[1][c.J / 3 + 1];
    TextureRefresh(full, *cs, options, marks);
    TextureRefreshRows(reduced, *cs, options, marks, c.J / 3, c.J / 3 + 1);
    EXPECT_EQ(reduced.TexturePreviewReduced, shrunkPreview(full, c.maxSide));

    // Materialised, the template is the one drawn at once; the preview then comes from it.
    TextureMaterialise(reduced);
    EXPECT_FALSE(reduced.Deferred);
    EXPECT_EQ(reduced.TextureImage, full.TextureImage);
    TextureRefresh(reduced, *cs, options, marks);
    EXPECT_EQ(reduced.TexturePreviewReduced, shrunkPreview(full, c.maxSide));

    if (c.translucent) {
      ASSERT_TRUE(TextureLoad(full, *cs, glassPath, options, marks));
      ASSERT_TRUE(TextureLoad(reduced, *cs, glassPath, options, marks));
      ASSERT_FALSE(reduced.Opaque);
      EXPECT_TRUE(reduced.TexturePreview.isNull());
      EXPECT_EQ(reduced.TexturePreviewReduced, shrunkPreview(full, c.maxSide));
    }
    // Asked for whole, the preview is the one the full texture keeps.
    TextureComplete(reduced, *cs, options, marks);
    EXPECT_EQ(reduced.TexturePreview, full.TexturePreview);
  }
}

TEST_F(TextureTest, RecordedTemplateKeepsTheGridItWasMadeFor) {
  // A template recorded for one grid and scaled when the grid changes (an undo to another
  // size) is the drawn template scaled, as when the texture is kept whole.
  auto cs = shape(33, 33);
  TTextures full, reduced;
  reduced.PreviewMaxSide = 256;
  TextureReset(full, *cs, options, marks);
  TextureReset(reduced, *cs, options, marks);

  cs->TopCapRow = 3;  // the shape moved on: a writer would draw another template
  EXPECT_FALSE(TextureIsTemplateOf(reduced, *cs, options));
  cs->TopCapRow = 24;
  options.DividedHorizontal = !options.DividedHorizontal;
  EXPECT_FALSE(TextureIsTemplateOf(reduced, *cs, options));
  options.DividedHorizontal = !options.DividedHorizontal;
  EXPECT_TRUE(TextureIsTemplateOf(reduced, *cs, options));

  TextureSizeSet(full, *cs);  // same size: stays recorded
  TextureSizeSet(reduced, *cs);
  EXPECT_TRUE(reduced.Deferred);

  CSNew(*cs, SCTYPE_SPHERE, 17, 65, {});
  TextureSizeSet(full, *cs);
  TextureSizeSet(reduced, *cs);
  EXPECT_FALSE(reduced.Deferred);
  EXPECT_EQ(reduced.TextureImage, full.TextureImage);
  EXPECT_TRUE(reduced.TexturePreview.isNull());  // not kept whole
  TextureRefresh(full, *cs, options, marks);
  TextureRefresh(reduced, *cs, options, marks);
  EXPECT_EQ(reduced.TexturePreviewReduced, shrunkPreview(full, 256));
}
