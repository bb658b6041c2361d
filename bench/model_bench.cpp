// Speed of the undo ring and whole-grid operations on the largest grid (257 x 257),
// and the peak memory of a full ring of such states.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "model/cs_type.h"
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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
