#include "image/picture_data.h"

#include <cstdint>
#include <cstdlib>

namespace turnel {

namespace {

class Bytes {
 public:
  explicit Bytes(const QByteArray& a)
      : p_(reinterpret_cast<const std::uint8_t*>(a.constData())), n_(a.size()) {}
  std::int64_t size() const { return n_; }
  bool has(std::int64_t off, std::int64_t len) const {
    return off >= 0 && len >= 0 && off <= n_ && len <= n_ - off;
  }
  std::uint8_t at(std::int64_t k) const { return p_[k]; }
  std::uint32_t le16(std::int64_t k) const { return p_[k] | (std::uint32_t(p_[k + 1]) << 8); }
  std::uint32_t le32(std::int64_t k) const { return le16(k) | (le16(k + 2) << 16); }
  std::uint32_t be16(std::int64_t k) const { return (std::uint32_t(p_[k]) << 8) | p_[k + 1]; }
  std::uint32_t be32(std::int64_t k) const { return (be16(k) << 16) | be16(k + 2); }

 private:
  const std::uint8_t* p_;
  std::int64_t n_;
};

// Run-length BMP (4 or 8 bits a pixel): complete when the end-of-bitmap marker or the
// end of the last row is reached before the data ends.
bool bmpRunsComplete(const Bytes& b, std::int64_t pos, std::int64_t rows, bool fourBit) {
  std::int64_t row = 0;
  while (b.has(pos, 2)) {
    const int count = b.at(pos), code = b.at(pos + 1);
    pos += 2;
    if (count != 0) continue;    // a run: count pixels of one value
    if (code == 1) return true;  // end of bitmap
    if (code == 0) {             // end of line
      if (++row >= rows) return true;
    } else if (code == 2) {  // delta: right and up
      if (!b.has(pos, 2)) return false;
      row += b.at(pos + 1);
      pos += 2;
      if (row >= rows) return true;
    } else {  // code literal pixels, padded to a 16-bit boundary
      std::int64_t n = fourBit ? (code + 1) / 2 : code;
      pos += n + (n & 1);
    }
  }
  return false;
}

QString bmpProblem(const Bytes& b) {
  if (!b.has(0, 30)) return QStringLiteral("the BMP header is cut short");
  const std::int64_t offBits = b.le32(10);
  const std::int64_t headerSize = b.le32(14);
  std::int64_t w, h, bpp, compression = 0;
  if (headerSize == 12) {  // the old core header
    w = b.le16(18);
    h = b.le16(20);
    bpp = b.le16(24);
  } else {
    if (!b.has(0, 34)) return QStringLiteral("the BMP header is cut short");
    w = std::int32_t(b.le32(18));
    h = std::int32_t(b.le32(22));
    bpp = b.le16(28);
    compression = b.le32(30);
  }
  const std::int64_t rows = std::llabs(h);
  if (compression == 1 || compression == 2) {
    return bmpRunsComplete(b, offBits, rows, compression == 2)
               ? QString()
               : QStringLiteral("the BMP run-length data ends before the last row");
  }
  if (compression != 0 && compression != 3 && compression != 6)
    return QString();  // JPEG, PNG inside
  const std::int64_t rowBytes = (std::llabs(w) * bpp + 31) / 32 * 4;
  // Qt refuses a header of such sizes itself; the product must not overflow here.
  if (rowBytes > (std::int64_t(1) << 31) || rows > (std::int64_t(1) << 31)) return QString();
  if (!b.has(offBits, rowBytes * rows))
    return QStringLiteral("the BMP pixel data ends before the last row");
  return QString();
}

QString jpegProblem(const Bytes& b) {
  const QString cut = QStringLiteral("the JPEG data ends before its end marker");
  std::int64_t pos = 2;  // after the start-of-image marker
  for (;;) {
    // Stray bytes before a marker are skipped, as the decoder does.
    while (b.has(pos, 1) && b.at(pos) != 0xFF) ++pos;
    while (b.has(pos + 1, 1) && b.at(pos + 1) == 0xFF) ++pos;  // fill bytes
    if (!b.has(pos, 2)) return cut;
    const int m = b.at(pos + 1);
    pos += 2;
    if (m == 0xD9) return QString();                      // end of image
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // markers without a length
    if (!b.has(pos, 2)) return cut;
    const std::int64_t len = b.be16(pos);
    if (len < 2 || !b.has(pos, len)) return cut;
    pos += len;
    if (m != 0xDA) continue;
    // Entropy-coded data after a start of scan: runs to the next marker that is not a
    // stuffed zero or a restart marker.
    for (;;) {
      if (!b.has(pos, 2)) return cut;
      if (b.at(pos) == 0xFF) {
        const int n = b.at(pos + 1);
        if (n != 0 && !(n >= 0xD0 && n <= 0xD7)) break;
      }
      ++pos;
    }
  }
}

QString pngProblem(const Bytes& b) {
  std::int64_t pos = 8;  // after the signature
  while (b.has(pos, 8)) {
    const std::int64_t len = b.be32(pos);
    const bool end = b.at(pos + 4) == 'I' && b.at(pos + 5) == 'E' && b.at(pos + 6) == 'N' &&
                     b.at(pos + 7) == 'D';
    if (!b.has(pos, 12 + len)) break;
    if (end) return QString();
    pos += 12 + len;
  }
  return QStringLiteral("the PNG data ends before its IEND chunk");
}

}  // namespace

QString PictureDataProblem(const QByteArray& data) {
  const Bytes b(data);
  if (b.has(0, 2) && b.at(0) == 'B' && b.at(1) == 'M') return bmpProblem(b);
  if (b.has(0, 3) && b.at(0) == 0xFF && b.at(1) == 0xD8 && b.at(2) == 0xFF) return jpegProblem(b);
  if (b.has(0, 8) && data.startsWith("\x89PNG\r\n\x1a\n")) return pngProblem(b);
  return QString();
}

}  // namespace turnel
