/*
 * Reduces a 32-bit texture by a power-of-two factor on both sides, each output pixel the rounded
 * mean of its factor x factor source block, channel by channel. TextureShrinkFactor picks the
 * factor. TextureShrinkInto sizes or reuses the destination and passes every whole block row to
 * TextureShrinkRows, which can also redo a band of rows alone. The sums carry two channels per
 * 32-bit word in 16-bit halves, so one addition works on two channels at once.
 */
#include "preview/texture_shrink.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace turnel {

// Doubles f while a side is still above maxSide and both sides divide by the doubled factor. For
// example, 4096 x 4096 with maxSide 1024 gives f = 4, since 4096 / 4 is no longer above 1024. The
// cap of 16 keeps each 16-bit half of TextureShrinkRows' sums at most 16 x 16 x 255 = 65280.
int TextureShrinkFactor(int w, int h, int maxSide) {
  int f = 1;
  while (f < 16 && (w / f > maxSide || h / f > maxSide) && w % (2 * f) == 0 && h % (2 * f) == 0)
    f *= 2;
  return f;
}

void TextureShrinkInto(const QImage& src, int factor, QImage& dst) {
  const int w = src.width() / factor, h = src.height() / factor;
  // A size or format change, or a buffer shared with another QImage, gets a fresh image, so the
  // rows written next belong to dst alone.
  if (dst.width() != w || dst.height() != h || dst.format() != src.format() || !dst.isDetached())
    dst = QImage(w, h, src.format());
  // Only h * factor rows are read, so source rows past the last whole block are left out.
  TextureShrinkRows(src, 0, h * factor, factor, dst, 0);
}

void TextureShrinkRows(const QImage& src, int srcTop, int rows, int factor, QImage& dst,
                       int dstTop) {
  const int w = src.width() / factor, h = rows / factor;
  int shift = 0;
  while ((1 << shift) < factor) ++shift;
  shift *= 2;  // the mean of factor² pixels
  const std::uint32_t half = (1u << shift) >> 1;
  // Column sums over the factor source rows, two channels per word in 16-bit halves:
  // blue and red in lo, green and alpha in hi (at most 16 x 255 each).
  const int sw = src.width();
  // One sum pair per source column, cleared for every output row before its factor source rows are
  // added in.
  std::vector<std::uint32_t> lo(static_cast<std::size_t>(sw)), hi(static_cast<std::size_t>(sw));
  for (int y = 0; y < h; ++y) {
    std::fill(lo.begin(), lo.end(), 0u);
    std::fill(hi.begin(), hi.end(), 0u);
    for (int r = 0; r < factor; ++r) {
      const auto* p =
          reinterpret_cast<const std::uint32_t*>(src.constScanLine(srcTop + y * factor + r));
      for (int x = 0; x < sw; ++x) {
        // The masks keep bytes 0 and 2 (blue, red) in lo and bytes 1 and 3 (green, alpha) in hi,
        // each in its own 16-bit half with no carry between the halves.
        lo[std::size_t(x)] += p[x] & 0x00FF00FFu;
        hi[std::size_t(x)] += (p[x] >> 8) & 0x00FF00FFu;
      }
    }
    auto* out = reinterpret_cast<std::uint32_t*>(dst.scanLine(dstTop + y));
    for (int x = 0; x < w; ++x) {
      std::uint32_t sl = 0, sh = 0;  // at most 256 x 255 per half
      for (int k = 0; k < factor; ++k) {
        sl += lo[std::size_t(x * factor + k)];
        sh += hi[std::size_t(x * factor + k)];
      }
      // Each half is divided on its own, then the channels are put back in the byte order they
      // were read in.
      const std::uint32_t b = ((sl & 0xFFFFu) + half) >> shift;
      const std::uint32_t rr = ((sl >> 16) + half) >> shift;
      const std::uint32_t g = ((sh & 0xFFFFu) + half) >> shift;
      const std::uint32_t a = ((sh >> 16) + half) >> shift;
      out[x] = b | (g << 8) | (rr << 16) | (a << 24);
    }
  }
}

}  // namespace turnel
