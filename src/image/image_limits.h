// Size limits shared by the image readers. A file may claim any size in its header;
// these bounds are checked against the header before anything is decoded, so that a
// hostile or damaged header cannot ask for more memory than a real picture needs.
//
// What the program reads pictures for: sculpt maps (at most 4096 x 64 or 512 x 512
// pixels: 1024 faces at 16 pixels a face), textures (resized to at most 4096 x 4096)
// and the edit view's background (resized to 511 x 511). The limits leave room for
// photographs up to 32 megapixels (a 24-megapixel camera gives 6000 x 4000) and refuse
// the rest: 16384 pixels on a side, 2^25 pixels, 128 MiB as 32-bit pixels. A reader
// that knows its use takes a tighter pixel bound as a parameter (the sculpt map reader
// does), so that a small run-length file cannot make it decode 128 MiB it never needs.
#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>

namespace turnel {

inline constexpr std::int64_t kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 25;

// Qt's own allocation limit for its codecs, in MiB: the largest picture within the
// limits above at 8 bytes a pixel (16-bit PNG decodes to 64-bit pixels).
inline constexpr int kQtImageAllocationMiB = int((kMaxImagePixels * 8) >> 20);

// The largest picture file read into memory before decoding: the pixels within the
// limits uncompressed at 32 bits (a BMP), plus 1 MiB for headers and metadata.
inline constexpr std::int64_t kMaxPictureFileBytes = kMaxImagePixels * 4 + (std::int64_t(1) << 20);

// True when a width x height image is within the limits (and not empty): kMaxImageSide
// on a side and maxPixels (at most kMaxImagePixels) in all.
inline bool ImageSizeAllowed(std::int64_t width, std::int64_t height,
                             std::int64_t maxPixels = kMaxImagePixels) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= std::min(maxPixels, kMaxImagePixels);
}

// Why a width x height picture is refused, naming the limits, e.g. "the picture is too
// large (20000 x 8 pixels, at most 16384 on a side and 33554432 in all)".
inline QString ImageTooLargeText(std::int64_t width, std::int64_t height,
                                 std::int64_t maxPixels = kMaxImagePixels) {
  return QStringLiteral(
             "the picture is too large (%1 x %2 pixels, at most %3 on a side and %4 "
             "in all)")
      .arg(width)
      .arg(height)
      .arg(kMaxImageSide)
      .arg(std::min(maxPixels, kMaxImagePixels));
}

}  // namespace turnel
