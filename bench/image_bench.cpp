// Speed of the image layer on large pictures:
// - TGA decode and encode of a 4096 x 4096 picture from and to memory, in bytes of
//   32-bit pixels per second, beside memcpy of the same bytes in the same run;
// - Lanczos resize 1024 x 1024 -> 4096 x 4096, beside ImageMagick doing the same
//   (`convert -filter Lanczos -resize 4096x4096!`, timed through std::system).
// At the end the ratios are printed: decode/encode speed over memcpy speed and
// ImageMagick's time over ours.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "image/bitmap_ex.h"
#include "image/tga.h"

using namespace turnel;

namespace {

constexpr int kTgaSide = 4096;
constexpr std::int64_t kTgaBytes = std::int64_t(kTgaSide) * kTgaSide * 4;

// A smooth picture with a little structure, like a sculpt map or a texture: long
// horizontal runs for the run-length coder in some rows, gradients elsewhere.
QImage Picture(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::uint32_t r = std::uint32_t(x * 255 / w), g = std::uint32_t(y * 255 / h);
      const std::uint32_t b = (y % 64 < 8) ? 40 : std::uint32_t((x ^ y) & 255);
      row[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  return img;
}

const QImage& TgaPicture() {
  static const QImage img = Picture(kTgaSide, kTgaSide);
  return img;
}

QByteArray Encoded(bool alpha) {
  TTGAParamsVals p;
  p.AlphaUsed = alpha;
  p.TGA_Compressed = !alpha;
  QByteArray out;
  (void)EncodeTGA(TgaPicture(), p, out);  // the picture is of a size TGA holds
  return out;
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> src(static_cast<std::size_t>(kTgaBytes), 1);
  std::vector<std::uint8_t> dst(static_cast<std::size_t>(kTgaBytes));
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), dst.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kTgaBytes);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_TgaDecode(benchmark::State& state) {
  const bool alpha = state.range(0) != 0;
  const QByteArray file = Encoded(alpha);
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.constData());
  for (auto _ : state) {
    QImage img;
    TTGAParamsVals p;
    (void)DecodeTGA(data, std::size_t(file.size()), img, p);
    benchmark::DoNotOptimize(img.constBits());
  }
  state.SetBytesProcessed(state.iterations() * kTgaBytes);
  state.SetLabel(alpha ? "32-bit raw" : "24-bit run-length");
}
BENCHMARK(BM_TgaDecode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_TgaEncode(benchmark::State& state) {
  const bool alpha = state.range(0) != 0;
  TTGAParamsVals p;
  p.AlphaUsed = alpha;
  p.TGA_Compressed = !alpha;
  const QImage& img = TgaPicture();
  QByteArray out;
  for (auto _ : state) {
    (void)EncodeTGA(img, p, out);  // the buffer is reused, as memcpy's is
    benchmark::DoNotOptimize(out.constData());
  }
  state.SetBytesProcessed(state.iterations() * kTgaBytes);
  state.SetLabel(alpha ? "32-bit raw" : "24-bit run-length");
}
BENCHMARK(BM_TgaEncode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The whole file path: write and read a 32-bit file (page cache, no disk wait).
void BM_TgaFileRoundTrip(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.tga");
  for (auto _ : state) {
    if (!WriteTGAFile(path, TgaPicture(), "ORVAE PROJECT Ver.3.0", true))
      state.SkipWithError("cannot write the file");
    QImage img;
    (void)ReadTGAFile(path, img);
    benchmark::DoNotOptimize(img.constBits());
  }
  state.SetBytesProcessed(state.iterations() * kTgaBytes * 2);
}
BENCHMARK(BM_TgaFileRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

const QImage& ResizeSource() {
  static const QImage img = Picture(1024, 1024);
  return img;
}

// Processor time of the whole process (all threads), in seconds.
double ProcessCpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Processor time of finished child processes (user + system), in seconds.
double ChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Argument: worker threads (0 = one per core). The counter cpu_ms is the processor
// time of all threads per resize, which stays meaningful when the machine is busy.
void BM_LanczosResize(benchmark::State& state) {
  SetResampleThreads(int(state.range(0)));
  TFMXBitmapEx src;
  src.Image = ResizeSource();
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    TFMXBitmapEx dst;
    (void)src.ResizeInto(dst, 4096, 4096, kFilterLanczos3);
    benchmark::DoNotOptimize(dst.Image.constBits());
  }
  state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpu0) * 1e3 / double(state.iterations());
  state.SetLabel("1024x1024 -> 4096x4096, threads: " + std::to_string(ResampleThreads()));
  SetResampleThreads(0);
}
BENCHMARK(BM_LanczosResize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ImageMagick, PNG in and out as asked of it; the second form writes raw pixels to
// /dev/null so that the PNG encoder's time does not hide the resize.
void BM_ImageMagickLanczos(benchmark::State& state) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) {
    state.SkipWithError("ImageMagick convert not installed");
    return;
  }
  QTemporaryDir dir;
  const std::string in = dir.filePath("in.png").toStdString();
  const std::string out = dir.filePath("out.png").toStdString();
  ResizeSource().save(QString::fromStdString(in));
  const std::string cmd =
      state.range(0) == 0
          ? "convert '" + in + "' -filter Lanczos -resize 4096x4096! '" + out + "'"
          : "convert '" + in + "' -filter Lanczos -resize 4096x4096! -depth 8 rgba:/dev/null";
  const double cpu0 = ChildrenCpuSeconds();
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("convert failed");
      return;
    }
  }
  state.counters["cpu_ms"] = (ChildrenCpuSeconds() - cpu0) * 1e3 / double(state.iterations());
  state.SetLabel(state.range(0) == 0 ? "png -> png" : "png -> raw");
}
BENCHMARK(BM_ImageMagickLanczos)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Console output as usual, plus the wall time per iteration and bytes per second of
// each run, for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      seconds[name] = r.GetAdjustedRealTime() / 1e3;  // milliseconds unit
      auto cpu = r.counters.find("cpu_ms");
      if (cpu != r.counters.end()) cpuSeconds[name] = cpu->second.value / 1e3;
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) bytesPerSecond[name] = it->second.value;
    }
  }
  std::map<std::string, double> seconds, cpuSeconds, bytesPerSecond;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const auto& bps = reporter.bytesPerSecond;
  const auto memcpyIt = bps.find("BM_Memcpy");
  if (memcpyIt != bps.end()) {
    std::printf("\nSpeed beside memcpy (%.0f MB/s):\n", memcpyIt->second / 1e6);
    for (const auto& [name, v] : bps)
      if (name != "BM_Memcpy")
        std::printf("  %-28s %8.0f MB/s  = %.2f x memcpy\n", name.c_str(), v / 1e6,
                    v / memcpyIt->second);
  }
  const auto& s = reporter.seconds;
  const auto& c = reporter.cpuSeconds;
  const std::string oursName = "BM_LanczosResize/0/real_time";
  if (s.count(oursName) && c.count(oursName)) {
    std::printf("\nLanczos 1024x1024 -> 4096x4096: ours %.0f ms wall, %.0f ms processor\n",
                s.at(oursName) * 1e3, c.at(oursName) * 1e3);
    for (const char* im : {"BM_ImageMagickLanczos/0/iterations:3/real_time",
                           "BM_ImageMagickLanczos/1/iterations:3/real_time"}) {
      if (!s.count(im) || !c.count(im)) continue;
      std::printf("  %-48s %6.0f ms wall = %.1f x ours, %6.0f ms processor = %.1f x ours\n", im,
                  s.at(im) * 1e3, s.at(im) / s.at(oursName), c.at(im) * 1e3,
                  c.at(im) / c.at(oursName));
    }
  }
  benchmark::Shutdown();
  return 0;
}
