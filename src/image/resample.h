// Image resampling: nearest neighbour and a separable two-pass filter with integer
// weights in 1/256 units and mirrored edges. Both passes split their rows over worker
// threads; every row is computed the same way whatever the split, so the result does
// not depend on the number of threads.
#pragma once

#include <QImage>

#include <cstdint>
#include <thread>
#include <vector>

namespace turnel {

// Filter numbers of ResampleInto.
enum : int {
  kFilterNearest = 0,
  kFilterTriangle = 1,
  kFilterHermite = 2,
  kFilterBell = 3,
  kFilterBSpline = 4,
  kFilterLanczos3 = 5,
  kFilterMitchell = 6,
  kFilterBox = 7,
  kFilterLinear = 8,
};

// Kernel value K(x) and support radius of filters 1..8. Throws ImageError for others.
double FilterKernel(int filter, double x);
double FilterSupport(int filter);

struct TContributor {
  std::int32_t pixel;   // source column or row
  std::int32_t weight;  // in 1/256 units
};

struct TCList {
  std::int32_t n = 0;               // number of contributors
  const TContributor* p = nullptr;  // into the owning table's pool
};

// Contributor lists of every destination column (or row) for one direction.
class TContributorTable {
 public:
  // Lists for scaling srcSize pixels to dstSize pixels (both >= 1) with `filter`.
  void Build(int srcSize, int dstSize, int filter);

  std::vector<TCList> lists;
  std::vector<std::int32_t> weightSum;  // per list; 0 is divided as 256
  std::vector<double> inverse;          // per list: 1 / divisor, for the final division

 private:
  std::vector<TContributor> pool_;
};

struct TResampleHorizSharedFields {
  std::int32_t ThreadsCount = 1;
  std::int32_t DstWidth = 0;
  const TContributorTable* contrib = nullptr;
  const QImage* Src = nullptr;
  QImage* Work = nullptr;
  double per1 = 0;  // progress step; unused
  // Pixel rows of Src and Work, taken before the workers start.
  const std::uint8_t* srcBits = nullptr;
  qsizetype srcBpl = 0;
  std::uint8_t* workBits = nullptr;
  qsizetype workBpl = 0;
};

// Horizontal pass over rows startY .. startY + rowCount - 1 of Src into Work.
class TResampleHorizThread {
 public:
  TResampleHorizThread(int startY_, int rowCount_, const TResampleHorizSharedFields& sharedFields_,
                       int threadIndex_);
  void Execute();

  TResampleHorizSharedFields fields;
  int startY;
  int rowCount;
  int threadIndex;
};

// Started threads, joined in order by Join() and by the destructor.
class TIEThreadPool {
 public:
  TIEThreadPool() = default;
  TIEThreadPool(const TIEThreadPool&) = delete;
  TIEThreadPool& operator=(const TIEThreadPool&) = delete;
  ~TIEThreadPool() { Join(); }

  void Add(std::thread thread) { fThreads.push_back(std::move(thread)); }
  void Join();

  std::vector<std::thread> fThreads;
};

// Number of worker threads the resampler uses per pass. 0 (the default) means one per
// core, fewer for small images; any other value is used as it is. Results are
// identical for every value.
void SetResampleThreads(int threads);
int ResampleThreads();

// Whether the resampler may use its AVX2 code where the processor has it (default
// true). The results are the same; tests switch it off to check the plain loops.
void SetResampleSimd(bool on);

// Each of these returns false when memory for the work runs out, dst untouched then; an
// unknown filter is a caller's mistake and throws ImageError.
//
// dst(x, y) = src(Trunc(x·sw/dw), Trunc(y·sh/dh)). dst keeps its size.
[[nodiscard]] bool ResampleNearest(const QImage& src, QImage& dst);
// Two-pass filtered resampling of src to the size of dst (filters 1..8). Does nothing
// when src is empty.
[[nodiscard]] bool ResampleFiltered(const QImage& src, QImage& dst, int filter);
// dst keeps its size: a plain copy when the sizes agree, else filter 0 gives nearest
// neighbour and 1..8 the filtered resampler. dst becomes Format_ARGB32.
[[nodiscard]] bool ResampleInto(const QImage& src, QImage& dst, int filter);

}  // namespace turnel
