// The end of a drag as the window runs it: release (snapshot, undo push, full repaint of
// the view, texture refresh), then the deferred pass (preview mesh, texture upload).
#include <benchmark/benchmark.h>

#include "session/session.h"
#include "settings/settings_store.h"

using namespace turnel;

namespace {

void BM_WholeRelease(benchmark::State& state) {
  const int faces = int(state.range(0));
  TSession s;
  s.ResizeView(1000, 700);
  s.Start();
  s.NewShape(SCTYPE_SPHERE, faces, faces);
  s.Idle();
  TCS& cs = s.CS();
  const int side = s.Page().CrSide;
  const int j = cs.CPMaxJ / 2;
  for (int k = 0; k < cs.CPMaxJ; ++k) cs.SP[side][k] = true;
  CSCountSelected(cs);
  s.UpdateAll();
  s.Idle();
  float dx = 6;
  for (auto _ : state) {
    state.PauseTiming();
    const QPointF p = s.Page().ToScreen(s.Page().Project(cs.CP[side][j]));
    TEditMouse m;
    m.X = float(p.x());
    m.Y = float(p.y());
    s.MouseDown(m);
    m.X += dx;
    s.MouseMove(m);
    s.Idle();
    dx = -dx;
    state.ResumeTiming();
    s.MouseUp(m);
    s.Idle();
  }
  state.counters["points"] = double(cs.CPMaxI) * cs.CPMaxJ;
}
BENCHMARK(BM_WholeRelease)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
