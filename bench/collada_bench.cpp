// Speed of the Collada export on the largest grid (257 x 257): the whole export (four
// levels, physics box, second OBJ) without and with vertex optimisation, the mesh
// builds alone, and an OBJ -> Collada conversion timed side by side against
// `assimp export in.obj out.dae` on the same OBJ file; and the pre-upload check of the
// same shape (built in memory) and of the set the export wrote (read back), to set
// against the export.
#include <benchmark/benchmark.h>

#include "big_shape.h"
#include "scratch_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>

#include "files/collada.h"
#include "files/obj_file.h"
#include "mesh/lod_mesh.h"
#include "model/cs_type.h"
#include "upload/collada_check.h"
#include "upload/upload_check.h"

using namespace turnel;

namespace {

using bench::BigShape;
using bench::kSide;

using bench::Dir;

void ExportAll(benchmark::State& state) {
  ColladaOptions options;
  options.saveLOD = true;
  options.saveOBJ2 = true;
  options.savePhysics = true;
  options.lod.optimizeMesh = int(state.range(0));
  auto cs = BigShape();
  const QString dae = Dir().filePath(QString("big%1.dae").arg(state.range(0)));
  const QString tx = Dir().filePath("big-tx.png");
  for (auto _ : state)
    if (!ColladaSave(*cs, dae, tx, options, FileNaming{})) state.SkipWithError("export failed");
  qint64 bytes = 0;
  for (const QFileInfo& f :
       QDir(Dir().path()).entryInfoList({QString("big%1-*").arg(state.range(0))}))
    bytes += f.size();
  state.counters["MB_written"] = double(bytes) / 1e6;
}
BENCHMARK(ExportAll)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// `turnel4-cli check IN` without the reading of IN: the set an export would write,
// built in memory, and its analysis.
void CheckShape(benchmark::State& state) {
  auto cs = BigShape();
  ColladaCheckOptions options;
  options.lod.optimizeMesh = int(state.range(0));
  UploadSet set;
  for (auto _ : state) {
    ColladaCheckBuildSet(*cs, options, set);
    const UploadReport report = UploadCheck(set);
    benchmark::DoNotOptimize(report.findings.data());
  }
}
BENCHMARK(CheckShape)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// `turnel4-cli check SET.dae`: the documents ExportAll wrote, read back and analysed.
void CheckWrittenSet(benchmark::State& state) {
  auto cs = BigShape();
  const QString dae = Dir().filePath("checked.dae");
  if (!ColladaSave(*cs, dae, Dir().filePath("big-tx.png"), ColladaOptions{}, FileNaming{})) {
    state.SkipWithError("export failed");
    return;
  }
  UploadSet set;
  for (auto _ : state) {
    if (const FileResult r = ColladaCheckReadSet(dae, set); !r) {
      state.SkipWithError(r.reason().toStdString().c_str());
      return;
    }
    const UploadReport report = UploadCheck(set);
    benchmark::DoNotOptimize(report.findings.data());
  }
}
BENCHMARK(CheckWrittenSet)->Unit(benchmark::kMillisecond);

// The main window's whole flow: the 4096 x 4096 texture of a 257 x 257 grid as PNG, then
// everything above.
void ExportWithTexture(benchmark::State& state) {
  ColladaOptions options;
  options.saveOBJ2 = true;
  auto cs = BigShape();
  QImage tex((kSide - 1) * 16, (kSide - 1) * 16, QImage::Format_ARGB32);
  for (int y = 0; y < tex.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(tex.scanLine(y));
    for (int x = 0; x < tex.width(); ++x)
      row[x] = ((x / 16 + y / 16) % 2) ? 0xFFFFFFFFu : 0xFFE0E0E0u;
  }
  const QString chosen = Dir().filePath("flow.dae");
  for (auto _ : state) {
    QString path = chosen;
    if (!ColladaExport(*cs, path, tex, options, FileNaming{})) state.SkipWithError("export failed");
  }
}
BENCHMARK(ExportWithTexture)->Iterations(2)->Unit(benchmark::kMillisecond);

void MeshLevel0(benchmark::State& state) {
  LODOptions options;
  options.optimizeMesh = int(state.range(0));
  auto cs = BigShape();
  TLODMesh mesh;
  LODWork work;
  for (auto _ : state) {
    LODMeshBuild(*cs, 0, options, mesh, work);
    benchmark::DoNotOptimize(mesh.N.data());
  }
  std::int64_t used = 0;
  for (const auto& f : mesh.F) used += f.isUse;
  state.counters["triangles"] = double(used);
}
BENCHMARK(MeshLevel0)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void DocumentText(benchmark::State& state) {
  auto cs = BigShape();
  TLODMesh mesh;
  LODMeshBuild(*cs, 0, LODOptions{}, mesh);
  const ColladaNames names = ColladaNamesFor("/tmp/big", "/tmp/big-tx.png");
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const QByteArray doc = ColladaDocumentBytes(names, "user", "2013-04-05T17:08:09", 1, mesh);
    bytes += doc.size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(DocumentText)->Unit(benchmark::kMillisecond);

// The same OBJ converted by us (read into the grid, level-0 mesh, one document) and by
// assimp (process start included; its start-up alone is reported as assimp_start_ms).
void ObjToDaeVsAssimp(benchmark::State& state) {
  const QString assimp = QStandardPaths::findExecutable("assimp");
  if (assimp.isEmpty()) {
    state.SkipWithError("assimp not installed");
    return;
  }
  ColladaOptions single;
  single.saveLOD = false;
  single.saveOBJ2 = false;
  single.savePhysics = false;
  ShapeReadOptions read;
  read.maximizeWithSymmetry = false;  // as written
  auto cs = BigShape();
  QString obj = Dir().filePath("conv.obj");
  QImage tex(64, 64, QImage::Format_ARGB32);
  tex.fill(0xFFFFFFFFu);
  if (!OBJSave(*cs, obj, ObjSaveOptions{true, false}, tex, FileNaming{})) {
    state.SkipWithError("OBJ not written");
    return;
  }
  const QString oursDae = Dir().filePath("conv-ours.dae");
  const QString theirsDae = Dir().filePath("conv-assimp.dae");
  const QString tiny = Dir().filePath("tiny.obj");
  {
    QFile f(tiny);
    f.open(QIODevice::WriteOnly);
    f.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  }
  auto runAssimp = [&](const QStringList& args) {
    QProcess p;
    p.start(assimp, args);
    p.waitForFinished(-1);
    return p.exitCode();
  };

  double oursMs = 0, assimpMs = 0, startMs = 0;
  int n = 0;
  auto ours = NewTCS();
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    QString mtl;
    if (!OBJLoad(*ours, obj, mtl, -1, read)) state.SkipWithError("OBJ not read back");
    if (!ColladaSave(*ours, oursDae, QString(), single, FileNaming{}))
      state.SkipWithError("export failed");
    const double a = double(t.nsecsElapsed()) / 1e6;

    t.restart();
    if (runAssimp({"export", obj, theirsDae}) != 0) state.SkipWithError("assimp export failed");
    const double b = double(t.nsecsElapsed()) / 1e6;

    t.restart();
    runAssimp({"info", tiny});
    const double c = double(t.nsecsElapsed()) / 1e6;

    state.SetIterationTime(a / 1e3);
    oursMs += a;
    assimpMs += b;
    startMs += c;
    ++n;
  }
  if (n) {
    state.counters["ours_ms"] = oursMs / n;
    state.counters["assimp_ms"] = assimpMs / n;
    state.counters["assimp_start_ms"] = startMs / n;
    state.counters["ours_per_assimp"] = oursMs / assimpMs;
    state.counters["obj_MB"] = double(QFileInfo(obj).size()) / 1e6;
    state.counters["ours_dae_MB"] = double(QFileInfo(oursDae).size()) / 1e6;
    state.counters["assimp_dae_MB"] = double(QFileInfo(theirsDae).size()) / 1e6;
  }
}
BENCHMARK(ObjToDaeVsAssimp)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
