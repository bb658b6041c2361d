#include "image/tga.h"

#include "image/byte_source.h"
#include "image/image_alloc.h"
#include "image/image_limits.h"
#include "image/input_file.h"
#include "image/save_file.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace turnel {

// QImage::Format_ARGB32 keeps each pixel as one native 32-bit word 0xAARRGGBB; only on
// a little-endian machine are its bytes B, G, R, A like a TGA pixel.
static_assert(std::endian::native == std::endian::little, "pixel layout assumes little-endian");

TTGADateTime TTGADateTime::Now() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

void TTGAParamsVals::ResetInfo() {
  TGA_Descriptor.clear();
  TGA_Author.clear();
  TGA_ImageName.clear();
}

namespace {

constexpr char kSignature[18] = "TRUEVISION-XFILE.";  // with its terminating zero: 18 bytes

std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
void PutLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// Text of a fixed, zero-terminated field (the terminator may be missing when full).
std::string FieldText(const std::uint8_t* p, std::size_t n) {
  std::size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

// A damaged file, thrown inside the decoder and caught at its public functions.
struct DecodeFault {
  QString reason;
};

[[noreturn]] void Fail(const QString& what, const char* problem) {
  throw DecodeFault{what + QStringLiteral(": ") + QString::fromUtf8(problem)};
}

struct Header {
  int idLength;
  int colorMapType;
  int imageType;
  int colorMapLength;
  int colorMapEntryBits;
  int width;
  int height;
  int depth;
  int descriptor;
};

// Footer and extension area. Anything that does not add up (no signature, offset 0,
// an area that would overlap the header or the footer) leaves the defaults.
void ReadExtension(ByteSource& src, TTGAParamsVals& p) {
  const std::int64_t size = src.size();
  if (size < kTgaFooterSize) return;
  const std::uint8_t* f = src.view(size - kTgaFooterSize, kTgaFooterSize);
  if (f == nullptr || std::memcmp(f + 8, kSignature, sizeof kSignature) != 0) return;
  const std::int64_t off = Le32(f);
  if (off < kTgaHeaderSize || off + kTgaExtensionSize > size - kTgaFooterSize) return;
  const std::uint8_t* e = src.view(off, kTgaExtensionSize);
  if (e == nullptr) return;

  p.TGA_Author = FieldText(e + 2, 41);
  p.TGA_ImageName = FieldText(e + 379, 41);
  const int month = Le16(e + 367), day = Le16(e + 369), year = Le16(e + 371);
  const int hour = Le16(e + 373), minute = Le16(e + 375), second = Le16(e + 377);
  if (month != 0 && day != 0 && year != 0 && year < 2500 && month <= 12 && day <= 31 && hour < 24 &&
      minute < 60 && second < 60 && QDate::isValid(year, month, day))
    p.TGA_Date = {year, month, day, hour, minute, second};
  p.TGA_Background = {e[473], e[472], e[471]};
  const int arNum = Le16(e + 474), arDen = Le16(e + 476);
  p.TGA_AspectRatio = (arNum != 0 && arDen != 0) ? double(arNum) / arDen : 1.0;
  const int gNum = Le16(e + 478), gDen = Le16(e + 480);
  p.TGA_Gamma = (gNum != 0 && gDen != 0) ? double(gNum) / gDen : 2.2;
}

// 24-bit pixels (B, G, R) to 32-bit (B, G, R, 255).
inline void Expand24(const std::uint8_t* s, std::uint8_t* d, std::int64_t n) {
  std::int64_t x = 0;
  // A 4-byte load at pixel x stays inside the row as long as another pixel follows.
  for (; x + 1 < n; ++x) {
    std::uint32_t v;
    std::memcpy(&v, s + 3 * x, 4);
    v |= 0xFF000000u;
    std::memcpy(d + 4 * x, &v, 4);
  }
  for (; x < n; ++x) {
    d[4 * x] = s[3 * x];
    d[4 * x + 1] = s[3 * x + 1];
    d[4 * x + 2] = s[3 * x + 2];
    d[4 * x + 3] = 255;
  }
}

inline std::uint32_t LoadPixel(const std::uint8_t* s, int bpp) {
  if (bpp == 4) {
    std::uint32_t v;
    std::memcpy(&v, s, 4);
    return v;
  }
  return std::uint32_t(s[0]) | (std::uint32_t(s[1]) << 8) | (std::uint32_t(s[2]) << 16) |
         0xFF000000u;
}

inline void Fill32(std::uint8_t* d, std::uint32_t v, int n) {
  auto* p = reinterpret_cast<std::uint32_t*>(d);
  std::fill(p, p + n, v);
}

struct Target {
  std::uint8_t* bits;
  std::int64_t bpl;
  int height;
  bool topDown;
  std::uint8_t* row(int stored) const {
    return bits + bpl * (topDown ? stored : height - 1 - stored);
  }
};

// Sequential pixel input. take(n) gives the next n bytes, or nullptr when the data
// ends first; the pointer lives until the next call.
class MemoryIn {
 public:
  MemoryIn(const std::uint8_t* p, std::int64_t n) : p_(p), left_(n) {}
  const std::uint8_t* take(std::int64_t n) {
    if (n > left_) return nullptr;
    const std::uint8_t* r = p_;
    p_ += n;
    left_ -= n;
    return r;
  }

 private:
  const std::uint8_t* p_;
  std::int64_t left_;
};

// Reads a file through a buffer of kChunk bytes (more when one request is larger),
// refilled as it empties.
class FileIn {
 public:
  static constexpr std::int64_t kChunk = 256 * 1024;
  FileIn(QFile& f, std::int64_t left, const QString& what) : f_(f), left_(left), what_(what) {}
  const std::uint8_t* take(std::int64_t n) {
    if (end_ - begin_ < n && !fill(n)) return nullptr;
    const std::uint8_t* r = buf_.data() + begin_;
    begin_ += n;
    return r;
  }

 private:
  bool fill(std::int64_t n) {
    const std::int64_t have = end_ - begin_;
    if (have + left_ < n) return false;
    const std::int64_t want = std::max(n, std::min(kChunk, have + left_));
    if (std::int64_t(buf_.size()) < want) buf_.resize(std::size_t(want));
    std::memmove(buf_.data(), buf_.data() + begin_, std::size_t(have));
    begin_ = 0;
    end_ = have;
    while (end_ < want) {
      const qint64 r = f_.read(reinterpret_cast<char*>(buf_.data()) + end_, want - end_);
      if (r < 0) Fail(what_, ("read error: " + f_.errorString().toStdString()).c_str());
      if (r == 0) return false;  // the file shrank while we read it
      end_ += r;
      left_ -= r;
    }
    return true;
  }

  QFile& f_;
  std::int64_t left_;
  const QString& what_;
  std::vector<std::uint8_t> buf_;
  std::int64_t begin_ = 0, end_ = 0;
};

template <typename In>
void DecodeRaw(In& in, const Target& t, int w, int bpp, const QString& what) {
  const std::int64_t rowBytes = std::int64_t(w) * bpp;
  for (int r = 0; r < t.height; ++r) {
    const std::uint8_t* s = in.take(rowBytes);
    if (s == nullptr) Fail(what, "the pixel data ends before the last pixel");
    std::uint8_t* d = t.row(r);
    if (bpp == 4)
      std::memcpy(d, s, std::size_t(rowBytes));
    else
      Expand24(s, d, w);
  }
}

// Run-length packets may continue from one row into the next, but never past the
// last pixel of the image.
template <typename In>
void DecodeRle(In& in, const Target& t, int w, int bpp, const QString& what) {
  int row = 0, col = 0;
  std::uint8_t* d = t.row(0);
  std::int64_t left = std::int64_t(w) * t.height;
  while (left > 0) {
    const std::uint8_t* hp = in.take(1);
    if (hp == nullptr) Fail(what, "the run-length data ends before the last pixel");
    const std::uint8_t h = *hp;
    int count = (h & 127) + 1;
    if (count > left) Fail(what, "a run-length packet runs past the end of the image");
    left -= count;
    const std::uint8_t* s = in.take(h & 128 ? bpp : std::int64_t(count) * bpp);
    if (s == nullptr) Fail(what, "the run-length data ends before the last pixel");
    const std::uint32_t v = h & 128 ? LoadPixel(s, bpp) : 0;
    while (count > 0) {
      const int m = std::min(count, w - col);
      std::uint8_t* dp = d + 4 * std::int64_t(col);
      if (h & 128) {
        Fill32(dp, v, m);
      } else {
        if (bpp == 4)
          std::memcpy(dp, s, std::size_t(m) * 4);
        else
          Expand24(s, dp, m);
        s += std::int64_t(m) * bpp;
      }
      col += m;
      count -= m;
      if (col == w && ++row < t.height) {
        col = 0;
        d = t.row(row);
      }
    }
  }
}

// What the header and the sections before the pixels say, checked.
struct Layout {
  int width, height, bpp;
  bool rle, topDown, rightToLeft;
  std::int64_t pixelOffset;
};

// Reads footer, extension area, header and ID. False for kinds the codec does not
// handle; throws for damaged files.
bool ReadLayout(ByteSource& src, TTGAParamsVals& p, Layout& l, const QString& what,
                std::int64_t maxPixels) {
  p.ResetInfo();
  p.TGA_Date = TTGADateTime::Now();
  p.TGA_Background = {};
  p.TGA_AspectRatio = 1.0;
  p.TGA_Gamma = 2.2;
  ReadExtension(src, p);

  const std::uint8_t* hb = src.view(0, kTgaHeaderSize);
  if (hb == nullptr) Fail(what, "the file is shorter than a TGA header");
  const Header h{hb[0],         hb[1],         hb[2],  Le16(hb + 5), hb[7],
                 Le16(hb + 12), Le16(hb + 14), hb[16], hb[17]};
  if ((h.imageType != 2 && h.imageType != 10) || (h.depth != 24 && h.depth != 32)) return false;

  std::int64_t pos = kTgaHeaderSize;
  const std::uint8_t* id = src.view(pos, h.idLength);
  if (id == nullptr) Fail(what, "the image ID field runs past the end of the file");
  p.TGA_Descriptor = FieldText(id, std::size_t(h.idLength));
  pos += h.idLength;
  // A true-colour file may still carry a colour map, which sits before the pixels.
  if (h.colorMapType == 1) pos += std::int64_t(h.colorMapLength) * ((h.colorMapEntryBits + 7) / 8);

  const int w = h.width, ht = h.height;
  if (w == 0 || ht == 0) Fail(what, "the image has no pixels");
  if (!ImageSizeAllowed(w, ht, maxPixels))
    Fail(what, ImageTooLargeText(w, ht, maxPixels).toUtf8().constData());

  const int bpp = h.depth / 8;
  const bool rle = h.imageType == 10;
  const std::int64_t pixels = std::int64_t(w) * ht;
  const std::int64_t avail = std::max<std::int64_t>(0, src.size() - pos);
  // Raw pixels need exactly pixels·bpp bytes; run-length data at least one packet of
  // 1 + bpp bytes per 128 pixels. Checking before allocating keeps a small file from
  // claiming a huge image.
  if (rle ? avail < (pixels + 127) / 128 * (1 + bpp) : avail < pixels * bpp)
    Fail(what, rle ? "the run-length data ends before the last pixel"
                   : "the pixel data ends before the last pixel");

  p.Width = p.OriginalWidth = w;
  p.Height = p.OriginalHeight = ht;
  p.BitsPerSample = 8;
  p.SamplesPerPixel = bpp;
  p.TGA_Compressed = rle;
  p.AlphaUsed = bpp == 4;
  l = {w, ht, bpp, rle, (h.descriptor & 0x20) != 0, (h.descriptor & 0x10) != 0, pos};
  return true;
}

// Decodes the pixels into a new image and hands it over only when all went well.
template <typename In>
void DecodePixels(In& in, const Layout& l, QImage& image, const QString& what) {
  QImage out = NewArgb32Image(l.width, l.height);
  if (out.isNull()) Fail(what, "not enough memory for the image");
  const Target t{out.bits(), out.bytesPerLine(), l.height, l.topDown};
  if (l.rle)
    DecodeRle(in, t, l.width, l.bpp, what);
  else
    DecodeRaw(in, t, l.width, l.bpp, what);
  if (l.rightToLeft) {
    for (int y = 0; y < l.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
      std::reverse(row, row + l.width);
    }
  }
  image = std::move(out);
}

// Largest number of bytes one 24-bit row takes when run-length encoded: all raw.
std::int64_t RleRowBound(std::int64_t w) { return w * 3 + (w + 127) / 128; }

std::uint8_t* EncodeRleRow(const std::uint32_t* px, int w, std::uint8_t* o) {
  auto put = [&o](std::uint32_t v) {
    o[0] = std::uint8_t(v);
    o[1] = std::uint8_t(v >> 8);
    o[2] = std::uint8_t(v >> 16);
    o += 3;
  };
  int x = 0, rawStart = 0, rawCount = 0;
  auto flushRaw = [&] {
    if (rawCount == 0) return;
    *o++ = std::uint8_t(rawCount - 1);
    for (int i = 0; i < rawCount; ++i) put(px[rawStart + i]);
    rawCount = 0;
  };
  while (x < w) {
    const std::uint32_t v = px[x] & 0xFFFFFFu;  // alpha is not stored
    int run = 1;
    while (x + run < w && run < 128 && (px[x + run] & 0xFFFFFFu) == v) ++run;
    if (run >= 2) {
      flushRaw();
      *o++ = std::uint8_t(128 + run - 1);
      put(v);
      x += run;
    } else {
      if (rawCount == 0) rawStart = x;
      ++rawCount;
      ++x;
      if (rawCount == 128) flushRaw();
    }
  }
  flushRaw();
  return o;
}

std::uint16_t RatioNumerator(double v) {
  // Trunc(v)·10000 in a 16-bit field; out-of-range values wrap like the field does.
  const double t = std::trunc(v);
  if (!(std::fabs(t) < 1e9)) return 0;
  return std::uint16_t(std::int64_t(t) * 10000);
}

void PutText(std::uint8_t* p, const std::string& s, std::size_t maxChars) {
  std::memcpy(p, s.data(), std::min(s.size(), maxChars));  // the rest is already zero
}

// Output into a byte array, grown when a run-length bound was too small.
class MemoryOut {
 public:
  explicit MemoryOut(QByteArray& a, std::int64_t expected) : a_(a) {
    a_.resize(qsizetype(expected));
  }
  void write(const std::uint8_t* p, std::int64_t n) {
    if (used_ + n > a_.size())
      a_.resize(qsizetype(std::max<std::int64_t>(used_ + n, 2 * a_.size())));
    std::memcpy(a_.data() + used_, p, std::size_t(n));
    used_ += n;
  }
  void finish() { a_.resize(qsizetype(used_)); }
  bool ok() const { return true; }

 private:
  QByteArray& a_;
  std::int64_t used_ = 0;
};

// Output to a file through a buffer; large pieces go straight through. The first failed
// write stops all later ones; the file's commit then reports it.
class FileOut {
 public:
  static constexpr std::int64_t kChunk = 256 * 1024;
  explicit FileOut(CheckedSaveFile& f) : f_(f) { buf_.reserve(std::size_t(kChunk)); }
  void write(const std::uint8_t* p, std::int64_t n) {
    if (std::int64_t(buf_.size()) + n > kChunk) flush();
    if (n >= kChunk)
      put(p, n);
    else
      buf_.insert(buf_.end(), p, p + n);
  }
  void finish() { flush(); }
  bool ok() const { return f_.error().isEmpty(); }

 private:
  void flush() {
    put(buf_.data(), std::int64_t(buf_.size()));
    buf_.clear();
  }
  void put(const std::uint8_t* p, std::int64_t n) { f_.write(reinterpret_cast<const char*>(p), n); }
  CheckedSaveFile& f_;
  std::vector<std::uint8_t> buf_;
};

FileResult CheckEncodable(const QImage& image) {
  if (image.isNull()) return FileResult::Fail(QStringLiteral("Cannot save an empty image as TGA"));
  if (!ImageSizeAllowed(image.width(), image.height()))
    return FileResult::Fail(
        QStringLiteral("Cannot save an image of %1 x %2 pixels as TGA: too large")
            .arg(image.width())
            .arg(image.height()));
  return FileResult::Ok();
}

// Upper bound of the encoded size (exact for raw pixels).
std::int64_t EncodedBound(const QImage& image, const TTGAParamsVals& params) {
  const std::int64_t w = image.width(), h = image.height();
  const bool alpha = params.AlphaUsed;
  const std::int64_t pixels = alpha                   ? w * h * 4
                              : params.TGA_Compressed ? RleRowBound(w) * h
                                                      : w * h * 3;
  return kTgaHeaderSize + std::min<std::int64_t>(params.TGA_Descriptor.size(), 254) + 1 + pixels +
         kTgaExtensionSize + kTgaFooterSize;
}

// Writes the file layout row by row: header, ID, pixels, extension area, footer. Stops
// at the first row the output could not take.
template <typename Out>
void Encode(const QImage& image, const TTGAParamsVals& params, Out& out) {
  const QImage src = image.format() == QImage::Format_ARGB32
                         ? image
                         : image.convertToFormat(QImage::Format_ARGB32);
  const int w = src.width(), h = src.height();
  const bool alpha = params.AlphaUsed;
  const bool rle = !alpha && params.TGA_Compressed;
  const int bpp = alpha ? 4 : 3;
  const std::string id = params.TGA_Descriptor.substr(0, 254);
  const int idLength = int(id.size()) + 1;

  std::vector<std::uint8_t> head(std::size_t(kTgaHeaderSize + idLength), 0);
  head[0] = std::uint8_t(idLength);
  head[2] = rle ? 10 : 2;
  PutLe16(&head[12], std::uint16_t(w));
  PutLe16(&head[14], std::uint16_t(h));
  head[16] = std::uint8_t(bpp * 8);
  head[17] = std::uint8_t(32 + (alpha ? 8 : 0));
  std::memcpy(&head[kTgaHeaderSize], id.data(), id.size());
  out.write(head.data(), std::int64_t(head.size()));
  std::int64_t written = std::int64_t(head.size());

  std::vector<std::uint8_t> rowBuf(alpha ? 0 : std::size_t(RleRowBound(w)));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(src.constScanLine(y));
    std::int64_t n;
    if (alpha) {
      n = std::int64_t(w) * 4;
      out.write(reinterpret_cast<const std::uint8_t*>(row), n);
    } else {
      std::uint8_t* o = rowBuf.data();
      if (rle) {
        o = EncodeRleRow(row, w, o);
      } else {
        for (int x = 0; x < w; ++x, o += 3) {
          o[0] = std::uint8_t(row[x]);
          o[1] = std::uint8_t(row[x] >> 8);
          o[2] = std::uint8_t(row[x] >> 16);
        }
      }
      n = o - rowBuf.data();
      out.write(rowBuf.data(), n);
    }
    written += n;
    if (!out.ok()) return;
  }

  std::uint8_t e[kTgaExtensionSize + kTgaFooterSize] = {};
  PutLe16(e, kTgaExtensionSize);
  PutText(e + 2, params.TGA_Author, 40);
  const TTGADateTime& dt = params.TGA_Date;
  PutLe16(e + 367, std::uint16_t(dt.Month));
  PutLe16(e + 369, std::uint16_t(dt.Day));
  PutLe16(e + 371, std::uint16_t(dt.Year));
  PutLe16(e + 373, std::uint16_t(dt.Hour));
  PutLe16(e + 375, std::uint16_t(dt.Minute));
  PutLe16(e + 377, std::uint16_t(dt.Second));
  PutText(e + 379, params.TGA_ImageName, 40);
  e[470] = 0;
  e[471] = params.TGA_Background.r;
  e[472] = params.TGA_Background.g;
  e[473] = params.TGA_Background.b;
  PutLe16(e + 474, RatioNumerator(params.TGA_AspectRatio));
  PutLe16(e + 476, 10000);
  PutLe16(e + 478, RatioNumerator(params.TGA_Gamma));
  PutLe16(e + 480, 10000);
  std::uint8_t* f = e + kTgaExtensionSize;
  PutLe32(f, std::uint32_t(written));  // the extension area starts right after the pixels
  PutLe32(f + 4, 0);
  std::memcpy(f + 8, kSignature, sizeof kSignature);
  out.write(e, sizeof e);
  out.finish();
}

}  // namespace

FileResult DecodeTGA(const std::uint8_t* data, std::size_t size, QImage& image,
                     TTGAParamsVals& params, bool* decoded, const QString& what,
                     std::int64_t maxPixels) {
  if (decoded) *decoded = false;
  try {
    MemoryByteSource src(data, size);
    Layout l;
    if (!ReadLayout(src, params, l, what, maxPixels)) return FileResult::Ok();
    MemoryIn in(data + l.pixelOffset, std::int64_t(size) - l.pixelOffset);
    DecodePixels(in, l, image, what);
  } catch (const DecodeFault& f) {
    return FileResult::Fail(f.reason);
  }
  if (decoded) *decoded = true;
  return FileResult::Ok();
}

FileResult EncodeTGA(const QImage& image, const TTGAParamsVals& params, QByteArray& out) {
  if (FileResult r = CheckEncodable(image); !r) return r;
  MemoryOut mo(out, EncodedBound(image, params));
  Encode(image, params, mo);
  return FileResult::Ok();
}

FileResult ReadTGAFile(const QString& fileName, QImage& image, TTGAParamsVals& params,
                       bool* decoded, std::int64_t maxPixels) {
  if (decoded) *decoded = false;
  const QString what = QStringLiteral("TGA file \"%1\"").arg(fileName);
  QFile f;
  // The reader holds one buffer of pixels at a time, never the file: any size will do.
  if (FileResult opened = OpenInputFile(f, fileName, kAnyFileSize); !opened) return opened;
  FileByteSource src(f, what);
  try {
    Layout l;
    const bool handled = ReadLayout(src, params, l, what, maxPixels);
    // A read error looks like a short file to the layout: the error is the reason then.
    if (!src.error().isEmpty()) return FileResult::Fail(src.error());
    if (!handled) return FileResult::Ok();
    if (!f.seek(l.pixelOffset)) Fail(what, "cannot seek in the file");
    FileIn in(f, src.size() - l.pixelOffset, what);
    DecodePixels(in, l, image, what);
  } catch (const DecodeFault& fault) {
    return FileResult::Fail(src.error().isEmpty() ? fault.reason : src.error());
  }
  if (decoded) *decoded = true;
  return FileResult::Ok();
}

FileResult ReadTGAFile(const QString& fileName, QImage& image, std::string* author) {
  TTGAParamsVals params;
  FileResult r = ReadTGAFile(fileName, image, params);
  if (author)
    *author = r ? QString::fromLatin1(params.TGA_Author.data(), qsizetype(params.TGA_Author.size()))
                      .toStdString()
                : std::string();
  return r;
}

FileResult WriteTGAFile(const QString& fileName, const QImage& image, const std::string& author,
                        bool withAlpha) {
  TTGAParamsVals params;
  params.AlphaUsed = withAlpha;
  params.TGA_Compressed = !withAlpha;
  params.TGA_Author = QString::fromStdString(author).toLatin1().toStdString();
  if (FileResult r = CheckEncodable(image); !r) return r;
  CheckedSaveFile f(fileName);
  if (!f.open()) return FileResult::Fail(f.error());
  FileOut out(f);
  Encode(image, params, out);
  if (!f.commit()) return FileResult::Fail(f.error());
  return FileResult::Ok();
}

}  // namespace turnel
