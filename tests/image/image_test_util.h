// Helpers shared by the image tests: the fixture patterns (the same formulas as
// tests/data/image/make_fixtures.sh), byte-level file access and pixel comparison.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace turnel::test {

inline QString DataPath(const char* name) {
  return QStringLiteral(TURNEL_TEST_DATA "/image/") + QString::fromUtf8(name);
}

// 0xAARRGGBB of the 13 x 7 colour pattern: uniform rows (every third row) and short
// runs mixed with single pixels, so run-length coders make both kinds of packets.
inline std::uint32_t PatternPixel(int x, int y) {
  int r, g, b, a;
  if (y % 3 == 0) {
    r = (40 * y) & 255;
    g = 200;
    b = (17 * y + 3) & 255;
    a = 255 - 30 * y;
  } else {
    const int q = x / 3;
    r = (q * 50 + y * 7) & 255;
    if (x % 5 == 4) r ^= 0x5A;
    g = (q * q * 20 + y * 31) & 255;
    b = (q * 90 + 13) & 255;
    a = 255 - ((q * 40 + y * 9) & 127);
  }
  return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) |
         std::uint32_t(b);
}

// Grey level and alpha of the 10 x 5 grey pattern.
inline int GrayLevel(int x, int y) { return y != 2 ? (x * 25 + y * 3) & 255 : 77; }
inline int GrayAlpha(int x, int y) { return 255 - x * y * 5; }
// True where the 10 x 5 one-bit pattern is white.
inline bool BitWhite(int x, int y) { return (x * 3 + y) % 4 < 2; }

inline QImage MakeImage(int w, int h, std::uint32_t (*f)(int, int)) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = f(x, y);
  }
  return img;
}

inline QImage PatternImage(bool opaque = false) {
  QImage img = MakeImage(13, 7, PatternPixel);
  if (opaque)
    for (int y = 0; y < img.height(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) row[x] |= 0xFF000000u;
    }
  return img;
}

// Deterministic noise picture (xorshift), for resampling and round trips.
inline QImage NoiseImage(int w, int h, std::uint32_t seed) {
  QImage img(w, h, QImage::Format_ARGB32);
  std::uint32_t s = seed ? seed : 1;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      row[x] = s;
    }
  }
  return img;
}

inline std::uint32_t PixelAt(const QImage& img, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(img.constScanLine(y))[x];
}

// Compares size, format and every pixel; reports the first difference.
inline ::testing::AssertionResult SameImage(const QImage& a, const QImage& b) {
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << "sizes differ: " << a.width() << "x" << a.height()
                                         << " vs " << b.width() << "x" << b.height();
  if (a.format() != QImage::Format_ARGB32 || b.format() != QImage::Format_ARGB32)
    return ::testing::AssertionFailure() << "not Format_ARGB32";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (PixelAt(a, x, y) != PixelAt(b, x, y))
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") differs: " << std::hex << PixelAt(a, x, y)
               << " vs " << PixelAt(b, x, y);
  return ::testing::AssertionSuccess();
}

inline std::vector<std::uint8_t> ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  return std::vector<std::uint8_t>(b.begin(), b.end());
}

inline void WriteBytes(const QString& path, const std::vector<std::uint8_t>& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

inline std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t off) {
  return std::uint16_t(b.at(off) | (b.at(off + 1) << 8));
}
inline std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t off) {
  return std::uint32_t(Le16(b, off)) | (std::uint32_t(Le16(b, off + 2)) << 16);
}

}  // namespace turnel::test
