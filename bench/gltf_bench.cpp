// Speed of the glTF binary export beside the Collada export it mirrors, on the largest
// grid (257 x 257): the whole set (four levels and the physics box, texture included,
// no second OBJ) and the documents alone without a texture.
#include <benchmark/benchmark.h>

#include "big_shape.h"
#include "scratch_dir.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

#include "files/collada.h"
#include "files/gltf.h"
#include "mesh/lod_mesh.h"
#include "model/cs_type.h"

using namespace turnel;

namespace {

using bench::BigShape;
using bench::kSide;

using bench::Dir;

// The main window's texture size for this grid: 16 pixels a cell.
QImage Texture() {
  QImage tex((kSide - 1) * 16, (kSide - 1) * 16, QImage::Format_ARGB32);
  for (int y = 0; y < tex.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(tex.scanLine(y));
    for (int x = 0; x < tex.width(); ++x)
      row[x] = ((x / 16 + y / 16) % 2) ? 0xFFFFFFFFu : 0xFFE0E0E0u;
  }
  return tex;
}

// Four levels and the physics box, no second OBJ, no vertex optimisation.
struct ExportSettings {
  ColladaOptions collada;
  GltfOptions gltf;
};

qint64 BytesOf(const QString& pattern) {
  qint64 bytes = 0;
  for (const QFileInfo& f : QDir(Dir().path()).entryInfoList({pattern}, QDir::Files))
    bytes += f.size();
  return bytes;
}

// Arg 0: Collada, 1: glTF, each as the export writes it from the window's texture: the
// texture is encoded once a set and written beside the documents (Collada) or embedded in
// each (glTF).
void SetWithTexture(benchmark::State& state) {
  ExportSettings settings;
  auto cs = BigShape();
  const QImage tex = Texture();
  const bool gltf = state.range(0) == 1;
  for (auto _ : state) {
    QString path = Dir().filePath(gltf ? "flow.glb" : "flow.dae");
    const FileResult r = gltf ? GltfExport(*cs, path, tex, settings.gltf, FileNaming{})
                              : ColladaExport(*cs, path, tex, settings.collada, FileNaming{});
    if (!r) state.SkipWithError("export failed");
  }
  state.SetLabel(gltf ? "glTF" : "Collada");
  state.counters["MB_written"] = double(BytesOf(gltf ? "flow*.glb" : "flow*")) / 1e6;
}
// The figure to compare is the processor time of the whole process (CPU): the glTF set
// must cost no more than the Collada set.
BENCHMARK(SetWithTexture)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The documents alone: meshes built and written, no texture.
void SetWithoutTexture(benchmark::State& state) {
  ExportSettings settings;
  auto cs = BigShape();
  const bool gltf = state.range(0) == 1;
  for (auto _ : state) {
    const FileResult r =
        gltf ? GltfSave(*cs, Dir().filePath("bare.glb"), QByteArray(), settings.gltf, FileNaming{})
             : ColladaSave(*cs, Dir().filePath("bare.dae"), QString(), settings.collada,
                           FileNaming{});
    if (!r) state.SkipWithError("export failed");
  }
  state.SetLabel(gltf ? "glTF" : "Collada");
  state.counters["MB_written"] = double(BytesOf(gltf ? "bare*.glb" : "bare*.dae")) / 1e6;
}
BENCHMARK(SetWithoutTexture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One level-0 document from a built mesh: the writers alone.
void Document(benchmark::State& state) {
  auto cs = BigShape();
  TLODMesh mesh;
  LODMeshBuild(*cs, 0, LODOptions{}, mesh);
  const bool gltf = state.range(0) == 1;
  const ColladaNames names = ColladaNamesFor("/tmp/big", "/tmp/big-tx.png");
  GltfWork work;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const QByteArray doc =
        gltf ? GltfDocumentBytes("big", QByteArray(), 1, mesh, work)
             : ColladaDocumentBytes(names, "user", "2013-04-05T17:08:09", 1, mesh);
    bytes += doc.size();
  }
  state.SetLabel(gltf ? "glTF" : "Collada");
  state.SetBytesProcessed(bytes);
}
BENCHMARK(Document)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
