// Speed of the XML shape document on the largest grid (257 x 257): building the text,
// saving it through the atomic file, loading it back, and `xmllint --noout` on the same
// file as a yardstick for the load (the goal is to stay within three times its time).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "files/xml_document.h"
#include "model/cs_type.h"
#include "settings/settings.h"

using namespace turnel;

namespace {

constexpr int kSide = 257;

// The start sphere at full size with a ripple (so that the numbers have all their digits),
// a lock on every seventh point and a dozen groups.
std::unique_ptr<TCS> BigShape() {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, kSide, kSide, {});
  for (int i = 0; i < kSide; ++i)
    for (int j = 1; j < kSide - 1; ++j) {
      const double k = 1 + 0.05 * std::sin(j * 0.2) * std::cos(i * 0.15);
      cs->CP[i][j][0] *= k;
      cs->CP[i][j][1] *= k;
      cs->RP[i][j] = (i * kSide + j) % 7 == 0;
      if (j % 20 == 0) cs->GP[i][j] = j / 20;
    }
  CSStitch(*cs, 0);
  return cs;
}

struct Fixture {
  QTemporaryDir dir;
  QString path;
  std::unique_ptr<TCS> shape = BigShape();
  Fixture() {
    path = dir.filePath("big.xml");
    if (!XMLSave(*shape, TDbl3D{1, 1, 1}, path, true))
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_XMLDocumentBytes(benchmark::State& state) {
  auto& f = fixture();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const QByteArray doc = XMLDocumentBytes(*f.shape, TDbl3D{1, 1, 1}, "bench");
    bytes = static_cast<std::size_t>(doc.size());
    benchmark::DoNotOptimize(doc.constData());
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_XMLDocumentBytes)->Unit(benchmark::kMillisecond);

// Goal: at most 60 ms.
void BM_XMLSave(benchmark::State& state) {
  auto& f = fixture();
  const QString out = f.dir.filePath("save.xml");
  for (auto _ : state) {
    if (!XMLSave(*f.shape, TDbl3D{1, 1, 1}, out, true)) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_XMLSave)->Unit(benchmark::kMillisecond);

// Goal: at most 150 ms.
void BM_XMLLoad(benchmark::State& state) {
  auto& f = fixture();
  auto cs = NewTCS();
  auto backup = NewTCS();  // kept across reads, as a session keeps it
  ShapeReadOptions options;
  options.maximizeWithSymmetry = false;
  for (auto _ : state) {
    if (!XMLLoad(*cs, f.path, true, options, nullptr, backup.get()))
      state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_XMLLoad)->Unit(benchmark::kMillisecond);

std::string xmllintCommand() {
  const QString exe = QStandardPaths::findExecutable("xmllint");
  if (exe.isEmpty()) return {};
  return "\"" + exe.toStdString() + "\" --noout \"" + fixture().path.toStdString() + "\"";
}

// The same document through libxml2's command-line checker (process start included).
void BM_XmllintNoout(benchmark::State& state) {
  const std::string cmd = xmllintCommand();
  if (cmd.empty()) {
    state.SkipWithError("xmllint not found");
    return;
  }
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("xmllint failed");
  }
}
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond);

template <typename F>
double bestOf(int runs, F&& f) {
  double best = 1e300;
  for (int k = 0; k < runs; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

// Load against xmllint side by side, best of several runs each.
void reportRatio() {
  const std::string cmd = xmllintCommand();
  if (cmd.empty()) {
    std::printf("xmllint not found: no ratio\n");
    return;
  }
  auto cs = NewTCS();
  auto backup = NewTCS();
  ShapeReadOptions options;
  options.maximizeWithSymmetry = false;
  const double load =
      bestOf(7, [&] { (void)XMLLoad(*cs, fixture().path, true, options, nullptr, backup.get()); });
  const double lint = bestOf(7, [&] { (void)std::system(cmd.c_str()); });
  std::printf("XML load %.1f ms, xmllint --noout %.1f ms: ratio %.2f (goal <= 3)\n", load, lint,
              load / lint);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  reportRatio();
  return 0;
}
