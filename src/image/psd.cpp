#include "image/psd.h"

#include "image/byte_source.h"
#include "image/image_alloc.h"
#include "image/image_limits.h"
#include "image/input_file.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace turnel {

namespace {

std::uint16_t Be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

// Expands one PackBits row of n input bytes into exactly `rowSize` bytes. False when
// the row expands past its size or falls short of it, or a packet is cut off.
// Control byte c: 0..127 copies c + 1 bytes, -1..-127 repeats the next byte 1 - c
// times, -128 does nothing (ImageMagick ends every row with one).
bool UnpackRow(const std::uint8_t* s, std::int64_t n, std::uint8_t* row, std::int64_t rowSize) {
  std::int64_t i = 0, o = 0;
  while (i < n) {
    const int c = std::int8_t(s[i++]);
    if (c == -128) continue;
    if (c < 0) {
      const std::int64_t count = 1 - c;
      if (i >= n || o + count > rowSize) return false;
      std::memset(row + o, s[i++], std::size_t(count));
      o += count;
    } else {
      const std::int64_t count = c + 1;
      if (count > n - i || o + count > rowSize) return false;
      std::memcpy(row + o, s + i, std::size_t(count));
      i += count;
      o += count;
    }
  }
  return o == rowSize;
}

// Where plane k goes in a B, G, R, A pixel: 0 red, 1 green, 2 blue, 3 alpha.
constexpr int kRgbTarget[4] = {2, 1, 0, 3};

// How the decoded planes of a picture lie in its data.
struct PlaneLayout {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t rowSize = 0;  // bytes of an unpacked row
  int decoded = 0;           // planes that reach the picture
  bool packed = false;       // rows are PackBits runs
  bool bitmapMode = false;   // one bit per pixel
  int colorMode = 0;
};

// Unpacks the decoded planes from data (row byte counts in counts, plane by plane) into
// bitmap (ARGB32, filled white). False on a row that does not unpack to its size.
bool DecodePlanes(const std::uint8_t* data, const std::vector<std::uint32_t>& counts,
                  const PlaneLayout& l, QImage& bitmap) {
  std::vector<std::uint8_t> row(static_cast<std::size_t>(l.rowSize));
  const std::uint8_t* s = data;
  const std::int64_t w = l.width, ht = l.height;
  for (int k = 0; k < l.decoded; ++k) {
    for (std::int64_t y = 0; y < ht; ++y) {
      const std::int64_t n = counts[std::size_t(k * ht + y)];
      const std::uint8_t* r = s;
      if (l.packed) {
        if (!UnpackRow(s, n, row.data(), l.rowSize)) return false;
        r = row.data();
      }
      s += n;
      std::uint8_t* d = bitmap.scanLine(int(y));
      if (l.bitmapMode) {
        for (std::int64_t x = 0; x < w; ++x) {
          const bool black = (r[x >> 3] >> (7 - (x & 7))) & 1;
          const std::uint8_t v = black ? 0 : 255;
          d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = v;
        }
      } else if (l.colorMode == 1 && k == 0) {
        for (std::int64_t x = 0; x < w; ++x) d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = r[x];
      } else {
        // RGB planes, or the alpha plane of a grayscale picture.
        const int target = l.colorMode == 1 ? 3 : kRgbTarget[k];
        for (std::int64_t x = 0; x < w; ++x) d[4 * x + target] = r[x];
      }
    }
  }
  return true;
}

// 1 for a read. 0 for a refusal; a size beyond maxPixels or the image limits says why in
// *reason.
int Read(ByteSource& src, QImage& bitmap, std::int64_t maxPixels, QString* reason) {
  std::int64_t pos = 0;
  const std::uint8_t* h = src.view(pos, 26);
  if (h == nullptr || std::memcmp(h, "8BPS", 4) != 0 || Be16(h + 4) != 1) return 0;
  TPSDFile file;
  file.Channels = Be16(h + 12);
  file.Height = std::int32_t(Be32(h + 14));
  file.Width = std::int32_t(Be32(h + 18));
  file.Depth = Be16(h + 22);
  file.ColorMode = Be16(h + 24);
  pos += 26;
  // Bitmap mode is 1 bit per pixel, grayscale and RGB are 8; other pairings would make
  // a row too short for its pixels.
  const bool bitmapMode = file.ColorMode == 0 && file.Depth == 1;
  if (!bitmapMode && !((file.ColorMode == 1 || file.ColorMode == 3) && file.Depth == 8)) return 0;
  if (file.Channels == 0 || file.Width <= 0 || file.Height <= 0) return 0;
  if (!ImageSizeAllowed(file.Width, file.Height, maxPixels)) {
    *reason = ImageTooLargeText(file.Width, file.Height, maxPixels);
    return 0;
  }

  // Colour mode data (must be empty), image resources, layer and mask information.
  const std::uint8_t* p = src.view(pos, 4);
  if (p == nullptr || Be32(p) != 0) return 0;
  pos += 4;
  for (int section = 0; section < 2; ++section) {
    p = src.view(pos, 4);
    if (p == nullptr) return 0;
    const std::int64_t len = Be32(p);
    pos += 4;
    if (section == 1 && len >= 6) {
      const std::uint8_t* li = src.view(pos, 6);
      if (li == nullptr) return 0;
      file.LayerCount = Be16(li + 4);
    }
    if (len > src.size() - pos) return 0;
    pos += len;
  }

  p = src.view(pos, 2);
  if (p == nullptr) return 0;
  const int compression = Be16(p);
  if (compression != 0 && compression != 1) return 0;
  pos += 2;

  const std::int64_t w = file.Width, ht = file.Height;
  const std::int64_t rowSize = (w * file.Depth + 7) / 8;
  const int planes = file.Channels;
  // Planes that reach the picture: bitmap mode has one, grayscale its grey and alpha
  // planes, RGB red, green, blue and alpha. Later planes are never read.
  const int decoded = bitmapMode ? 1 : std::min(planes, file.ColorMode == 1 ? 2 : 4);

  // Byte counts of the rows of the decoded planes, checked against the data before
  // the image is allocated, so a small file cannot claim a huge picture.
  std::vector<std::uint32_t> counts(std::size_t(decoded * ht));
  if (compression == 1) {
    const std::int64_t tableBytes = std::int64_t(planes) * ht * 2;
    const std::uint8_t* t = src.view(pos, tableBytes);
    if (t == nullptr) return 0;
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = Be16(t + 2 * i);
    pos += tableBytes;
    const std::int64_t minCount = 2 * ((rowSize + 127) / 128);  // all runs of 128
    // Packets of one literal byte each take two bytes a byte; no encoder does worse.
    const std::int64_t maxCount = 2 * rowSize + 2;
    for (std::uint32_t c : counts)
      if (c < minCount || c > maxCount) return 0;
  } else {
    std::fill(counts.begin(), counts.end(), std::uint32_t(rowSize));
  }
  std::int64_t dataBytes = 0;
  for (std::uint32_t c : counts) dataBytes += c;
  if (dataBytes > src.size() - pos) return 0;
  const std::uint8_t* data = src.view(pos, dataBytes);
  if (data == nullptr) return 0;

  file.LayerCount = 1;
  file.Layer.resize(1);
  TPSDLayer& layer = file.Layer[0];
  layer.Name = "Layer0";
  layer.Width = std::uint32_t(w);
  layer.Height = std::uint32_t(ht);
  layer.Channels = file.Channels;
  layer.Channel.resize(planes);
  for (int k = 0; k < planes; ++k) {
    layer.Channel[k].ID = std::int16_t(k);
    if (k < decoded) {
      std::int64_t lg = 0;
      for (std::int64_t y = 0; y < ht; ++y) lg += counts[std::size_t(k * ht + y)];
      layer.Channel[k].LG = std::uint32_t(lg);
    }
  }
  layer.Bitmap = NewArgb32Image(int(w), int(ht));
  if (layer.Bitmap.isNull()) return 0;
  layer.Bitmap.fill(0xFFFFFFFFu);

  const PlaneLayout layout{w, ht, rowSize, decoded, compression == 1, bitmapMode, file.ColorMode};
  if (!DecodePlanes(data, counts, layout, layer.Bitmap)) return 0;
  bitmap = layer.Bitmap;
  return 1;
}

// Why a document was refused: the decoder's reason, or that it is none this reader takes.
QString Refusal(const QString& reason) {
  return reason.isEmpty() ? QStringLiteral("not a supported Photoshop image") : reason;
}

}  // namespace

FileResult PSDReadMemory(const std::uint8_t* data, std::size_t size, QImage& bitmap,
                         std::int64_t maxPixels) {
  MemoryByteSource src(data, size);
  QString reason;
  if (Read(src, bitmap, maxPixels, &reason) == 0) return FileResult::Fail(Refusal(reason));
  return FileResult::Ok();
}

FileResult PSDRead(const QString& fileName, QImage& bitmap, std::int64_t maxPixels) {
  QFile f;
  // Sections are skipped and only the planes' bytes read, after the header's size passed
  // the image limits: any file size will do.
  if (FileResult opened = OpenInputFile(f, fileName, kAnyFileSize); !opened) return opened;
  FileByteSource src(f, QStringLiteral("PSD file \"%1\"").arg(fileName));
  QString reason;
  if (Read(src, bitmap, maxPixels, &reason) != 0) return FileResult::Ok();
  // A read error looks like a short file to the decoder: the error is the reason then.
  if (!src.error().isEmpty()) return FileResult::Fail(src.error());
  return FileResult::Fail(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, Refusal(reason)));
}

}  // namespace turnel
