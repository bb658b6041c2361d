#include "image/png_encode.h"

#include <zlib.h>

#include "image/save_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace turnel {

namespace {

#if defined(__SSE2__)
// Blocks of 16 bytes added to the sums (n * 16 <= 5552, zlib's most bytes between two
// reductions): byte i of a block counts 16 - i times in b, and every block adds 16 times
// the a it starts with.
void adlerBlocks(std::uint32_t& a, std::uint32_t& b, const unsigned char* p, std::size_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightLo = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weightHi = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i starts = _mm_cvtsi32_si128(int(a * std::uint32_t(n)));  // sum of a over the blocks
  __m128i sumA = zero;
  __m128i sumB = _mm_cvtsi32_si128(int(b));
  for (std::size_t k = 0; k < n; ++k, p += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    starts = _mm_add_epi32(starts, sumA);
    sumA = _mm_add_epi32(sumA, _mm_sad_epu8(x, zero));
    sumB = _mm_add_epi32(sumB, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), weightLo));
    sumB = _mm_add_epi32(sumB, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), weightHi));
  }
  sumB = _mm_add_epi32(sumB, _mm_slli_epi32(starts, 4));
  const auto total = [](__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return std::uint32_t(_mm_cvtsi128_si32(v));
  };
  a += total(sumA);
  b = total(sumB);
}
#endif

// Where the file's bytes go as they are made: a byte array, or the file itself.
using ByteSink = std::function<void(const char*, std::size_t)>;

void putU32(char* out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out[k] = char(v >> (24 - 8 * k));
}

void putChunk(const ByteSink& out, const char type[4], const unsigned char* data, std::size_t n) {
  char head[8];
  putU32(head, std::uint32_t(n));
  std::memcpy(head + 4, type, 4);
  out(head, 8);
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
  if (n > 0) {
    out(reinterpret_cast<const char*>(data), n);
    crc = crc32(crc, data, uInt(n));
  }
  char tail[4];
  putU32(tail, std::uint32_t(crc));
  out(tail, 4);
}

// One row of 32-bit pixels (0xAARRGGBB in memory order B, G, R, A) as PNG bytes.
void packRow(const std::uint32_t* src, int w, bool alpha, unsigned char* dst) {
  if (alpha) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = src[x];
      // R G B A in memory: swap the red and blue bytes.
      const std::uint32_t q = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
      std::memcpy(dst + 4 * std::size_t(x), &q, 4);
    }
  } else {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = src[x];
      dst[3 * x] = static_cast<unsigned char>(p >> 16);
      dst[3 * x + 1] = static_cast<unsigned char>(p >> 8);
      dst[3 * x + 2] = static_cast<unsigned char>(p);
    }
  }
}

// Sum of the filtered bytes taken as signed values, the usual measure of how well a
// filtered row will compress.
std::uint64_t cost(const unsigned char* f, std::size_t n) {
  std::uint64_t s = 0;
  std::size_t k = 0;
#if defined(__SSE2__)
  // With the top bit flipped a byte b reads as b + 128, so |b| is its distance from 128:
  // one sum of absolute differences per 16 bytes.
  const __m128i bias = _mm_set1_epi8(char(0x80));
  __m128i sum = _mm_setzero_si128();
  for (; k + 16 <= n; k += 16) {
    const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f + k)), bias);
    sum = _mm_add_epi64(sum, _mm_sad_epu8(x, bias));
  }
  s = std::uint64_t(_mm_cvtsi128_si64(sum)) +
      std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
#endif
  for (; k < n; ++k) s += std::uint64_t(std::abs(int(static_cast<signed char>(f[k]))));
  return s;
}

// The filtered row (filter byte first) for raw, given the row above (prev, null for the
// first row). A row equal to the one above is all zeros under Up; otherwise Sub or Up,
// whichever costs less: the grid lines and flat bands of drawn pictures turn into long
// zero runs under one or the other.
void filterRow(const unsigned char* raw, const unsigned char* prev, std::size_t n, int bpp,
               unsigned char* out, unsigned char* scratch) {
  if (prev && std::memcmp(raw, prev, n) == 0) {
    out[0] = 2;
    std::memset(out + 1, 0, n);
    return;
  }
  unsigned char* sub = out + 1;
  for (int k = 0; k < bpp; ++k) sub[k] = raw[k];
  for (std::size_t k = std::size_t(bpp); k < n; ++k)
    sub[k] = static_cast<unsigned char>(raw[k] - raw[k - bpp]);
  out[0] = 1;
  if (!prev) return;
  for (std::size_t k = 0; k < n; ++k) scratch[k] = static_cast<unsigned char>(raw[k] - prev[k]);
  if (cost(scratch, n) < cost(sub, n)) {
    out[0] = 2;
    std::memcpy(sub, scratch, n);
  }
}

// The rows of a 32-bit image straight from its scan lines.
class ImageRows : public PngRows {
 public:
  explicit ImageRows(const QImage& image)
      : PngRows(image.width(), image.height(), image.hasAlphaChannel(), image.dotsPerMeterX(),
                image.dotsPerMeterY()),
        image_(image) {}
  const std::uint32_t* row(int y) override {
    return reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y));
  }

 private:
  const QImage& image_;
};

// The zlib stream of the filtered rows, cut into IDAT chunks of kOut bytes. deflate runs
// raw and the two-byte header and the Adler-32 trailer are ours: a row handed over as the
// zero line again and again then costs no checksum pass, its sum being combined from the
// one the zero line has. The bytes are those zlib writes with its own header and trailer.
class IdatStream {
 public:
  explicit IdatStream(const ByteSink& out) : out_(out), buffer_(kOut) {}
  ~IdatStream() {
    if (open_) deflateEnd(&z_);
  }
  IdatStream(const IdatStream&) = delete;
  IdatStream& operator=(const IdatStream&) = delete;

  // Level 1 finds the long repeats of drawn pictures as well as the slower levels do.
  bool open() {
    if (deflateInit2(&z_, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    open_ = true;
    // The header zlib writes for a 32 kB window at level 1.
    buffer_[0] = 0x78;
    buffer_[1] = 0x01;
    z_.next_out = buffer_.data() + 2;
    z_.avail_out = uInt(kOut - 2);
    return true;
  }
  void feed(const unsigned char* data, std::size_t n) {
    adler_ = PngAdler32(std::uint32_t(adler_), data, n);
    deflateBytes(data, n);
  }
  // n bytes whose Adler-32 on their own is sum.
  void feedKnown(const unsigned char* data, std::size_t n, uLong sum) {
    adler_ = adler32_combine(adler_, sum, z_off_t(n));
    deflateBytes(data, n);
  }
  void finish() {
    z_.next_in = nullptr;
    z_.avail_in = 0;
    for (;;) {
      if (z_.avail_out == 0) nextChunk();
      if (deflate(&z_, Z_FINISH) == Z_STREAM_END) break;
    }
    for (int k = 0; k < 4; ++k) {
      if (z_.avail_out == 0) nextChunk();
      *z_.next_out++ = static_cast<unsigned char>(adler_ >> (24 - 8 * k));
      --z_.avail_out;
    }
    putChunk(out_, "IDAT", buffer_.data(), kOut - z_.avail_out);
  }

 private:
  static constexpr std::size_t kOut = 256 * 1024;

  void nextChunk() {
    putChunk(out_, "IDAT", buffer_.data(), kOut);
    z_.next_out = buffer_.data();
    z_.avail_out = uInt(kOut);
  }
  void deflateBytes(const unsigned char* data, std::size_t n) {
    z_.next_in = const_cast<unsigned char*>(data);
    z_.avail_in = uInt(n);
    do {
      if (z_.avail_out == 0) nextChunk();
      if (deflate(&z_, Z_NO_FLUSH) == Z_STREAM_END) break;
    } while (z_.avail_in > 0 || z_.avail_out == 0);
  }

  const ByteSink& out_;
  std::vector<unsigned char> buffer_;
  z_stream z_{};
  bool open_ = false;
  uLong adler_ = adler32(0L, nullptr, 0);
};

// The whole file into out; false when there is nothing to encode or zlib fails.
bool encode(PngRows& rows, const ByteSink& out) {
  const int w = rows.width(), h = rows.height();
  if (w <= 0 || h <= 0) return false;
  const bool alpha = rows.alpha();
  const int bpp = alpha ? 4 : 3;
  const std::size_t rowBytes = std::size_t(w) * std::size_t(bpp);

  out("\x89PNG\r\n\x1a\n", 8);
  unsigned char ihdr[13];
  const std::uint32_t wh[2] = {std::uint32_t(w), std::uint32_t(h)};
  for (int k = 0; k < 2; ++k)
    for (int b = 0; b < 4; ++b) ihdr[4 * k + b] = static_cast<unsigned char>(wh[k] >> (24 - 8 * b));
  ihdr[8] = 8;                         // bits per channel
  ihdr[9] = alpha ? 6 : 2;             // RGBA or RGB
  ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filters, not interlaced
  putChunk(out, "IHDR", ihdr, sizeof ihdr);
  if (rows.dotsPerMeterX() > 0 && rows.dotsPerMeterY() > 0) {
    unsigned char phys[9];
    const std::uint32_t d[2] = {std::uint32_t(rows.dotsPerMeterX()),
                                std::uint32_t(rows.dotsPerMeterY())};
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b < 4; ++b)
        phys[4 * k + b] = static_cast<unsigned char>(d[k] >> (24 - 8 * b));
    phys[8] = 1;  // per metre
    putChunk(out, "pHYs", phys, sizeof phys);
  }

  IdatStream idat(out);
  if (!idat.open()) return false;

  // Rows are filtered into a batch of about 256 kB, handed to zlib a batch at a time. A row
  // with the same pixels as the one above is all zeros under Up: zlib takes it straight
  // from one zero line (how the input is split does not change what deflate writes).
  const std::size_t lineBytes = rowBytes + 1;
  const int batchRows = int(std::max<std::size_t>(1, (256 * 1024) / lineBytes));
  std::vector<unsigned char> batch(lineBytes * std::size_t(batchRows));
  std::vector<unsigned char> zeroLine(lineBytes, 0);
  zeroLine[0] = 2;
  const uLong zeroSum = PngAdler32(1, zeroLine.data(), lineBytes);
  std::vector<unsigned char> raw[2] = {std::vector<unsigned char>(rowBytes),
                                       std::vector<unsigned char>(rowBytes)};
  std::vector<unsigned char> scratch(rowBytes);
  int inBatch = 0;
  auto flushBatch = [&] {
    if (inBatch > 0) idat.feed(batch.data(), lineBytes * std::size_t(inBatch));
    inBatch = 0;
  };
  int packed = 0;  // raw[packed] holds the last row packed
  const std::size_t srcBytes = std::size_t(w) * 4;
  const std::uint32_t* above = nullptr;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* pixels = rows.row(y);
    if (above && std::memcmp(pixels, above, srcBytes) == 0) {
      flushBatch();
      idat.feedKnown(zeroLine.data(), lineBytes, zeroSum);
      above = pixels;
      continue;
    }
    above = pixels;
    unsigned char* cur = raw[packed ^ 1].data();
    const unsigned char* prev = y > 0 ? raw[packed].data() : nullptr;
    packRow(pixels, w, alpha, cur);
    filterRow(cur, prev, rowBytes, bpp, batch.data() + lineBytes * std::size_t(inBatch),
              scratch.data());
    packed ^= 1;
    if (++inBatch == batchRows) flushBatch();
  }
  flushBatch();
  rows.finished();
  idat.finish();
  putChunk(out, "IEND", nullptr, 0);
  return true;
}

}  // namespace

std::uint32_t PngAdler32(std::uint32_t adler, const unsigned char* data, std::size_t n) {
  constexpr std::uint32_t kBase = 65521;
  constexpr std::size_t kMost = 5552;
  std::uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (n > 0) {
    std::size_t run = std::min(n, kMost);
    n -= run;
#if defined(__SSE2__)
    const std::size_t blocks = run / 16;
    adlerBlocks(a, b, data, blocks);
    data += 16 * blocks;
    run -= 16 * blocks;
#endif
    for (; run > 0; --run) {
      a += *data++;
      b += a;
    }
    a %= kBase;
    b %= kBase;
  }
  return (b << 16) | a;
}

QByteArray EncodePng(PngRows& rows) {
  QByteArray png;
  const ByteSink append = [&png](const char* p, std::size_t n) { png.append(p, qsizetype(n)); };
  if (!encode(rows, append)) return {};
  return png;
}

FileResult SavePngFile(const QString& path, PngRows& rows) {
  CheckedSaveFile file(path);
  if (!file.open()) return FileResult::Fail(file.error());
  // Written as it is made: the file is never held whole.
  const ByteSink write = [&file](const char* p, std::size_t n) { file.write(p, qint64(n)); };
  if (!encode(rows, write)) file.fail(QStringLiteral("Image is empty"));
  if (!file.commit()) return FileResult::Fail(file.error());
  return FileResult::Ok();
}

QByteArray EncodePng(const QImage& image) {
  if (image.isNull()) return {};
  QImage src = image;
  const QImage::Format want =
      image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  if (src.format() != want) src = src.convertToFormat(want);
  ImageRows rows(src);
  return EncodePng(rows);
}

}  // namespace turnel
