#include "preview/texture.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "files/file_naming.h"
#include "image/bitmap_ex.h"
#include "image/image_alloc.h"
#include "model/marks.h"
#include "preview/texture_raster.h"
#include "preview/texture_shrink.h"
#include "preview/texture_sprites.h"

namespace turnel {

namespace {

constexpr int kPx = kTexturePixelsPerFace;
constexpr std::uint32_t kBandWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBandGrey = 0xFFDDDDDDu;
constexpr std::uint32_t kCurrentMark = 0xFFEF810Fu;
constexpr TColor kPrimBoundary = 0xFF00FF00u;
constexpr TColor kTopCap = 0xFFFF00FFu;
constexpr TColor kLine8 = 0xFFFF0000u;
constexpr TColor kLine4 = 0xFF0000FFu;
constexpr TColor kLineOdd = 0xFF808080u;
constexpr TColor kLineEven = 0xFF000000u;

bool allOpaque(const QImage& img) {
  if (!img.hasAlphaChannel()) return true;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(row[x]) != 255) return false;
  }
  return true;
}

// dst := src as an independent ARGB32 bitmap, reusing dst's pixel buffer when it can.
void copyInto(QImage& dst, const QImage& src) {
  if (src.isNull()) {
    dst = QImage();
    return;
  }
  if (dst.size() == src.size() && dst.format() == QImage::Format_ARGB32 &&
      src.format() == QImage::Format_ARGB32 && dst.isDetached() &&
      dst.bytesPerLine() == src.bytesPerLine()) {
    std::memcpy(dst.bits(), src.constBits(), static_cast<size_t>(src.sizeInBytes()));
    return;
  }
  if (src.format() == QImage::Format_ARGB32) {
    QImage fresh = NewArgb32Image(src.width(), src.height());
    if (!fresh.isNull() && fresh.bytesPerLine() == src.bytesPerLine()) {
      std::memcpy(fresh.bits(), src.constBits(), static_cast<size_t>(src.sizeInBytes()));
      dst = std::move(fresh);
      return;
    }
  }
  dst = src.convertToFormat(QImage::Format_ARGB32);
  if (dst.constBits() == src.constBits()) dst.detach();
}

// A bitmap of w x h whose pixels the caller writes whole: the old one when it fits, else a
// fresh one in huge pages, not cleared.
void ensureSize(QImage& img, int w, int h) {
  if (img.width() == w && img.height() == h && img.format() == QImage::Format_ARGB32 &&
      img.isDetached())
    return;
  img = NewArgb32Image(w, h);
  if (img.isNull()) img = QImage(w, h, QImage::Format_ARGB32);
}

// The labels on a canvas whose first row is texture row `top` (a band of the texture).
void drawLabels(TextureCanvas& canvas, const TextureTemplateSpec& g, LabelAtlasCache& labels,
                int top = 0) {
  const int W = g.W, H = g.H;
  const int blocksI = (g.I - 1) / 2, blocksJ = (g.J - 1) / 2;
  // A grid of one face along a direction has no 2 x 2 block, hence no labels.
  if (blocksI <= 0 || blocksJ <= 0) return;
  const int cw = W / blocksI, ch = H / blocksJ;
  if (cw <= 0 || ch <= 0) return;
  const TSprite& atlas = labels.Atlas(cw, ch);
  // The labels repeat every 16 blocks: blend whole 16 x 16 atlas tiles, the last ones cut.
  for (int b0 = 0; b0 < blocksJ; b0 += 16) {
    const int nb = std::min(16, blocksJ - b0);
    if (b0 * ch >= top + canvas.height() || (b0 + nb) * ch <= top) continue;
    for (int a0 = 0; a0 < blocksI; a0 += 16) {
      const int na = std::min(16, blocksI - a0);
      canvas.blend(atlas, QPoint(a0 * cw, b0 * ch - top), QRect(0, 0, na * cw, nb * ch));
    }
  }
}

// y of grid row j of a grid of J rows on the texture.
int rowY(int J, int j) { return kPx * (J - 1 - j); }

TColor lineColor(int span, int topCapRow, int k, int n, GridDirection direction, bool divided) {
  const bool boundary = span > 0 && n - 1 != span && k % span == 0;
  if (direction == GridDirection::Columns) {
    if (boundary && !divided) return kPrimBoundary;
  } else {
    if (boundary && divided) return kPrimBoundary;
    if (k == topCapRow) return kTopCap;
  }
  if (k % 8 == 0) return kLine8;
  if (k % 4 == 0) return kLine4;
  if (k % 2 != 0) return kLineOdd;
  return kLineEven;
}

}  // namespace

TColor GridLineColor(const TCS& cs, int k, int n, GridDirection direction, bool divided) {
  return lineColor(cs.PrimSpan, cs.TopCapRow, k, n, direction, divided);
}

TextureTemplateSpec TemplateSpecOf(const TCS& cs, const PreviewOptions& options) {
  return {cs.CPMaxI,   cs.CPMaxJ,    cs.TextureWidth,          cs.TextureHeight,
          cs.PrimSpan, cs.TopCapRow, options.DividedHorizontal};
}

void TextureSizeSet(TTextures& tx, const TCS& cs) {
  const int w = cs.TextureWidth, h = cs.TextureHeight;
  if (tx.Deferred && (tx.PreviewMaxSide <= 0 || tx.Deferred->W != w || tx.Deferred->H != h))
    TextureMaterialise(tx);  // the old template is scaled, as a drawn one would be
  if (tx.Deferred) return;
  const bool shared = tx.TextureImage.constBits() == tx.TextureWork.constBits();
  for (QImage* img : {&tx.TextureWork, &tx.TextureImage, &tx.TexturePreview}) {
    if (img == &tx.TexturePreview && tx.PreviewMaxSide > 0) continue;  // not kept
    if (img->width() == w && img->height() == h && img->format() == QImage::Format_ARGB32) continue;
    if (img == &tx.TextureImage && shared && !tx.TextureWork.isNull()) {
      tx.TextureImage = tx.TextureWork;  // scaled once
      continue;
    }
    if (img->isNull()) {
      ensureSize(*img, w, h);
      img->fill(Qt::transparent);
      if (img == &tx.TextureImage) tx.Opaque = false;
    } else {
      *img = img->convertToFormat(QImage::Format_ARGB32)
                 .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
  }
}

namespace {

// Rows [top, top + band.height()) of the template into band, a bitmap as wide as the
// texture; every pixel is written, and all opaque.
void templateDrawBand(QImage& band, int top, const TextureTemplateSpec& g,
                      LabelAtlasCache& labels) {
  const int I = g.I, J = g.J, W = g.W, H = g.H;
  const bool divided = g.Divided;
  TextureCanvas canvas(band, true);
  // Background and column lines are the same on every pixel row of a band: build the
  // row once per band colour and copy it down.
  const bool multi = (I - 1) * (J - 1) > 1024;
  std::vector<std::uint32_t> whiteRow(static_cast<size_t>(W), kBandWhite);
  if (multi && !divided) {
    // One band per prim along x, alternating white and grey.
    const int f = 1024 / (J - 1);
    for (int c = 0; c < I - 1; c += 2 * f) {
      const int x0 = std::min(W, kPx * (c + f)), x1 = std::min(W, kPx * (c + 2 * f));
      std::fill(whiteRow.begin() + x0, whiteRow.begin() + x1, kBandGrey);
    }
  }
  std::vector<std::uint32_t> greyRow(static_cast<size_t>(W), kBandGrey);
  // Each grid line is the pair of pixel lines that meet at it (one at the edges).
  for (int i = 0; i < I; ++i) {
    const TColor c =
        lineColor(g.PrimSpan, g.TopCapRow, I - 1 - i, I, GridDirection::Columns, divided);
    for (int x : {kPx * i - 1, kPx * i}) {
      if (x < 0 || x >= W) continue;
      whiteRow[x] = c;
      greyRow[x] = c;
    }
  }
  // With horizontal division the bands run along y: f rows of faces each, from the top.
  const int bandPx = (multi && divided) ? kPx * (1024 / (I - 1)) : 0;
  for (int y = 0; y < canvas.height(); ++y) {
    const bool grey = bandPx > 0 && ((top + y) / bandPx) % 2 == 1;
    std::memcpy(canvas.row(y), (grey ? greyRow : whiteRow).data(), static_cast<size_t>(W) * 4);
  }
  for (int j = 0; j < J; ++j) {
    const int y = rowY(J, j);
    if (y < top - 1 || y > top + canvas.height()) continue;
    const TColor c = lineColor(g.PrimSpan, g.TopCapRow, j, J, GridDirection::Rows, divided);
    if (y > 0) canvas.fill(QRect(0, y - 1 - top, W, 1), c);
    if (y < H) canvas.fill(QRect(0, y - top, W, 1), c);
  }
  drawLabels(canvas, g, labels, top);
}

// The template into img, brought to the texture size first.
void templateDrawInto(QImage& img, const TextureTemplateSpec& g, LabelAtlasCache& labels) {
  ensureSize(img, g.W, g.H);
  templateDrawBand(img, 0, g, labels);
}

// The resolution a new bitmap gets, which the template's PNG carries.
int newImageDotsPerMeter(bool x) {
  const QImage probe(1, 1, QImage::Format_ARGB32);
  return x ? probe.dotsPerMeterX() : probe.dotsPerMeterY();
}

}  // namespace

namespace {

void templateDraw(TTextures& tx, const TextureTemplateSpec& g) {
  tx.Deferred.reset();
  tx.TextureImage = QImage();  // drop the share, so that the template is drawn in place
  templateDrawInto(tx.TextureWork, g, tx.Labels);
  tx.TextureImage = tx.TextureWork;
  tx.Opaque = true;
}

}  // namespace

void TextureTemplateDraw(TTextures& tx, const TCS& cs, const PreviewOptions& options) {
  templateDraw(tx, TemplateSpecOf(cs, options));
}

void TextureMaterialise(TTextures& tx) {
  if (tx.Deferred) templateDraw(tx, *tx.Deferred);
}

bool TextureIsTemplateOf(const TTextures& tx, const TCS& cs, const PreviewOptions& options) {
  return tx.Deferred && *tx.Deferred == TemplateSpecOf(cs, options);
}

QImage TextureTemplateImage(const TCS& cs, const PreviewOptions& options) {
  QImage img;
  LabelAtlasCache labels;
  templateDrawInto(img, TemplateSpecOf(cs, options), labels);
  return img;
}

TextureTemplateRows::TextureTemplateRows(const TCS& cs, const PreviewOptions& options)
    : PngRows(cs.TextureWidth, cs.TextureHeight, true, newImageDotsPerMeter(true),
              newImageDotsPerMeter(false)),
      spec_(TemplateSpecOf(cs, options)) {}

const std::uint32_t* TextureTemplateRows::row(int y) {
  const std::size_t bandPixels = std::size_t(width()) * kBandRows;
  if (rows_ == 0 || y < top_ || y >= top_ + rows_) {
    if (bands_.empty()) bands_.resize(2 * bandPixels);
    // The next band goes to the other half: the row above stays where it was.
    current_ ^= 1;
    top_ = y;
    rows_ = std::min(kBandRows, height() - y);
    QImage band(reinterpret_cast<uchar*>(bands_.data() + current_ * bandPixels), width(), rows_,
                qsizetype(width()) * 4, QImage::Format_ARGB32);
    templateDrawBand(band, top_, spec_, labels_);
  }
  return bands_.data() + current_ * bandPixels + std::size_t(y - top_) * std::size_t(width());
}

void TextureTemplateRows::finished() {
  decltype(bands_)().swap(bands_);
  rows_ = 0;
}

void BlockLabels(QImage& bitmap, const TCS& cs) {
  if (bitmap.isNull()) return;
  TextureCanvas canvas(bitmap, allOpaque(bitmap));
  LabelAtlasCache labels;
  drawLabels(canvas, TemplateSpecOf(cs, {}), labels);
}

namespace {

// The overlay on a canvas whose first row is texture row `top` (the whole texture or a
// band of it).
void overlayDrawBand(TextureCanvas& canvas, int top, const TCS& cs, bool divided,
                     const TLatheMarks& marks, LabelAtlasCache& labels) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  const int W = cs.TextureWidth, H = cs.TextureHeight;
  const int cw = canvas.width(), chh = canvas.height();
  // Grid rows whose lines, marks or dots can reach the canvas.
  auto near = [&](int j, int reach) {
    const int y = rowY(J, j) - top;
    return y + reach >= 0 && y - reach < chh;
  };

  // 2-pixel lines centred on the middle of pixel 16·i: that pixel in full colour, the
  // pixels on either side half covered.
  auto half = [](TColor c) { return (c & 0x00FFFFFFu) | 0x80000000u; };
  {
    std::uint32_t full[kGridMax], side[kGridMax];
    for (int i = 0; i < I; ++i) {
      const TColor c = GridLineColor(cs, i, I, GridDirection::Columns, divided);
      full[i] = qPremultiply(c);
      side[i] = qPremultiply(half(c));
    }
    for (int y = 0; y < std::min(H - top, chh); ++y) {
      std::uint32_t* p = canvas.row(y);
      for (int i = 0; i < I; ++i) {
        const int x = kPx * i;
        if (x - 1 >= 0 && x - 1 < cw) p[x - 1] = TextureCanvas::over(side[i], p[x - 1]);
        if (x < cw) p[x] = TextureCanvas::over(full[i], p[x]);
        if (x + 1 < cw) p[x + 1] = TextureCanvas::over(side[i], p[x + 1]);
      }
    }
  }
  for (int j = 0; j < J; ++j) {
    if (!near(j, 1)) continue;
    const TColor c = GridLineColor(cs, j, J, GridDirection::Rows, divided);
    const int y = rowY(J, j) - top;
    canvas.fill(QRect(0, y - 1, W, 1), half(c));
    canvas.fill(QRect(0, y, W, 1), c);
    canvas.fill(QRect(0, y + 1, W, 1), half(c));
  }

  // 3-pixel lines at ±2.5 around the current column and row.
  for (int i = 0; i < I; ++i) {
    if (marks.ColumnMarks[i] != crCurrent) continue;
    canvas.fill(QRect(kPx * i - 4, -top, 3, H), kCurrentMark);
    canvas.fill(QRect(kPx * i + 1, -top, 3, H), kCurrentMark);
  }
  for (int j = 0; j < J; ++j) {
    if (marks.RowMarks[j] != crCurrent || !near(j, 4)) continue;
    const int y = rowY(J, j) - top;
    canvas.fill(QRect(0, y - 4, W, 3), kCurrentMark);
    canvas.fill(QRect(0, y + 1, W, 3), kCurrentMark);
  }

  // Dots on locked (cyan) and selected (red) points: rows j0..j1 reach the canvas.
  int j0 = J, j1 = -1;
  for (int j = 0; j < J; ++j) {
    if (!near(j, kDotSprite)) continue;
    j0 = std::min(j0, j);
    j1 = j;
  }
  for (int i = 0; i < I; ++i) {
    const auto& locked = cs.RP[i];
    const auto& selected = cs.SP[i];
    for (int j = j0; j <= j1; ++j) {
      const int kind = (locked[j] ? 1 : 0) | (selected[j] ? 2 : 0);
      if (kind == 0) continue;
      canvas.blend(DotSprite(static_cast<DotKind>(kind)),
                   QPoint(kPx * i - kDotOrigin, rowY(J, j) - kDotOrigin - top));
    }
  }

  drawLabels(canvas, TemplateSpecOf(cs, {}), labels, top);
}

// TexturePreviewReduced := the preview picture reduced to fit PreviewMaxSide, made a band
// of rows at a time from the template or TextureImage, so that the full-size picture
// never exists.
// Bands of texture rows [yLo, yHi) alone are made again when the reduced picture is kept
// at its size (the rest of it stays as it was); every band otherwise.
void previewReduce(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                   const TLatheMarks& marks, int yLo = INT_MIN, int yHi = INT_MAX) {
  const bool deferred = tx.Deferred.has_value();
  const int W = deferred ? tx.Deferred->W : tx.TextureImage.width();
  const int H = deferred ? tx.Deferred->H : tx.TextureImage.height();
  if (W <= 0 || H <= 0) {
    tx.TexturePreviewReduced = QImage();
    return;
  }
  const int factor = TextureShrinkFactor(W, H, tx.PreviewMaxSide);
  QImage& dst = tx.TexturePreviewReduced;
  if (dst.width() != W / factor || dst.height() != H / factor ||
      dst.format() != QImage::Format_ARGB32 || !dst.isDetached()) {
    dst = QImage(W / factor, H / factor, QImage::Format_ARGB32);
    yLo = INT_MIN;
    yHi = INT_MAX;
  }
  if (dst.isNull()) return;
  if (!deferred && !options.DispMesh) {
    TextureShrinkRows(tx.TextureImage, 0, H, factor, dst, 0);
    return;
  }
  // Bands of 64 rows: a multiple of every factor, and small enough to stay in the cache.
  constexpr int kBandRows = 64;
  std::vector<std::uint32_t> pixels(std::size_t(W) * kBandRows);
  for (int top = 0; top < H; top += kBandRows) {
    const int rows = std::min(kBandRows, H - top);
    if (top + rows <= yLo || top >= yHi) continue;
    QImage band(reinterpret_cast<uchar*>(pixels.data()), W, rows, qsizetype(W) * 4,
                QImage::Format_ARGB32);
    if (deferred) {
      templateDrawBand(band, top, *tx.Deferred, tx.Labels);
    } else {
      for (int y = 0; y < rows; ++y)
        std::memcpy(band.scanLine(y), tx.TextureImage.constScanLine(top + y), std::size_t(W) * 4);
    }
    if (options.DispMesh) {
      TextureCanvas canvas(band, deferred || tx.Opaque);
      overlayDrawBand(canvas, top, cs, options.DividedHorizontal, marks, tx.Labels);
    }
    TextureShrinkRows(band, 0, rows, factor, dst, top / factor);
  }
}

// TexturePreview := TextureImage, plus the overlay when options.DispMesh is on.
void previewWhole(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                  const TLatheMarks& marks) {
  copyInto(tx.TexturePreview, tx.TextureImage);
  if (options.DispMesh) MeshOverlayDraw(tx, cs, options, marks);
}

}  // namespace

void MeshOverlayDraw(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                     const TLatheMarks& marks) {
  if (tx.TexturePreview.isNull()) return;
  TextureCanvas canvas(tx.TexturePreview, tx.Opaque);
  overlayDrawBand(canvas, 0, cs, options.DividedHorizontal, marks, tx.Labels);
}

void TextureRefresh(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                    const TLatheMarks& marks) {
  if (tx.PreviewMaxSide > 0) {
    tx.TexturePreview = QImage();
    previewReduce(tx, cs, options, marks);
    return;
  }
  TextureMaterialise(tx);
  previewWhole(tx, cs, options, marks);
}

void TextureRefreshRows(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                        const TLatheMarks& marks, int jLo, int jHi) {
  if (tx.PreviewMaxSide <= 0 || tx.TexturePreviewReduced.isNull()) {
    TextureRefresh(tx, cs, options, marks);
    return;
  }
  // The dots of rows jLo..jHi reach kDotSprite pixels either side of their rows (row jHi
  // lies highest in the picture).
  const int J = cs.CPMaxJ;
  tx.TexturePreview = QImage();
  previewReduce(tx, cs, options, marks, rowY(J, jHi) - kDotSprite, rowY(J, jLo) + kDotSprite + 1);
}

QString TextureReset(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                     const TLatheMarks& marks) {
  if (tx.PreviewMaxSide > 0) {
    // Drawn where it is shown; the bitmaps are made when something asks for them.
    tx.Deferred = TemplateSpecOf(cs, options);
    tx.TextureWork = QImage();
    tx.TextureImage = QImage();
    tx.Opaque = true;
  } else {
    TextureTemplateDraw(tx, cs, options);
  }
  TextureRefresh(tx, cs, options, marks);
  return QStringLiteral("Texture:Initial Data");
}

void TextureComplete(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                     const TLatheMarks& marks) {
  TextureMaterialise(tx);
  if (tx.PreviewMaxSide > 0 && tx.TexturePreview.isNull() && !tx.TextureImage.isNull())
    previewWhole(tx, cs, options, marks);
}

FileResult TextureLoad(TTextures& tx, const TCS& cs, const QString& path,
                       const PreviewOptions& options, const TLatheMarks& marks, QString* status) {
  const int W = cs.TextureWidth, H = cs.TextureHeight;
  // Everything that can fail happens before the texture is touched.
  TFMXBitmapEx picture;
  if (FileResult r = picture.LoadFromFileEx(path, 0); !r) return r;
  if (FileResult r = picture.ResizeInPlace(W, H, kFilterLanczos3); !r) return r;
  if (picture.isEmpty()) {
    // An extension the bitmap layer does not read: the texture becomes blank, but keeps
    // its size, which the preview and the exports rely on.
    ensureSize(tx.TextureWork, W, H);
    tx.TextureWork.fill(Qt::transparent);
  } else if (picture.width() != W || picture.height() != H) {
    tx.TextureWork = picture.Image.convertToFormat(QImage::Format_ARGB32)
                         .scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  } else {
    tx.TextureWork = picture.Image.format() == QImage::Format_ARGB32
                         ? std::move(picture.Image)
                         : picture.Image.convertToFormat(QImage::Format_ARGB32);
  }
  tx.Deferred.reset();
  tx.TextureImage = tx.TextureWork;
  tx.Opaque = allOpaque(tx.TextureImage);
  TextureRefresh(tx, cs, options, marks);
  if (status) *status = QStringLiteral("Texture:") + ExtractFileName(path);
  return FileResult::Ok();
}

}  // namespace turnel
