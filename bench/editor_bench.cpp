// Editor hot paths on the largest grid: one drag step of a whole profile, the smoothing
// kinds, and the full and light repaints of a 1000 x 700 edit view.
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>

#include "editor/sc_turnel.h"
#include "model/cs_type.h"
#include "model/object_size.h"
#include "model/selection.h"

using namespace turnel;

namespace {

// A shape and the edit page that works on it, set up together; size and marks are declared before
// page, so they are constructed before page is given them.
struct Scene {
  std::unique_ptr<TCS> cs = NewTCS();
  TObjectSize size;
  TLatheMarks marks;
  TScTURNEL page{size, marks};

  // Builds an n x n grid of the given type (257 x 257 sphere by default), takes a snapshot, then
  // readies the page and gives it a 1000 x 700 image before DispPrepare.
  explicit Scene(TScType type = SCTYPE_SPHERE, int n = 257) {
    CSNew(*cs, type, n, n, {});
    CSSnapshot(*cs);
    page.Init(*cs);
    page.Setup(*cs);
    page.Image = QImage(1000, 700, QImage::Format_ARGB32);
    page.DispPrepare();
  }

  // Selects exactly the page's current column: clears the selection layer, marks every j of column
  // CrSide, then stitches, syncs seams, counts, and snapshots the result.
  void SelectColumn() {
    CSLayerFill(*cs, cs->SP, false);
    for (int j = 0; j < cs->CPMaxJ; ++j) cs->SP[page.CrSide][j] = true;
    CSSelStitchOr(*cs);
    page.SeamSync(*cs);
    CSCountSelected(*cs);
    page.RgSet(*cs, true);
    CSSnapshot(*cs);
  }
};

// One step of a mouse drag of the whole current column: move, rearrange, carry over.
void BM_DragStep(benchmark::State& state) {
  Scene s;
  s.page.Options.EditLevel = int(state.range(0));
  s.page.Options.RearrangeType = int(state.range(1));
  s.SelectColumn();
  int k = 0;
  for (auto _ : state) {
    // The move distance cycles 1 to 16; for example k = 17 gives 17 & 15 = 1, so d = 2.
    const float d = float(1 + (k++ & 15));
    s.page.CSMove(*s.cs, 600, 300, 600 + d, 300 - d);
    benchmark::DoNotOptimize(s.cs->CP[3][100]);
  }
}
// Eight runs: each edit level with each rearrange type.
BENCHMARK(BM_DragStep)
    ->ArgsProduct({{1, 4}, {0, 1, 2, 3}})
    ->ArgNames({"EditLevel", "RearrangeType"})
    ->Unit(benchmark::kMicrosecond);

// A whole mouse-drag event as the window runs it: move, frame, pivot.
void BM_MouseMove(benchmark::State& state) {
  Scene s;
  s.SelectColumn();
  // The screen point of control point 128 of the selected column, where the drag starts.
  const auto p = s.page.ToScreenRound(s.page.Project(s.cs->CP[s.page.CrSide][128]));
  TEditMouse m;
  m.X = float(p[0]);
  m.Y = float(p[1]);
  s.page.MouseLDown(*s.cs, m);
  int k = 0;
  for (auto _ : state) {
    m.X = float(p[0] + (k++ & 15));
    benchmark::DoNotOptimize(s.page.MouseMove(*s.cs, m));
  }
}
BENCHMARK(BM_MouseMove)->Unit(benchmark::kMicrosecond);

void BM_Smooth(benchmark::State& state) {
  Scene s;
  s.SelectColumn();
  for (auto _ : state) {
    s.page.EditSmooth(*s.cs, int(state.range(0)));
    benchmark::DoNotOptimize(s.cs->CP[3][100]);
  }
}
// One run for each smoothing kind, 0 to 3.
BENCHMARK(BM_Smooth)->DenseRange(0, 3)->ArgName("FIRType")->Unit(benchmark::kMillisecond);

void BM_FullPaint(benchmark::State& state) {
  Scene s;
  s.SelectColumn();
  s.page.Options.Grid = int(state.range(0));
  // Setup runs again so the chosen grid setting is in place before painting.
  s.page.Setup(*s.cs);
  for (auto _ : state) {
    s.page.MainDisp(*s.cs, 1000, 700);
    benchmark::DoNotOptimize(s.page.Image.constBits());
  }
}
BENCHMARK(BM_FullPaint)->Arg(0)->Arg(1)->ArgName("Grid")->Unit(benchmark::kMillisecond);

void BM_DragPaint(benchmark::State& state) {
  Scene s;
  s.SelectColumn();
  s.page.Options.SimplifiedDisplay = state.range(0) != 0;
  s.page.DispSet();
  // One full paint first; the loop then times only the light repaint.
  s.page.MainDisp(*s.cs, 1000, 700);
  for (auto _ : state) {
    s.page.MainDispMove(*s.cs);
    benchmark::DoNotOptimize(s.page.Image.constBits());
  }
}
BENCHMARK(BM_DragPaint)->Arg(0)->Arg(1)->ArgName("Simplified")->Unit(benchmark::kMillisecond);

}  // namespace

// Google Benchmark's own main(), with no Qt application object.
BENCHMARK_MAIN();
