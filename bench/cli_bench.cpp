// Whole commands as users run them on the largest grid (257 x 257 sphere), timed as child
// processes by their processor time (user + system, steadier than wall time on a busy
// machine) with their peak memory and their wall time per processor time: `turnel4-cli
// convert` to Collada beside `assimp export` of the same OBJ, the shape to Collada and
// glTF, and to OBJ with its texture PNG.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

#include "child_process.h"
#include "scratch_dir.h"

namespace {

QString cli() { return QCoreApplication::applicationDirPath() + "/../bin/turnel4-cli"; }

using turnel::bench::Dir;

// big.xml (the 257 x 257 sphere) and big.obj made from it, once.
bool makeInputs() {
  static int made = -1;
  if (made < 0) {
    const QString xml = Dir().filePath("big.xml"), obj = Dir().filePath("big.obj");
    made = runChild(cli(), {"new", "sphere", "256x256", xml}).ok &&
           runChild(cli(), {"convert", xml, obj}).ok;
  }
  return made == 1;
}

// One command per iteration, reported as processor time through manual timing.
void timeCommand(benchmark::State& state, const QString& program, const QStringList& args) {
  if (!makeInputs()) {
    state.SkipWithError("could not make big.xml and big.obj");
    return;
  }
  double peak = 0, cpu = 0, wall = 0;
  int n = 0;
  for (auto _ : state) {
    const Run r = runChild(program, args);
    if (!r.ok) {
      state.SkipWithError("the command failed");
      return;
    }
    state.SetIterationTime(r.cpuMs / 1e3);
    peak = std::max(peak, r.peakMB);
    cpu += r.cpuMs;
    wall += r.wallMs;
    ++n;
  }
  state.counters["cpu_ms"] = cpu / n;
  state.counters["peak_MB"] = peak;
  // Below 1 when the command keeps more than one core at work.
  state.counters["wall_per_cpu"] = cpu > 0 ? wall / cpu : 0;
}

// `convert big.obj big.dae`: the whole Collada export with its 4096 x 4096 texture PNG.
void BM_ConvertObjToDae(benchmark::State& state) {
  timeCommand(state, cli(),
              {"convert", Dir().filePath("big.obj"), Dir().filePath("big.dae"), "--force"});
}
BENCHMARK(BM_ConvertObjToDae)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same OBJ through `assimp export`, for the ratio.
void BM_AssimpExportObjToDae(benchmark::State& state) {
  const QString assimp = QStandardPaths::findExecutable("assimp");
  if (assimp.isEmpty()) {
    state.SkipWithError("assimp not installed");
    return;
  }
  timeCommand(state, assimp, {"export", Dir().filePath("big.obj"), Dir().filePath("big2.dae")});
}
BENCHMARK(BM_AssimpExportObjToDae)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Both of the above taking turns, so that a busy machine weighs on each alike: our
// processor time per export, assimp's, and their ratio.
void BM_ConvertObjToDaeBesideAssimp(benchmark::State& state) {
  const QString assimp = QStandardPaths::findExecutable("assimp");
  if (assimp.isEmpty()) {
    state.SkipWithError("assimp not installed");
    return;
  }
  if (!makeInputs()) {
    state.SkipWithError("could not make big.xml and big.obj");
    return;
  }
  double ours = 0, theirs = 0;
  int n = 0;
  for (auto _ : state) {
    const Run a = runChild(
        cli(), {"convert", Dir().filePath("big.obj"), Dir().filePath("big.dae"), "--force"});
    const Run b =
        runChild(assimp, {"export", Dir().filePath("big.obj"), Dir().filePath("big2.dae")});
    if (!a.ok || !b.ok) {
      state.SkipWithError("a command failed");
      return;
    }
    state.SetIterationTime(a.cpuMs / 1e3);
    ours += a.cpuMs;
    theirs += b.cpuMs;
    ++n;
  }
  state.counters["ours_ms"] = ours / n;
  state.counters["assimp_ms"] = theirs / n;
  state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_ConvertObjToDaeBesideAssimp)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// `convert big.xml x.dae` (arg 0: the export of the shape as the window writes it, four
// levels, physics, the texture PNG drawn band by band) and `x.glb` (arg 1), with their
// wall time per processor time.
void BM_ConvertXmlToSet(benchmark::State& state) {
  const QString out = Dir().filePath(state.range(0) == 0 ? "x.dae" : "x.glb");
  timeCommand(state, cli(), {"convert", Dir().filePath("big.xml"), out, "--force"});
}
BENCHMARK(BM_ConvertXmlToSet)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// `convert big.xml big.obj`: the OBJ with its texture PNG.
void BM_ConvertXmlToObj(benchmark::State& state) {
  timeCommand(state, cli(),
              {"convert", Dir().filePath("big.xml"), Dir().filePath("out.obj"), "--force"});
}
BENCHMARK(BM_ConvertXmlToObj)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// `texture big.xml t.png`: the 4096 x 4096 texture PNG alone.
void BM_TexturePng(benchmark::State& state) {
  timeCommand(state, cli(),
              {"texture", Dir().filePath("big.xml"), Dir().filePath("t.png"), "--force"});
}
BENCHMARK(BM_TexturePng)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
