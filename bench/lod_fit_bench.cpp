// Fitted levels against the grid levels and against a simplifier run as the world viewer's
// "Generate" runs it (meshoptimizer on the high level with triangle limits of 1/3, 1/9 and
// 1/27 of it). Before the timings, a table per shape of the corpus at the default export
// size: the download weight of the grid set, the fitted set and the "Generate" set, the
// ratio fitted / grid, each fitted level's choice, triangles and distance to the high level
// beside the grid level's (% of the box diagonal). The timings: the 257 x 257 export with
// and without fitting, and the fitting alone.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <QGuiApplication>

#include <cstdio>
#include <map>
#include <string>

#include "big_shape.h"
#include "fit_corpus.h"
#include "files/collada.h"
#include "mesh/lod_fit.h"
#include "scratch_dir.h"
#include "upload/collada_check.h"
#include "upload/upload_check.h"
#include "upload/upload_level_price.h"
#include "upload/upload_weight.h"

using namespace turnel;

namespace {

LODOptions FitOptions() {
  LODOptions o;
  o.fitLevels = true;
  o.blockBytes = &UploadLevelBlockBytes;
  o.priceScale = ColladaNodeScale(1);
  return o;
}

// The download weight of four levels at the default export size.
double Weight(const std::array<TLODMesh, 4>& m) {
  UploadSet set;
  ColladaCheckSetFromMeshes(m, true, nullptr, ColladaCheckOptions{}, set);
  return UploadCheck(set).downloadWeight;
}

// The viewer's "Generate": each lower level simplified from the high level down to a third,
// a ninth and a twenty-seventh of its triangles without an error limit, keeping the texture
// seams; where that stops short of half again the limit, the texture is let go (positions
// alone), and then the sloppy simplifier takes over.
void Generate(const TLODMesh& high, std::array<TLODMesh, 4>& out, LODWork& work) {
  out[0] = high;
  std::vector<float> pos;
  std::vector<unsigned> corner, byPosition;
  std::vector<std::pair<std::int32_t, std::int32_t>> of;  // vertex, texture
  std::map<std::pair<std::int32_t, std::int32_t>, unsigned> seen;
  std::map<std::int32_t, unsigned> seenPosition;
  for (const TFRec& f : high.F) {
    if (!f.isUse) continue;
    for (int k = 0; k < 3; ++k) {
      const auto key = std::make_pair(f.vp[k], f.tp[k]);
      auto [it, fresh] = seen.try_emplace(key, unsigned(of.size()));
      if (fresh) {
        of.push_back(key);
        const TDbl3D& p = high.V[std::size_t(f.vp[k])].v;
        pos.insert(pos.end(), {float(p[0]), float(p[1]), float(p[2])});
      }
      corner.push_back(it->second);
      // Positions alone: the first corner of each vertex stands for all of them.
      auto [pt, freshP] = seenPosition.try_emplace(f.vp[k], it->second);
      byPosition.push_back(pt->second);
    }
  }
  std::vector<unsigned> result(corner.size());
  for (int l = 1; l <= 3; ++l) {
    std::size_t target = corner.size() / 3;
    for (int k = 1; k < l; ++k) target /= 3;
    target = std::max<std::size_t>(target / 3 * 3, 3);
    std::size_t n = meshopt_simplify(result.data(), corner.data(), corner.size(), pos.data(),
                                     of.size(), 12, target, 1e9f, 0, nullptr);
    if (n > target * 3 / 2)
      n = meshopt_simplify(result.data(), byPosition.data(), byPosition.size(), pos.data(),
                           of.size(), 12, target, 1e9f, 0, nullptr);
    if (n > target * 3 / 2)
      n = meshopt_simplifySloppy(result.data(), corner.data(), corner.size(), pos.data(), of.size(),
                                 12, target, 1e9f, nullptr);
    TLODMesh& m = out[std::size_t(l)];
    m.V = high.V;
    m.T = high.T;
    m.F.assign(n / 3, TFRec{});
    for (std::size_t t = 0; t < n / 3; ++t) {
      TFRec& f = m.F[t];
      for (int k = 0; k < 3; ++k) {
        f.vp[k] = of[result[3 * t + k]].first;
        f.tp[k] = of[result[3 * t + k]].second;
      }
      const TDbl3D& a = m.V[f.vp[0]].v;
      const TDbl3D& b = m.V[f.vp[1]].v;
      const TDbl3D& c = m.V[f.vp[2]].v;
      f.isUse = f.vp[0] != f.vp[1] && f.vp[1] != f.vp[2] && f.vp[0] != f.vp[2] &&
                !LODTriangleFlat(a, b, c);
      f.n = f.isUse ? Dbl3DTriNormal(a, b, c) : TDbl3D{};
      f.area = f.isUse ? Dbl3DLength(Dbl3DCross(Dbl3DSub(b, a), Dbl3DSub(c, a))) / 2 : 0;
    }
    for (TTRec& t : m.T) t.isUse = true;
    LODMeshFinish(m, 75, work);
  }
}

const char* SourceName(const LODFitLevel& l, std::string& buf) {
  switch (l.source) {
    case LODFitSource::Grid: return "grid";
    case LODFitSource::Above: return "above";
    case LODFitSource::GridStep:
      buf = "grid/" + std::to_string(l.step) + " o" + std::to_string(l.optimizeMesh);
      return buf.c_str();
    case LODFitSource::Simplified: {
      char t[32];
      std::snprintf(t, sizeof t, "simp %.4f", double(l.target));
      buf = t;
      return buf.c_str();
    }
  }
  return "";
}

// The grid sizes of the table: TURNEL_FIT_SIDES (e.g. "33,65"), else 33 to 257; "0": no table.
std::vector<int> Sides() {
  std::vector<int> sides;
  const QByteArray env = qgetenv("TURNEL_FIT_SIDES");
  if (env.isEmpty()) return {33, 65, 129, 257};
  for (const QByteArray& s : env.split(','))
    if (s.toInt() >= 5) sides.push_back(s.toInt());
  return sides;
}

void PrintTable() {
  if (Sides().empty()) return;
  std::printf("%-12s %8s %8s %6s %9s %6s | per level: choice, triangles fitted/grid, error %% fitted/grid\n",
              "shape", "grid", "fitted", "ratio", "generate", "gen/fit");
  double ratioSum = 0;
  int shapes = 0;
  LODWork work;
  for (const std::string& kind : fit_corpus::Kinds()) {
    for (int side : Sides()) {
      auto cs = fit_corpus::Shape(kind, side);
      std::array<TLODMesh, 4> grid, fitted, generated;
      LODMeshSetBuild(*cs, LODOptions{}, grid, work);
      fitted = grid;
      LODFitReport r;
      LODMeshSetFit(*cs, FitOptions(), fitted, work, &r);
      Generate(grid[0], generated, work);
      const double g = Weight(grid), f = Weight(fitted), v = Weight(generated);
      ratioSum += f / g;
      ++shapes;
      std::printf("%-12s %8.3f %8.3f %6.3f %9.3f %6.2f |", (kind + "_" + std::to_string(side)).c_str(),
                  g, f, f / g, v, v / f);
      for (int l = 1; l <= 3; ++l) {
        std::string buf;
        const LODFitLevel& x = r.level[std::size_t(l)];
        std::printf(" [%s %d/%d %.2f/%.2f]", SourceName(x, buf), x.triangles, x.gridTriangles,
                    100 * x.error / r.diagonal, 100 * x.gridError / r.diagonal);
      }
      std::printf("\n");
    }
  }
  std::printf("average fitted/grid over %d shapes: %.3f\n\n", shapes, ratioSum / shapes);
  std::fflush(stdout);
}

void Export(benchmark::State& state) {
  auto cs = bench::BigShape();
  ColladaOptions options;
  if (state.range(0)) options.lod = FitOptions();
  const QString dae = bench::Dir().filePath("fit.dae");
  for (auto _ : state)
    if (!ColladaSave(*cs, dae, QString(), options, FileNaming{})) state.SkipWithError("export failed");
}
BENCHMARK(Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void FitAlone(benchmark::State& state) {
  auto cs = fit_corpus::Shape(state.range(0) ? "capsule" : "ball", 257);
  std::array<TLODMesh, 4> grid, m;
  LODWork work;
  LODMeshSetBuild(*cs, LODOptions{}, grid, work);
  for (auto _ : state) {
    m = grid;
    LODMeshSetFit(*cs, FitOptions(), m, work);
  }
}
BENCHMARK(FitAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  PrintTable();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
