// Speed of the undo ring and whole-grid operations on the largest grid (257 x 257),
// and the memory of a full ring of such states: 255 one-point edits, and 255 drags of the
// whole selection on the lathe page (every point of the grid moves).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QImage>
#include <fstream>
#include <string>

#include "editor/sc_turnel.h"
#include "model/cs_type.h"
#include "model/object_size.h"
#include "model/selection.h"
#include "model/transforms.h"
#include "model/undo.h"

using namespace turnel;

namespace {

constexpr int kSide = 257;

// Peak resident memory of this process in kB (VmHWM), 0 when unknown.
long peakResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

long gPeakBeforeRingKb = 0;
long gPeakWithRingKb = 0;

// Heap bytes in use.
double heapMB() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The lathe page over a 257 x 257 sphere with every point selected.
struct LatheScene {
  std::unique_ptr<TCS> cs = NewTCS();
  TObjectSize size;
  TLatheMarks marks;
  TScTURNEL page{size, marks};
  LatheScene() {
    CSNew(*cs, SCTYPE_SPHERE, kSide, kSide, {});
    page.Init(*cs);
    page.Setup(*cs);
    page.Image = QImage(1000, 700, QImage::Format_ARGB32);
    page.DispPrepare();
    CSLayerFill(*cs, cs->SP, true);
    CSCountSelected(*cs);
    page.RgSet(*cs, true);
    CSSnapshot(*cs);
  }
  // One drag of the whole selection, committed as a release commits it.
  void drag(int k, TUBuf& ub) {
    const float d = float(1 + k % 7) * ((k & 1) ? 1.0f : -1.0f);
    page.CSMove(*cs, 500, 350, 500 + d, 350 - d / 2);
    CSSnapshot(*cs);
    UBufPush(ub, *cs);
  }
};

double gWholeRingMB = 0;
double gWholeStepKB = 0;

// Fills a ring with 255 whole-selection drags and records the heap it holds.
void measureWholeShapeRing() {
  LatheScene s;
  const double before = heapMB();
  auto ub = NewUBuf();
  UBufInit(*ub, *s.cs);
  for (int k = 1; k < kUBufSlots; ++k) s.drag(k, *ub);
  gWholeRingMB = heapMB() - before;
  std::size_t steps = 0;
  for (const TUbufLink& l : ub->link) steps += UBufLinkBytes(l);
  gWholeStepKB = double(steps) / (kUBufSlots - 1) / 1024;
}

// Fills a ring with 256 distinct 257 x 257 states and records the peak memory.
void measureFullRing() {
  gPeakBeforeRingKb = peakResidentKb();
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, kSide, kSide, {});
  auto ub = NewUBuf();
  UBufInit(*ub, *cs);
  for (int k = 1; k < kUBufSlots; ++k) {
    cs->CP[k][k][2] += 1.0 / 1024;
    UBufPush(*ub, *cs);
  }
  gPeakWithRingKb = peakResidentKb();
  benchmark::DoNotOptimize(ub->b.data());
}

std::unique_ptr<TCS> bigShape() {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, kSide, kSide, {});
  CSSnapshot(*cs);
  return cs;
}

// A push that stores: the shape differs from the current state only at the point
// compared last, so the whole comparison and the whole copy are paid.
void BM_UBufPushChanged(benchmark::State& state) {
  auto cs = bigShape();
  auto ub = NewUBuf();
  UBufInit(*ub, *cs);
  for (int k = 0; k < kUBufSlots; ++k) {  // every slot holds a full-size state already
    cs->CP[kSide - 1][kSide - 1][0] += 1e-6;
    UBufPush(*ub, *cs);
  }
  for (auto _ : state) {
    cs->CP[kSide - 1][kSide - 1][0] += 1e-6;
    UBufPush(*ub, *cs);
  }
  benchmark::DoNotOptimize(ub->p0);
}
BENCHMARK(BM_UBufPushChanged)->Unit(benchmark::kMillisecond);

// A push that finds nothing changed: one full comparison, no copy.
void BM_UBufPushUnchanged(benchmark::State& state) {
  auto cs = bigShape();
  auto ub = NewUBuf();
  UBufInit(*ub, *cs);
  for (auto _ : state) UBufPush(*ub, *cs);
  benchmark::DoNotOptimize(ub->p0);
}
BENCHMARK(BM_UBufPushUnchanged)->Unit(benchmark::kMillisecond);

void BM_UBufUndo(benchmark::State& state) {
  auto cs = bigShape();
  auto ub = NewUBuf();
  UBufInit(*ub, *cs);
  for (int k = 1; k < kUBufSlots; ++k) {
    cs->CP[k][k][2] += 1.0 / 1024;
    UBufPush(*ub, *cs);
  }
  for (auto _ : state) {
    if (!UBufCanUndo(*ub)) {
      state.PauseTiming();
      while (UBufCanRedo(*ub)) UBufRedo(*ub, *cs, true);
      state.ResumeTiming();
    }
    UBufUndo(*ub, *cs, true);
  }
  benchmark::DoNotOptimize(cs->CP[0][0]);
}
BENCHMARK(BM_UBufUndo)->Unit(benchmark::kMillisecond);

void BM_CSCountSelected(benchmark::State& state) {
  auto cs = bigShape();
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) cs->SP[i][j] = ((i + j) % 2) == 0;
  for (auto _ : state) {
    CSCountSelected(*cs);
    benchmark::DoNotOptimize(cs->Count);
  }
}
BENCHMARK(BM_CSCountSelected)->Unit(benchmark::kMicrosecond);

void BM_CSMaximize(benchmark::State& state) {
  auto cs = bigShape();
  for (auto _ : state) {
    CSMaximize(*cs, true);
    benchmark::DoNotOptimize(cs->CP[0][0]);
  }
}
BENCHMARK(BM_CSMaximize)->Unit(benchmark::kMicrosecond);

void BM_CSGroupFirstFree(benchmark::State& state) {
  auto cs = bigShape();
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) cs->GP[i][j] = i * kSide + j;  // every number taken
  for (auto _ : state) benchmark::DoNotOptimize(CSGroupFirstFree(*cs));
}
BENCHMARK(BM_CSGroupFirstFree)->Unit(benchmark::kMicrosecond);

// Undo (arg 0) or redo (arg 1) of one drag of the whole selection on the 257 x 257 sphere.
void BM_UBufUndoWholeShape(benchmark::State& state) {
  LatheScene s;
  auto ub = NewUBuf();
  UBufInit(*ub, *s.cs);
  for (int k = 1; k <= 8; ++k) s.drag(k, *ub);
  const bool redo = state.range(0) == 1;
  if (redo) UBufUndo(*ub, *s.cs, true);
  for (auto _ : state) {
    if (redo ? !UBufCanRedo(*ub) : !UBufCanUndo(*ub)) {
      state.PauseTiming();
      if (redo)
        while (UBufCanUndo(*ub)) UBufUndo(*ub, *s.cs, true);
      else
        while (UBufCanRedo(*ub)) UBufRedo(*ub, *s.cs, true);
      state.ResumeTiming();
    }
    if (redo)
      UBufRedo(*ub, *s.cs, true);
    else
      UBufUndo(*ub, *s.cs, true);
  }
  benchmark::DoNotOptimize(s.cs->CP[0][0]);
}
BENCHMARK(BM_UBufUndoWholeShape)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The heap a ring of 255 whole-selection drags holds (measured before the others ran).
void BM_WholeShapeRingMemory(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gWholeRingMB);
  state.counters["ring_MB"] = gWholeRingMB;
  state.counters["step_kB"] = gWholeStepKB;
}
BENCHMARK(BM_WholeShapeRingMemory)->Iterations(1);

// Reports the measurement made before the other benchmarks ran.
void BM_FullRingPeakMemory(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gPeakWithRingKb);
  state.counters["peak_MB"] = double(gPeakWithRingKb) / 1024;
  state.counters["ring_MB"] = double(gPeakWithRingKb - gPeakBeforeRingKb) / 1024;
}
BENCHMARK(BM_FullRingPeakMemory)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  measureFullRing();  // first, while the process peak is still the ring's own
  measureWholeShapeRing();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
