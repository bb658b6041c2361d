// The cost of a download weight at 257 x 257, step by step: the four levels' build per
// "Optimize Mesh", the meshes as the documents hold them, welding, LLSD encoding and the
// zlib 9 deflate of each level; then the Collada option dialog's live figure: the work
// one option change costs, from the figure of the settings before it.
#include <benchmark/benchmark.h>

#include "big_shape.h"

#include "mesh/lod_mesh.h"
#include "session/export_weight.h"
#include "upload/collada_check.h"
#include "upload/upload_check.h"
#include "upload/upload_weight.h"

using namespace turnel;

namespace {

using bench::BigShape;

// The four levels of the big shape, built with this "Optimize Mesh".
struct Levels {
  std::unique_ptr<TCS> cs = BigShape();
  std::array<TLODMesh, 4> meshes;
  LODWork work;
  LODOptions options;
  explicit Levels(int optimize) {
    options.optimizeMesh = optimize;
    LODMeshSetBuild(*cs, options, meshes, work);
  }
};

void LevelsBuild(benchmark::State& state) {
  Levels l(int(state.range(0)));
  for (auto _ : state) LODMeshSetBuild(*l.cs, l.options, l.meshes, l.work);
}
BENCHMARK(LevelsBuild)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

struct Built {
  UploadSet set;
  explicit Built(int optimize) {
    auto cs = BigShape();
    ColladaCheckOptions o;
    o.lod.optimizeMesh = optimize;
    ColladaCheckBuildSet(*cs, o, set);
  }
};

void SetFromMeshes(benchmark::State& state) {
  Levels l(0);
  UploadSet set;
  for (auto _ : state)
    ColladaCheckSetFromMeshes(l.meshes, true, nullptr, ColladaCheckOptions{}, set);
}
BENCHMARK(SetFromMeshes)->Unit(benchmark::kMillisecond);

// The weigher's welding: the four levels straight from the built meshes.
void LevelsWeld(benchmark::State& state) {
  Levels l(int(state.range(0)));
  ColladaCheckLevelWelder welder;
  std::vector<UploadFace> faces;
  for (auto _ : state)
    for (const TLODMesh& m : l.meshes) welder.weld(m, faces);
}
BENCHMARK(LevelsWeld)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// A Hard Angle change without merging: the normals of the four levels made again.
void LevelsRefinish(benchmark::State& state) {
  Levels l(0);
  for (auto _ : state) LODMeshSetRefinish(l.meshes, 30, l.work);
}
BENCHMARK(LevelsRefinish)->Unit(benchmark::kMillisecond);

void Weld(benchmark::State& state) {
  Built b(0);
  const UploadMesh& m = b.set.mesh[std::size_t(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(UploadFacesBuild(m).size());
}
BENCHMARK(Weld)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void Encode(benchmark::State& state) {
  Built b(0);
  const auto faces = UploadFacesBuild(b.set.mesh[std::size_t(state.range(0))]);
  for (auto _ : state)
    benchmark::DoNotOptimize(UploadBlockEncode(faces, {-1, -1, -1}, {1, 1, 1}).size());
}
BENCHMARK(Encode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void Deflate(benchmark::State& state) {
  Built b(0);
  const QByteArray raw = UploadBlockEncode(
      UploadFacesBuild(b.set.mesh[std::size_t(state.range(0))]), {-1, -1, -1}, {1, 1, 1});
  for (auto _ : state) benchmark::DoNotOptimize(UploadBlockDeflatedSize(raw));
  state.counters["raw_MB"] = double(raw.size()) / 1e6;
}
BENCHMARK(Deflate)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void WholeCheck(benchmark::State& state) {
  Built b(0);
  for (auto _ : state) benchmark::DoNotOptimize(UploadCheck(b.set).downloadWeight);
}
BENCHMARK(WholeCheck)->Unit(benchmark::kMillisecond);

// One option change: the weigher has the figure of the dialog's settings (Optimize Mesh 0,
// Hard Angle 75, Scale 1, Save LOD on); the time is that of the changed option's figure.
// Each iteration starts from a fresh weigher, so nothing of the new settings is known.
enum Change { kOptimize1, kOptimize2, kHardAngle30, kHardAngle1, kScale2, kSaveLODOff };

ColladaCheckOptions Changed(Change change) {
  ColladaCheckOptions after;
  switch (change) {
    case kOptimize1:
      after.lod.optimizeMesh = 1;
      break;
    case kOptimize2:
      after.lod.optimizeMesh = 2;
      break;
    case kHardAngle30:
      after.lod.hardAngle = 30;
      break;
    case kHardAngle1:
      after.lod.hardAngle = 1;
      break;
    case kScale2:
      after.scale = 2;
      break;
    case kSaveLODOff:
      after.saveLOD = false;
      break;
  }
  return after;
}

// trianglesOnly: the dialog's first update, the triangles per level, before the blocks
// are deflated for the weight.
void OptionChangeOf(benchmark::State& state, bool trianglesOnly) {
  const std::shared_ptr<const TCS> cs = BigShape();
  const ColladaCheckOptions before;
  const ColladaCheckOptions after = Changed(Change(state.range(0)));
  double weight = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto weigher = std::make_unique<ExportWeigher>(cs, TDbl3D{1, 1, 1});
    weigher->weigh(before);
    state.ResumeTiming();
    if (trianglesOnly)
      weight = double(weigher->triangles(after)[0]);
    else
      weight = weigher->weigh(after).downloadWeight;
    state.PauseTiming();
    weigher.reset();
    state.ResumeTiming();
  }
  state.counters[trianglesOnly ? "high_triangles" : "weight"] = weight;
}

void OptionChange(benchmark::State& state) { OptionChangeOf(state, false); }
BENCHMARK(OptionChange)
    ->ArgName("change")
    ->DenseRange(kOptimize1, kSaveLODOff)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void OptionChangeTriangles(benchmark::State& state) { OptionChangeOf(state, true); }
BENCHMARK(OptionChangeTriangles)
    ->ArgName("change")
    ->DenseRange(kOptimize1, kSaveLODOff)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The same figure as the check gets it, with nothing remembered: the set built for the
// new settings and checked whole.
void OptionChangeByCheck(benchmark::State& state) {
  auto cs = BigShape();
  ColladaCheckOptions o;
  o.lod.optimizeMesh = int(state.range(0));
  UploadSet set;
  double weight = 0;
  for (auto _ : state) {
    ColladaCheckBuildSet(*cs, o, set);
    weight = UploadCheck(set).downloadWeight;
  }
  state.counters["weight"] = weight;
}
BENCHMARK(OptionChangeByCheck)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
