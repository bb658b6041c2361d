/*
 * Provides run-length sprites and a canvas that draws premultiplied pixels into a QImage.
 * MakeSprite premultiplies a picture and splits each row into runs of non-transparent pixels, each
 * flagged as fully opaque or not. TextureCanvas works on the bitmap's own pixels or on a
 * premultiplied copy, which its destructor writes back. Its fill and blend clip to the canvas.
 */
#include "preview/texture_raster.h"

#include <QColor>

#include <algorithm>

namespace turnel {

TSprite MakeSprite(const QImage& picture) {
  TSprite s;
  s.Image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = s.Image.width(), h = s.Image.height();
  // Holds h + 1 entries, so Row[y]..Row[y + 1] bounds the runs of row y, the last entry closing
  // the final row.
  s.Row.reserve(static_cast<size_t>(h) + 1);
  for (int y = 0; y < h; ++y) {
    s.Row.push_back(static_cast<std::uint32_t>(s.Runs.size()));
    const auto* p = reinterpret_cast<const std::uint32_t*>(s.Image.constScanLine(y));
    int x = 0;
    while (x < w) {
      while (x < w && (p[x] >> 24) == 0) ++x;
      if (x == w) break;
      const int x0 = x;
      const bool opaque = (p[x] >> 24) == 255;
      while (x < w && (p[x] >> 24) != 0 && ((p[x] >> 24) == 255) == opaque) ++x;
      s.Runs.push_back({static_cast<std::uint16_t>(x0), static_cast<std::uint16_t>(x), opaque});
    }
  }
  s.Row.push_back(static_cast<std::uint32_t>(s.Runs.size()));
  s.Bits = reinterpret_cast<const std::uint32_t*>(s.Image.constBits());
  s.Stride = s.Image.bytesPerLine() / 4;
  return s;
}

TextureCanvas::TextureCanvas(QImage& bitmap, bool opaque) : target_(bitmap) {
  if (bitmap.isNull()) return;
  QImage* img = &bitmap;
  // Opaque ARGB32 pixels are the same bytes as premultiplied ones, so they are written in place.
  // Any other non-premultiplied format goes through work_.
  if (!(opaque && bitmap.format() == QImage::Format_ARGB32) &&
      bitmap.format() != QImage::Format_ARGB32_Premultiplied) {
    work_ = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    img = &work_;
    converted_ = true;
  }
  bits_ = reinterpret_cast<std::uint32_t*>(img->bits());
  stride_ = img->bytesPerLine() / 4;
  w_ = img->width();
  h_ = img->height();
}

TextureCanvas::~TextureCanvas() {
  // The converted copy replaces the bitmap only here, so its drawing shows once the canvas is
  // destroyed.
  if (converted_) target_ = work_.convertToFormat(QImage::Format_ARGB32);
}

void TextureCanvas::fill(QRect r, std::uint32_t argb) {
  r = r.intersected(QRect(0, 0, w_, h_));
  if (r.isEmpty()) return;
  const std::uint32_t src = qPremultiply(argb);
  const int x0 = r.left(), x1 = r.right() + 1;
  // Full alpha overwrites, partial alpha blends, and zero alpha leaves the pixels as they were.
  if ((src >> 24) == 255) {
    for (int y = r.top(); y <= r.bottom(); ++y) std::fill(row(y) + x0, row(y) + x1, src);
  } else if ((src >> 24) != 0) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      std::uint32_t* p = row(y);
      for (int x = x0; x < x1; ++x) p[x] = over(src, p[x]);
    }
  }
}

void TextureCanvas::blend(const TSprite& sprite, QPoint at, QRect source) {
  // Clip the source to the sprite and to what lands on the canvas.
  const int dx = at.x() - source.left(), dy = at.y() - source.top();
  const int sx0 = std::max({source.left(), 0, -dx});
  const int sx1 = std::min({source.right() + 1, sprite.Image.width(), w_ - dx});
  const int sy0 = std::max({source.top(), 0, -dy});
  const int sy1 = std::min({source.bottom() + 1, sprite.Image.height(), h_ - dy});
  if (sx0 >= sx1 || sy0 >= sy1) return;
  for (int sy = sy0; sy < sy1; ++sy) {
    const std::uint32_t* s = sprite.Bits + sy * sprite.Stride;
    std::uint32_t* d = row(sy + dy);
    for (std::uint32_t k = sprite.Row[sy]; k < sprite.Row[sy + 1]; ++k) {
      const int a = std::max<int>(sprite.Runs[k].x0, sx0);
      const int b = std::min<int>(sprite.Runs[k].x1, sx1);
      // Opaque runs are copied, since blending them over the canvas would give the same pixels.
      if (sprite.Runs[k].opaque) {
        if (b > a) std::copy(s + a, s + b, d + a + dx);
      } else {
        for (int x = a; x < b; ++x) d[x + dx] = over(s[x], d[x + dx]);
      }
    }
  }
}

}  // namespace turnel
