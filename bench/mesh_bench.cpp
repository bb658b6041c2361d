// Preview mesh rebuild and OBJ reading at the largest grid.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/obj_file.h"
#include "model/cs_type.h"
#include "preview/preview_mesh.h"
#include "settings/settings.h"

using namespace turnel;

namespace {

void BM_PreviewMeshBuild257Near(benchmark::State& state) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 257, 257, {});
  PreviewOptions options;
  options.ViewLevel = 1;
  options.AutoMaximize = state.range(0) != 0;  // 65536 faces: 64 prims
  const TObjectSize size;
  TPreviewMesh mesh;
  // This untimed first build means the loop times only rebuilds into a mesh that already holds the
  // same grid's data.
  PreviewMeshBuild(*cs, options, size, mesh);
  for (auto _ : state) {
    PreviewMeshBuild(*cs, options, size, mesh);
    benchmark::DoNotOptimize(mesh.Vertices.data());
    benchmark::ClobberMemory();
  }
  // The vertex count comes from the last build, which is the same for every iteration since the
  // options never change.
  state.counters["vertices"] = double(mesh.Vertices.size());
}
BENCHMARK(BM_PreviewMeshBuild257Near)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("AutoMaximize")
    ->Unit(benchmark::kMillisecond);

void BM_OBJLoad257(benchmark::State& state) {
  const bool triangles = state.range(0) != 0;
  // The folder and the OBJ file inside it are removed when the function returns.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.obj"));
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_TORUS, 257, 257, {});
  {
    const std::string text = OBJMeshText(*cs, triangles, QStringLiteral("big.mtl"), true);
    QFile f(path);
    // A failed open or a short write skips the benchmark before any timing.
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(text.data(), qint64(text.size())) != qint64(text.size())) {
      state.SkipWithError("cannot write the OBJ file");
      return;
    }
    state.counters["bytes"] = double(text.size());
  }
  // Each load goes into a separate shape, so the torus that was written stays untouched.
  auto back = NewTCS();
  QString mtl;
  for (auto _ : state) {
    // A failed read marks the run as failed rather than reporting a time.
    if (!OBJLoad(*back, path, mtl, -1)) state.SkipWithError("read failed");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OBJLoad257)->Arg(0)->Arg(1)->ArgName("triangles")->Unit(benchmark::kMillisecond);

// Only the text generation is timed; nothing is written to disk.
void BM_OBJMeshText257(benchmark::State& state) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 257, 257, {});
  for (auto _ : state) {
    std::string text = OBJMeshText(*cs, true, QStringLiteral("big.mtl"), true);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_OBJMeshText257)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
