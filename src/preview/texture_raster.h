// Pixel-exact axis-aligned fills and sprite blending for the preview texture.
//
// The texture's lines lie on whole pixels and its text and dots are pre-rendered pictures,
// so everything after the rendering of those pictures is filling rectangles and blending
// cached pixels. Doing that directly on the pixel rows costs a few milliseconds on a
// 4096 x 4096 bitmap, where the canvas pays a call per span.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace turnel {

// A premultiplied picture with the runs of its non-transparent pixels, so that blending
// it skips the empty parts and copies the opaque ones.
struct TSprite {
  struct Run {
    std::uint16_t x0, x1;  // [x0, x1) in one row
    bool opaque;           // every pixel of the run has alpha 255
  };
  QImage Image;                         // Format_ARGB32_Premultiplied
  const std::uint32_t* Bits = nullptr;  // Image's pixels (never detached: read only)
  std::ptrdiff_t Stride = 0;            // in pixels
  std::vector<Run> Runs;                // all rows, top to bottom
  std::vector<std::uint32_t> Row;       // Runs[Row[y] .. Row[y + 1]) belong to row y
};

// Builds the runs of a picture (converted to premultiplied).
TSprite MakeSprite(const QImage& picture);

// Source-over painting on an ARGB32 bitmap. An opaque bitmap is worked on in place (its
// bytes are the same as premultiplied ones); any other is converted to premultiplied for
// the work and back when the canvas is destroyed.
class TextureCanvas {
 public:
  TextureCanvas(QImage& bitmap, bool opaque);
  ~TextureCanvas();
  TextureCanvas(const TextureCanvas&) = delete;
  TextureCanvas& operator=(const TextureCanvas&) = delete;

  int width() const { return w_; }
  int height() const { return h_; }
  std::uint32_t* row(int y) { return bits_ + static_cast<std::ptrdiff_t>(y) * stride_; }

  // Blends the colour (0xAARRGGBB, not premultiplied) over the rectangle, clipped.
  void fill(QRect r, std::uint32_t argb);
  // Blends rows [y0, y1) of the sprite, columns [x0, x1), with its pixel (x0, y0) at `at`.
  void blend(const TSprite& sprite, QPoint at, QRect source);
  void blend(const TSprite& sprite, QPoint at) { blend(sprite, at, sprite.Image.rect()); }

  // Source-over of one premultiplied pixel.
  static std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t ia = 255 - (src >> 24);
    return ia == 0 ? src : src + byteMul(dst, ia);
  }
  // Each byte of x times a / 255, rounded.
  static std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
  }

 private:
  QImage& target_;
  QImage work_;  // premultiplied copy when the target is not opaque
  std::uint32_t* bits_ = nullptr;
  std::ptrdiff_t stride_ = 0;  // in pixels
  int w_ = 0, h_ = 0;
  bool converted_ = false;
};

}  // namespace turnel
