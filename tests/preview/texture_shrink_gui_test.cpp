// The preview's reduced copy of a big texture: the factor for a view size, and the means.
#include "preview/texture_shrink.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace turnel {
namespace {

TEST(TextureShrink, FactorKeepsTheSidesAtMostTheLimit) {
  struct Case {
    int w, h, maxSide, factor;
  } cases[] = {
      {512, 512, 1024, 1},                           // small textures stay as they are
      {4096, 4096, 1024, 4},                         // 257 x 257 grid, 320-pixel view
      {4096, 4096, 1500, 4},                         // 2048 would still be too big
      {4096, 4096, 2048, 2}, {1024, 4096, 1024, 4},  // the longer side decides
      {4096, 4096, 100, 16},                         // never more than 16
      {4096, 24, 1024, 4},                           // a short side that still halves evenly
      {4096, 6, 1024, 2},                            // ... and one that does not: stop early
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextureShrinkFactor(c.w, c.h, c.maxSide), c.factor)
        << c.w << " x " << c.h << " in " << c.maxSide;
}

// Each channel of a destination pixel is the rounded mean of its source block, alpha too.
TEST(TextureShrink, PixelsAreTheMeansOfTheirBlocks) {
  QImage src(64, 32, QImage::Format_ARGB32);
  std::uint32_t s = 7;
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      src.setPixel(x, y, s);
    }
  for (int y = 0; y < 16; ++y) src.setPixel(5, y, 0xFFFFFFFFu);  // extremes at a block edge
  for (int factor : {2, 4, 16}) {
    QImage dst(3, 3, QImage::Format_ARGB32);  // reshaped to fit
    TextureShrinkInto(src, factor, dst);
    ASSERT_EQ(dst.size(), QSize(64 / factor, 32 / factor));
    for (int y = 0; y < dst.height(); ++y)
      for (int x = 0; x < dst.width(); ++x) {
        for (int shift : {0, 8, 16, 24}) {
          int sum = 0;
          for (int dy = 0; dy < factor; ++dy)
            for (int dx = 0; dx < factor; ++dx)
              sum += int((src.pixel(x * factor + dx, y * factor + dy) >> shift) & 0xFF);
          const int n = factor * factor;
          ASSERT_EQ(int((dst.pixel(x, y) >> shift) & 0xFF), (sum + n / 2) / n)
              << "factor " << factor << " at " << x << "," << y << " shift " << shift;
        }
      }
  }
}

}  // namespace
}  // namespace turnel
