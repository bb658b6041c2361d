/*
 * Checks the resampler: kernel values and support widths per filter number, contributor tables of
 * source pixels with 8-bit weights, and whole images against Reference. Reference is a slow direct
 * version that builds its own lists, filters rows into a work buffer and then filters columns.
 * ResampleInto runs with and without vector code and with several thread counts and must give
 * identical pixels each time; SetResampleSimd and SetResampleThreads are set back at the end of
 * their tests. Nearest-neighbour, same-size, empty-source and target-format cases are covered too.
 */
#include "image/resample.h"
#include "image/image_error.h"

#include "image_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace turnel {
namespace {

using test::NoiseImage;
using test::PixelAt;
using test::SameImage;

// Filters are numbered 1 to 8; the numbers 0 and 9 are checked to throw ImageError.
TEST(Resample, KernelValues) {
  struct Case {
    int filter;
    double x, k;
  } cases[] = {
      {1, 0.25, 0.75},     {1, -1.0, 0.0},      {1, -0.5, 0.5},       {2, 0.5, 0.5},
      {2, -0.25, 0.84375}, {2, 1.0, 0.0},       {3, 0.25, 0.6875},    {3, -1.0, 0.125},
      {3, 1.5, 0.0},       {4, 0.0, 2.0 / 3},   {4, -1.0, 1.0 / 6},   {4, 1.5, 0.125 / 6},
      {5, 0.0, 1.0},       {5, 0.5, 0.6079271}, {5, -2.5, 0.0243171}, {5, 2.0, 0.0},
      {5, 3.0, 0.0},       {6, 0.0, 8.0 / 9},   {6, -1.0, 1.0 / 18},  {6, 1.5, -0.0347222},
      {6, 2.0, 0.0},       {7, 0.5, 1.0},       {7, -0.5, 0.0},       {7, 0.0, 1.0},
      {8, -1.0, 0.0},      {8, -0.5, 0.5},      {8, 0.75, 0.25},
  };
  // The tolerance is 1e-6 because values such as 0.6079271 are written rounded to seven places.
  for (const Case& c : cases)
    EXPECT_NEAR(FilterKernel(c.filter, c.x), c.k, 1e-6) << c.filter << " at " << c.x;
  // Support per filter 1..8; for example, filter 5 has support 3 and its kernel is 0 at 3.0.
  const double support[] = {1, 1, 1.5, 2, 3, 2, 1, 1};
  for (int f = 1; f <= 8; ++f) EXPECT_EQ(FilterSupport(f), support[f - 1]);
  EXPECT_THROW(FilterSupport(9), ImageError);
  EXPECT_THROW(FilterKernel(0, 0.0), ImageError);
}

// Copies list i as (pixel, weight) pairs so that whole lists compare with ==.
std::vector<std::pair<int, int>> ListOf(const TContributorTable& t, int i) {
  std::vector<std::pair<int, int>> v;
  const TCList& l = t.lists[std::size_t(i)];
  for (int k = 0; k < l.n; ++k) v.emplace_back(l.p[k].pixel, l.p[k].weight);
  return v;
}

TEST(Resample, ContributorListsWithMirroredEdges) {
  using L = std::vector<std::pair<int, int>>;
  TContributorTable up;
  up.Build(4, 8, kFilterTriangle);  // scale 7/3, centres 3i/7
  EXPECT_EQ(ListOf(up, 0), (L{{0, 256}}));
  // The centre of output 1 is 3/7 ≈ 0.4286. Triangle weights (1 − 0.4286)·256 ≈ 146.3 and
  // 0.4286·256 ≈ 109.7 round to 146 and 110, which sum to 256.
  EXPECT_EQ(ListOf(up, 1), (L{{0, 146}, {1, 110}}));
  EXPECT_EQ(ListOf(up, 7), (L{{3, 256}}));
  EXPECT_EQ(up.weightSum[1], 256);

  TContributorTable down;
  down.Build(5, 2, kFilterTriangle);  // scale 1/4: kernel 4 pixels wide, weights in 64ths
  // Centre 0 with a kernel 4 wide reaches −3..3, since ±4 weigh 0. Index −j stands for j < 0, so
  // −3 reads pixel 3 at weight 64·(1 − 3/4) = 16.
  EXPECT_EQ(ListOf(down, 0), (L{{3, 16}, {2, 32}, {1, 48}, {0, 64}, {1, 48}, {2, 32}, {3, 16}}));
  // Centre 4 reaches 1..7. Past the right edge j maps to 2·5 − j − 1, so 5, 6 and 7 read pixels 4,
  // 3 and 2: the edge pixel repeats on this side, which it does not on the left.
  EXPECT_EQ(ListOf(down, 1), (L{{1, 16}, {2, 32}, {3, 48}, {4, 64}, {4, 48}, {3, 32}, {2, 16}}));
  EXPECT_EQ(down.weightSum[0], 256);

  TContributorTable one;
  one.Build(1, 3, kFilterLanczos3);  // scale 3: every contributor is pixel 0
  for (int i = 0; i < 3; ++i)
    for (auto [pixel, weight] : ListOf(one, i)) EXPECT_EQ(pixel, 0);
}

// The filtered resampler written out directly from its definition, one pixel at a
// time, with plain integer division: the reference the fast version must match.
QImage Reference(const QImage& src, int dw, int dh, int filter) {
  struct C {
    int pixel, weight;
  };
  auto lists = [filter](int s, int d) {
    std::vector<std::vector<C>> out(static_cast<std::size_t>(d));
    const double sup = FilterSupport(filter);
    // With both sides above 1 the scale is (d − 1)/(s − 1), which puts the first and last output
    // centres on the first and last source pixels; 4 → 8 gives 7/3.
    const double scale = (d == 1 || s == 1) ? double(d) / s : double(d - 1) / (s - 1);
    for (int i = 0; i < d; ++i) {
      const double c = i / scale;
      // When shrinking, the kernel is stretched by 1/scale and its value multiplied by scale, so
      // the weights still sum to about 256.
      const double width = scale < 1 ? sup / scale : sup;
      for (int j = int(std::floor(c - width)); j <= int(std::ceil(c + width)); ++j) {
        const double k = scale < 1 ? FilterKernel(filter, (c - j) * scale) * 256 * scale
                                   : FilterKernel(filter, c - j) * 256;
        // Weights are 8-bit fixed point with 256 = 1, rounded to nearest, and those that round to
        // 0 are left out of the list.
        const int w = int(std::nearbyint(k));
        if (w == 0) continue;
        // Mirrors at the edges, then clamps where the source is so small that the mirror still
        // lands outside. For s = 1 and j = 2, the mirror gives −1, which is clamped to 0.
        int p = j < 0 ? -j : j >= s ? 2 * s - j - 1 : j;
        p = std::clamp(p, 0, s - 1);
        out[std::size_t(i)].push_back({p, w});
      }
    }
    return out;
  };
  const int sw = src.width(), sh = src.height();
  // Channel 0 is blue and channel 3 is alpha in an ARGB32 word; each of the four is filtered on
  // its own, alpha included.
  auto channel = [](std::uint32_t px, int ch) { return int((px >> (8 * ch)) & 255); };
  const auto hl = lists(sw, dw);
  // The horizontal pass comes first, giving an output width by source height buffer.
  std::vector<std::uint32_t> work(std::size_t(dw) * std::size_t(sh));
  for (int y = 0; y < sh; ++y)
    for (int i = 0; i < dw; ++i) {
      std::uint32_t out = 0;
      for (int ch = 0; ch < 4; ++ch) {
        int sum = 0, wsum = 0;
        for (const C& c : hl[std::size_t(i)]) {
          sum += c.weight * channel(PixelAt(src, c.pixel, y), ch);
          wsum += c.weight;
        }
        // Integer division truncates, and the clamp catches negative lobes and overshoot. A list
        // with zero total weight divides by 256 instead.
        const int v = std::clamp(sum / (wsum == 0 ? 256 : wsum), 0, 255);
        out |= std::uint32_t(v) << (8 * ch);
      }
      work[std::size_t(y) * std::size_t(dw) + std::size_t(i)] = out;
    }
  const auto vl = lists(sh, dh);
  QImage dst(dw, dh, QImage::Format_ARGB32);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      std::uint32_t out = 0;
      for (int ch = 0; ch < 4; ++ch) {
        int sum = 0, wsum = 0;
        for (const C& c : vl[std::size_t(y)]) {
          const int row = std::clamp(c.pixel, 0, sh - 1);
          sum += c.weight * channel(work[std::size_t(row) * std::size_t(dw) + std::size_t(x)], ch);
          wsum += c.weight;
        }
        // Here a zero total uses a shift by 8 in place of the division.
        const int v = std::clamp(wsum == 0 ? sum >> 8 : sum / wsum, 0, 255);
        out |= std::uint32_t(v) << (8 * ch);
      }
      dst.setPixel(x, y, out);
    }
  return dst;
}

TEST(Resample, FilteredMatchesTheDefinitionForEveryFilter) {
  // The cases cover scaling up, scaling down, mixed directions, sides of 1 pixel on either end and
  // an unchanged width.
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{13, 7, 40, 23},  {40, 23, 13, 7}, {37, 5, 11, 30}, {300, 1, 450, 1},
               {50, 40, 77, 61}, {1, 1, 5, 4},    {7, 9, 1, 1},    {5, 5, 5, 9},
               {2, 2, 17, 3},    {64, 3, 3, 64},  {9, 1, 1, 6}};
  // Both the vector code (where the processor has it) and the plain loops.
  for (bool simd : {true, false}) {
    SetResampleSimd(simd);
    for (int filter = 1; filter <= 8; ++filter)
      for (const Case& c : cases) {
        // The seed depends on the filter and the width, so each case gets different pixels.
        const QImage src = NoiseImage(c.sw, c.sh, std::uint32_t(filter * 1000 + c.sw));
        QImage dst(c.dw, c.dh, QImage::Format_ARGB32);
        ASSERT_TRUE(ResampleInto(src, dst, filter));
        EXPECT_TRUE(SameImage(dst, Reference(src, c.dw, c.dh, filter)))
            << "filter " << filter << ": " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh
            << (simd ? "" : " (plain)");
      }
  }
  // Puts the vector path back for the tests that follow.
  SetResampleSimd(true);
}

TEST(Resample, TwoByTwoToFiveElevenKeepsTheCorners) {
  QImage src(2, 2, QImage::Format_ARGB32);
  src.setPixel(0, 0, 0xFF000000);
  src.setPixel(1, 0, 0xFFFFFFFF);
  src.setPixel(0, 1, 0x00FF0000);
  src.setPixel(1, 1, 0x800000FF);
  QImage dst(511, 511, QImage::Format_ARGB32);
  ASSERT_TRUE(ResampleInto(src, dst, kFilterLanczos3));
  // With a scale of 510, the centres of outputs 0 and 510 fall exactly on source pixels 0 and 1,
  // so the corners come back unchanged. This includes the red of alpha 0, which the channels keep
  // because each is filtered on its own.
  EXPECT_EQ(PixelAt(dst, 0, 0), 0xFF000000u);
  EXPECT_EQ(PixelAt(dst, 510, 0), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(dst, 0, 510), 0x00FF0000u);
  EXPECT_EQ(PixelAt(dst, 510, 510), 0x800000FFu);
  EXPECT_TRUE(SameImage(dst, Reference(src, 511, 511, kFilterLanczos3)));
}

TEST(Resample, ResultDoesNotDependOnTheThreadCount) {
  const QImage src = NoiseImage(64, 48, 4242);
  struct Case {
    int dw, dh, filter;
  } cases[] = {{203, 157, kFilterLanczos3}, {31, 97, kFilterMitchell}, {64, 5, kFilterBSpline}};
  for (const Case& c : cases) {
    QImage one(c.dw, c.dh, QImage::Format_ARGB32);
    // One thread gives the baseline that every other count must match.
    SetResampleThreads(1);
    ASSERT_TRUE(ResampleInto(src, one, c.filter));
    for (int threads : {2, 3, 8, 0}) {
      SetResampleThreads(threads);
      QImage many(c.dw, c.dh, QImage::Format_ARGB32);
      ASSERT_TRUE(ResampleInto(src, many, c.filter));
      EXPECT_TRUE(SameImage(one, many)) << threads << " threads, filter " << c.filter;
    }
  }
  // Restores 0, the last count tried above, for later tests.
  SetResampleThreads(0);
}

TEST(Resample, NearestSameSizeAndEmpty) {
  const QImage src = NoiseImage(4, 2, 5);
  QImage dst(8, 4, QImage::Format_ARGB32);
  ASSERT_TRUE(ResampleInto(src, dst, kFilterNearest));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelAt(dst, x, y), PixelAt(src, x / 2, y / 2));
  QImage small(3, 1, QImage::Format_ARGB32);
  ASSERT_TRUE(ResampleInto(src, small, kFilterNearest));  // columns Trunc(x·4/3) = 0, 1, 2; row 0
  for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(small, x, 0), PixelAt(src, x, 0));

  QImage same(4, 2, QImage::Format_ARGB32);
  // At the same size a filter must copy the pixels exactly.
  ASSERT_TRUE(ResampleInto(src, same, kFilterLanczos3));
  EXPECT_TRUE(SameImage(same, src));

  QImage untouched = NoiseImage(3, 3, 9);
  const QImage before = untouched.copy();
  // An empty source is accepted and leaves the target as it was.
  ASSERT_TRUE(ResampleInto(QImage(), untouched, kFilterLanczos3));
  EXPECT_TRUE(SameImage(untouched, before));
  // Filter number 12 is outside 1..8 and throws.
  EXPECT_THROW((void)ResampleInto(src, untouched, 12), ImageError);
}

TEST(Resample, WritesIntoABitmapOfItsOwn) {
  const QImage src = NoiseImage(6, 4, 11);
  const QImage expected = Reference(src, 9, 5, kFilterMitchell);
  // A target that shares its pixels with another image, or has another format, is
  // replaced by one of its own: the other image keeps its pixels.
  QImage shared = NoiseImage(9, 5, 12);
  // Copying a QImage shares its pixel data, so other and shared start out on the same pixels.
  const QImage other = shared;
  const QImage otherBefore = other.copy();
  QImage rgb(9, 5, QImage::Format_RGB32);
  for (int filter : {kFilterNearest, kFilterMitchell}) {
    // a shares data with other and b has format RGB32; both must come out as ARGB32 images of 9×5
    // with equal pixels.
    QImage a = shared, b = rgb;
    ASSERT_TRUE(ResampleInto(src, a, filter));
    ASSERT_TRUE(ResampleInto(src, b, filter));
    for (const QImage* img : {&a, &b}) {
      EXPECT_EQ(img->format(), QImage::Format_ARGB32) << filter;
      EXPECT_EQ(img->size(), QSize(9, 5));
    }
    EXPECT_TRUE(SameImage(a, b)) << filter;
    if (filter == kFilterMitchell) {
      EXPECT_TRUE(SameImage(a, expected));
    }
    EXPECT_TRUE(SameImage(other, otherBefore)) << filter;
  }
}

}  // namespace
}  // namespace turnel
