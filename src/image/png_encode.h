// Our own PNG encoder for the big bitmaps the program writes (the 4096 x 4096 texture of
// a 257 x 257 grid above all). It picks each row's filter by a cheap rule suited to drawn
// pictures and compresses with zlib's fastest setting, several times faster than the
// platform's writer for the same pixels.
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

#include "image/file_result.h"

namespace turnel {

// A picture handed to the encoder a row at a time, top to bottom, so that a big one can be
// drawn in bands and never held whole.
class PngRows {
 public:
  PngRows(int width, int height, bool alpha, int dotsPerMeterX = 0, int dotsPerMeterY = 0)
      : width_(width),
        height_(height),
        alpha_(alpha),
        dotsPerMeterX_(dotsPerMeterX),
        dotsPerMeterY_(dotsPerMeterY) {}
  virtual ~PngRows() = default;
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // 8-bit RGBA when true, else 8-bit RGB (alpha ignored).
  bool alpha() const { return alpha_; }
  // The resolution written (pHYs) when both are positive.
  int dotsPerMeterX() const { return dotsPerMeterX_; }
  int dotsPerMeterY() const { return dotsPerMeterY_; }

  // Row y as width() pixels 0xAARRGGBB, not premultiplied. Asked for y = 0, 1, 2, ... in
  // turn; what the call for row y - 1 returned stays valid until the call for y + 1.
  virtual const std::uint32_t* row(int y) = 0;
  // Called once the last row has been read: a source may let its memory go.
  virtual void finished() {}

 private:
  int width_, height_;
  bool alpha_;
  int dotsPerMeterX_, dotsPerMeterY_;
};

// The Adler-32 sum of zlib streams (1 for no bytes) continued over n more bytes; the
// same value zlib's adler32 gives, computed 16 bytes at a step.
std::uint32_t PngAdler32(std::uint32_t adler, const unsigned char* data, std::size_t n);

// The whole PNG file of rows (width and height at least 1). An empty QByteArray when zlib
// fails.
QByteArray EncodePng(PngRows& rows);
// EncodePng(rows) as the file at path, through an atomic save, written as it is encoded.
FileResult SavePngFile(const QString& path, PngRows& rows);

// The whole PNG file for image: 8-bit RGBA (colour type 6) when the image has an alpha
// channel, else 8-bit RGB (type 2); premultiplied pixels are written unpremultiplied, any
// other format as its 32-bit conversion. Keeps the image's resolution (pHYs) when it has
// one. An empty QByteArray for a null image.
QByteArray EncodePng(const QImage& image);

}  // namespace turnel
