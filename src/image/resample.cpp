#include "image/resample.h"

#include "image/image_alloc.h"
#include "image/image_error.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <system_error>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace turnel {

namespace {

std::atomic<int> gResampleThreads{0};

double Sinc(double t) {
  if (t == 0) return 1;
  const double a = std::numbers::pi * t;
  return std::sin(a) / a;
}

// Rows below this many output bytes per worker are not worth a thread of their own.
constexpr std::int64_t kBytesPerWorker = 64 * 1024;

// A count set by SetResampleThreads is used as it is (up to one thread per row); the
// default uses one thread per core, fewer for small images.
int WorkerCount(int rows, std::int64_t bytesPerRow) {
  std::int64_t n = gResampleThreads;
  if (n == 0) {
    const std::int64_t byWork = std::max<std::int64_t>(1, rows * bytesPerRow / kBytesPerWorker);
    n = std::min<std::int64_t>(ResampleThreads(), byWork);
  }
  return int(std::clamp<std::int64_t>(n, 1, std::max(rows, 1)));
}

// Runs body(startRow, rowCount, threadIndex) over rows 0..rows-1 split into `threads`
// parts (each rows div threads rows, the last the rest); the caller waits for all.
// When a thread cannot be started its part runs in the calling thread.
template <typename Body>
void SplitRows(int rows, int threads, Body body) {
  if (threads <= 1) {
    body(0, rows, 0);
    return;
  }
  const int per = rows / threads;
  TIEThreadPool pool;
  for (int t = 0; t < threads; ++t) {
    const int start = t * per;
    const int count = t == threads - 1 ? rows - start : per;
    try {
      pool.Add(std::thread(body, start, count, t));
    } catch (const std::system_error&) {
      body(start, count, t);
    }
  }
  pool.Join();
}

// acc / divisor truncated toward zero and limited to 0..255, for |divisor| < 2^24 and
// |acc| < 2^31. inv = 1 / divisor in double: the product is within 2^-43 of the
// quotient, and the small bias lifts exact integer quotients that land just below.
inline std::uint8_t Finish(std::int32_t acc, double inv) {
  const double q = std::max(0.0, std::min(255.0, double(acc) * inv + 0x1p-30));
  return std::uint8_t(int(q));
}

// The two passes are compiled twice on x86-64, for AVX2 and for the baseline; the
// loader picks the one the processor runs. Both give the same integers.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TURNEL_SIMD_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TURNEL_SIMD_CLONES
#endif

#if defined(__GNUC__)
// The four channels of a pixel as one vector; the compiler maps these onto SIMD
// registers (and the same code stays portable across instruction sets).
typedef std::uint8_t V4u8 __attribute__((vector_size(4)));
typedef std::uint8_t V16u8 __attribute__((vector_size(16)));
typedef std::int32_t V4i32 __attribute__((vector_size(16)));
typedef double V4f64 __attribute__((vector_size(32)));

// B, G, R, A of a pixel word as four lanes (broadcast and shift: no lane inserts).
inline V4i32 Channels(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  const V4i32 shift = {0, 8, 16, 24};
  return (V4i32{v, v, v, v} >> shift) & 255;
}

inline void FinishPixel(V4i32 acc, double inv, std::uint8_t* d) {
  V4f64 q = __builtin_convertvector(acc, V4f64) * inv + 0x1p-30;
  q = q < 255.0 ? q : 255.0;
  q = q > 0.0 ? q : 0.0;
  // Each lane is now 0..255: its low byte is the channel.
  const V16u8 bytes = reinterpret_cast<V16u8>(__builtin_convertvector(q, V4i32));
  const V4u8 out = __builtin_shufflevector(bytes, bytes, 0, 4, 8, 12);
  std::memcpy(d, &out, 4);
}
#endif

// Each destination pixel of a row: the weighted sum of its contributors, by channel.
TURNEL_SIMD_CLONES
void HorizontalRows(const std::uint8_t* srcBits, qsizetype srcBpl, std::uint8_t* workBits,
                    qsizetype workBpl, const TContributorTable& t, int dw, int y0, int count) {
  for (int y = y0; y < y0 + count; ++y) {
    const std::uint8_t* s = srcBits + qsizetype(y) * srcBpl;
    std::uint8_t* d = workBits + qsizetype(y) * workBpl;
    for (int i = 0; i < dw; ++i) {
      const TCList& l = t.lists[std::size_t(i)];
      const double inv = t.inverse[std::size_t(i)];
#if defined(__GNUC__)
      V4i32 acc = {0, 0, 0, 0};
      for (int k = 0; k < l.n; ++k) acc += Channels(s + 4 * l.p[k].pixel) * l.p[k].weight;
      FinishPixel(acc, inv, d + 4 * i);
#else
      std::int32_t a0 = 0, a1 = 0, a2 = 0, a3 = 0;
      for (int k = 0; k < l.n; ++k) {
        const std::uint8_t* px = s + 4 * l.p[k].pixel;
        const std::int32_t w = l.p[k].weight;
        a0 += w * px[0];
        a1 += w * px[1];
        a2 += w * px[2];
        a3 += w * px[3];
      }
      d[4 * i] = Finish(a0, inv);
      d[4 * i + 1] = Finish(a1, inv);
      d[4 * i + 2] = Finish(a2, inv);
      d[4 * i + 3] = Finish(a3, inv);
#endif
    }
  }
}

std::atomic<bool> gUseSimd{true};

// Sums of one destination row: each contributor row times its weight, then divided.
// Plain loops; the compiler vectorises them.
TURNEL_SIMD_CLONES
void VerticalRow(const std::uint8_t* const* rows, const std::int32_t* weights, int n,
                 std::int32_t* a, std::uint8_t* d, std::size_t bytes, double inv) {
  std::fill(a, a + bytes, 0);
  for (int k = 0; k < n; ++k) {
    const std::uint8_t* s = rows[k];
    const std::int32_t w = weights[k];
    for (std::size_t x = 0; x < bytes; ++x) a[x] += w * std::int32_t(s[x]);
  }
  for (std::size_t x = 0; x < bytes; ++x) d[x] = Finish(a[x], inv);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Finish() of four sums.
__attribute__((target("avx2"))) inline __m128i Finish4Avx2(__m128i v, __m256d inv) {
  const __m256d q =
      _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(v), inv), _mm256_set1_pd(0x1p-30));
  return _mm256_cvttpd_epi32(
      _mm256_max_pd(_mm256_min_pd(q, _mm256_set1_pd(255.0)), _mm256_setzero_pd()));
}

// The same with AVX2, two contributor rows at a time: their bytes interleaved as
// 16-bit lanes and multiplied by the weight pair with one multiply-add.
__attribute__((target("avx2"))) void VerticalRowAvx2(const std::uint8_t* const* rows,
                                                     const std::int32_t* weights, int n,
                                                     std::int32_t* a, std::uint8_t* d,
                                                     std::size_t bytes, double inv) {
  std::fill(a, a + bytes, 0);
  const __m128i zero = _mm_setzero_si128();
  for (int k = 0; k < n; k += 2) {
    const bool pair = k + 1 < n;
    const std::uint8_t* r0 = rows[k];
    const std::uint8_t* r1 = pair ? rows[k + 1] : nullptr;
    const std::int32_t w0 = weights[k], w1 = pair ? weights[k + 1] : 0;
    const __m256i wp =
        _mm256_set1_epi32(std::int32_t(std::uint32_t(w1) << 16 | (std::uint32_t(w0) & 0xFFFF)));
    std::size_t x = 0;
    for (; x + 16 <= bytes; x += 16) {
      const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + x));
      const __m128i v1 = pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + x)) : zero;
      const __m256i lo = _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(v0, v1));
      const __m256i hi = _mm256_cvtepu8_epi16(_mm_unpackhi_epi8(v0, v1));
      auto* p = reinterpret_cast<__m256i*>(a + x);
      _mm256_storeu_si256(p, _mm256_add_epi32(_mm256_loadu_si256(p), _mm256_madd_epi16(lo, wp)));
      _mm256_storeu_si256(p + 1,
                          _mm256_add_epi32(_mm256_loadu_si256(p + 1), _mm256_madd_epi16(hi, wp)));
    }
    for (; x < bytes; ++x) a[x] += w0 * std::int32_t(r0[x]) + (pair ? w1 * std::int32_t(r1[x]) : 0);
  }
  const __m256d vinv = _mm256_set1_pd(inv);
  std::size_t x = 0;
  for (; x + 8 <= bytes; x += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
    const __m128i w16 = _mm_packs_epi32(Finish4Avx2(_mm256_castsi256_si128(v), vinv),
                                        Finish4Avx2(_mm256_extracti128_si256(v, 1), vinv));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(w16, w16));
  }
  for (; x < bytes; ++x) d[x] = Finish(a[x], inv);
}

bool HaveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

void VerticalRows(const std::uint8_t* workBits, qsizetype workBpl, int sh, std::uint8_t* dstBits,
                  qsizetype dstBpl, const TContributorTable& t, int dw, int y0, int count) {
  const std::size_t bytes = std::size_t(dw) * 4;
  std::vector<std::int32_t> acc(bytes);  // one set per worker, reused for every row
  std::vector<const std::uint8_t*> rows;
  std::vector<std::int32_t> weights;
#if defined(__x86_64__) && defined(__GNUC__)
  const bool avx2 = gUseSimd && HaveAvx2();
#endif
  for (int y = y0; y < y0 + count; ++y) {
    const TCList& l = t.lists[std::size_t(y)];
    rows.clear();
    weights.clear();
    for (int k = 0; k < l.n; ++k) {
      rows.push_back(workBits + qsizetype(std::clamp(l.p[k].pixel, 0, sh - 1)) * workBpl);
      weights.push_back(l.p[k].weight);
    }
    std::uint8_t* d = dstBits + qsizetype(y) * dstBpl;
    const double inv = t.inverse[std::size_t(y)];
#if defined(__x86_64__) && defined(__GNUC__)
    if (avx2) {
      VerticalRowAvx2(rows.data(), weights.data(), l.n, acc.data(), d, bytes, inv);
      continue;
    }
#endif
    VerticalRow(rows.data(), weights.data(), l.n, acc.data(), d, bytes, inv);
  }
}

QImage AsArgb32(const QImage& img) {
  return img.format() == QImage::Format_ARGB32 ? img : img.convertToFormat(QImage::Format_ARGB32);
}

// Makes dst a Format_ARGB32 bitmap of its size whose pixels are about to be written
// whole, and its own. False when there is no memory for that, dst untouched then.
bool ToArgb32Target(QImage& dst) {
  if (dst.format() == QImage::Format_ARGB32 && dst.isDetached()) return true;
  QImage fresh = NewArgb32Image(dst.width(), dst.height());
  if (fresh.isNull()) return false;
  dst = std::move(fresh);
  return true;
}

}  // namespace

double FilterSupport(int filter) {
  switch (filter) {
    case kFilterTriangle:
    case kFilterHermite:
    case kFilterBox:
    case kFilterLinear:
      return 1.0;
    case kFilterBell:
      return 1.5;
    case kFilterBSpline:
    case kFilterMitchell:
      return 2.0;
    case kFilterLanczos3:
      return 3.0;
    default:
      throw ImageError("Unknown resampling filter " + std::to_string(filter));
  }
}

double FilterKernel(int filter, double x) {
  const double ax = std::fabs(x);
  switch (filter) {
    case kFilterTriangle:
      return ax < 1 ? 1 - ax : 0;
    case kFilterHermite:
      return ax < 1 ? (2 * ax - 3) * x * x + 1 : 0;
    case kFilterBell:
      if (ax < 0.5) return 0.75 - x * x;
      if (ax < 1.5) return 0.5 * (ax - 1.5) * (ax - 1.5);
      return 0;
    case kFilterBSpline:
      if (ax < 1) return ax * ax * ax / 2 - x * x + 2.0 / 3.0;
      if (ax < 2) return (2 - ax) * (2 - ax) * (2 - ax) / 6;
      return 0;
    case kFilterLanczos3:
      return ax < 3 ? Sinc(x) * Sinc(x / 3) : 0;
    case kFilterMitchell:
      if (ax < 1) return (7 * ax * ax * ax - 12 * x * x + 16.0 / 3.0) / 6;
      if (ax < 2) return (-7.0 / 3.0 * ax * ax * ax + 12 * x * x - 20 * ax + 32.0 / 3.0) / 6;
      return 0;
    case kFilterBox:
      return (x > -0.5 && x <= 0.5) ? 1 : 0;
    case kFilterLinear:
      if (x >= -1 && x < 0) return 1 + x;
      if (x >= 0 && x < 1) return 1 - x;
      return 0;
    default:
      throw ImageError("Unknown resampling filter " + std::to_string(filter));
  }
}

void TContributorTable::Build(int srcSize, int dstSize, int filter) {
  const double support = FilterSupport(filter);
  const double scale = (dstSize == 1 || srcSize == 1) ? double(dstSize) / srcSize
                                                      : double(dstSize - 1) / (srcSize - 1);
  const double width = scale < 1 ? support / scale : support;

  lists.assign(std::size_t(dstSize), TCList{});
  weightSum.assign(std::size_t(dstSize), 0);
  inverse.assign(std::size_t(dstSize), 0);
  pool_.clear();
  // Every list spans at most Ceil(c + width) - Floor(c - width) + 1 source pixels.
  pool_.reserve(std::size_t(dstSize) * std::size_t(2 * std::ceil(width) + 3));
  std::vector<std::size_t> start(static_cast<std::size_t>(dstSize));

  for (int i = 0; i < dstSize; ++i) {
    const double c = i / scale;
    start[std::size_t(i)] = pool_.size();
    const int j0 = int(std::floor(c - width)), j1 = int(std::ceil(c + width));
    std::int32_t sum = 0;
    for (int j = j0; j <= j1; ++j) {
      const double k = scale < 1 ? FilterKernel(filter, (c - j) * scale) * 256 * scale
                                 : FilterKernel(filter, c - j) * 256;
      const auto weight = std::int32_t(std::nearbyint(k));
      if (weight == 0) continue;
      int pixel = j < 0 ? -j : (j >= srcSize ? 2 * srcSize - j - 1 : j);
      pixel = std::clamp(pixel, 0, srcSize - 1);
      pool_.push_back({pixel, weight});
      sum += weight;
    }
    lists[std::size_t(i)].n = std::int32_t(pool_.size() - start[std::size_t(i)]);
    // |sum| stays near 256 (a few hundred at most, for any kernel and scale), well
    // inside the range where Finish() divides exactly.
    weightSum[std::size_t(i)] = sum;
    const std::int32_t divisor = sum == 0 ? 256 : sum;
    inverse[std::size_t(i)] = 1.0 / divisor;
  }
  // The pool no longer grows: point the lists into it.
  for (int i = 0; i < dstSize; ++i) lists[std::size_t(i)].p = pool_.data() + start[std::size_t(i)];
}

TResampleHorizThread::TResampleHorizThread(int startY_, int rowCount_,
                                           const TResampleHorizSharedFields& sharedFields_,
                                           int threadIndex_)
    : fields(sharedFields_), startY(startY_), rowCount(rowCount_), threadIndex(threadIndex_) {}

void TResampleHorizThread::Execute() {
  HorizontalRows(fields.srcBits, fields.srcBpl, fields.workBits, fields.workBpl, *fields.contrib,
                 fields.DstWidth, startY, rowCount);
}

void TIEThreadPool::Join() {
  for (std::thread& t : fThreads)
    if (t.joinable()) t.join();
  fThreads.clear();
}

void SetResampleSimd(bool on) { gUseSimd = on; }

void SetResampleThreads(int threads) { gResampleThreads = std::max(0, threads); }

int ResampleThreads() {
  const int n = gResampleThreads;
  if (n > 0) return n;
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

bool ResampleNearest(const QImage& source, QImage& dst) {
  if (source.isNull() || dst.isNull()) return true;
  const QImage src = AsArgb32(source);
  if (src.isNull()) return false;
  const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
  if (!ToArgb32Target(dst)) return false;
  std::vector<int> sx(static_cast<std::size_t>(dw));
  for (int x = 0; x < dw; ++x) sx[std::size_t(x)] = std::min(sw - 1, int(double(x) * sw / dw));
  for (int y = 0; y < dh; ++y) {
    const int syi = std::min(sh - 1, int(double(y) * sh / dh));
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.constScanLine(syi));
    auto* d = reinterpret_cast<std::uint32_t*>(dst.scanLine(y));
    for (int x = 0; x < dw; ++x) d[x] = s[sx[std::size_t(x)]];
  }
  return true;
}

bool ResampleFiltered(const QImage& source, QImage& dst, int filter) {
  FilterSupport(filter);  // rejects unknown filters before any work
  if (source.isNull() || dst.isNull()) return true;
  const QImage src = AsArgb32(source);
  if (src.isNull()) return false;
  const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
  QImage work = NewArgb32Image(dw, sh);
  if (work.isNull() || !ToArgb32Target(dst)) return false;

  {
    TContributorTable horiz;
    horiz.Build(sw, dw, filter);
    TResampleHorizSharedFields shared;
    shared.ThreadsCount = WorkerCount(sh, std::int64_t(dw) * 4);
    shared.DstWidth = dw;
    shared.contrib = &horiz;
    shared.Src = &src;
    shared.Work = &work;
    // Pixel pointers are taken here: QImage::bits() is not safe to call from the workers.
    shared.srcBits = src.constBits();
    shared.srcBpl = src.bytesPerLine();
    shared.workBits = work.bits();
    shared.workBpl = work.bytesPerLine();
    SplitRows(sh, shared.ThreadsCount, [&shared](int start, int count, int index) {
      TResampleHorizThread(start, count, shared, index).Execute();
    });
  }

  TContributorTable vert;
  vert.Build(sh, dh, filter);
  const std::uint8_t* workBits = work.constBits();
  const qsizetype workBpl = work.bytesPerLine();
  std::uint8_t* dstBits = dst.bits();
  const qsizetype dstBpl = dst.bytesPerLine();
  SplitRows(dh, WorkerCount(dh, std::int64_t(dw) * 4), [&](int start, int count, int) {
    VerticalRows(workBits, workBpl, sh, dstBits, dstBpl, vert, dw, start, count);
  });
  return true;
}

bool ResampleInto(const QImage& src, QImage& dst, int filter) {
  if (src.size() == dst.size()) {
    QImage copy = AsArgb32(src);
    if (copy.isNull() && !src.isNull()) return false;
    dst = std::move(copy);
    return true;
  }
  if (filter == kFilterNearest) return ResampleNearest(src, dst);
  return ResampleFiltered(src, dst, filter);
}

}  // namespace turnel
