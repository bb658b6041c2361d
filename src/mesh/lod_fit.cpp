// Fitted levels: per lower level, the cheapest candidate within the level's bound.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "mesh/lod_fit.h"

namespace turnel {

namespace {

// The share of the grid level's distance a candidate may come to: the distances are
// sampled, and a candidate judged on other samples should still not come out worse.
constexpr double kFitMargin = 0.97;

// Halvings of the simplifier's target error tried before a level gives the search up, and
// bisections of the bracket found.
constexpr int kSimplifyBracket = 8;
constexpr int kSimplifyBisect = 6;

struct Fitter {
  const TCS& cs;
  const LODOptions& options;
  LODWork& work;
  const TLODMesh& high;
  LODMeshExtent highBox;
  double spacing = 0;
  LODSurfaceIndex highIndex;
  std::vector<TDbl3D> highSamples;
  LODSurfaceIndex index;
  std::vector<TDbl3D> samples;

  Fitter(const TCS& c, const LODOptions& o, LODWork& w, const TLODMesh& h)
      : cs(c), options(o), work(w), high(h), highBox(LODMeshMeasure(h)) {
    spacing = LODFitSpacing(high);
    highIndex.build(high);
    for (const TVRec& v : high.V)
      if (v.isUse) highSamples.push_back(v.v);
  }

  // The symmetric distance to the high level: the high level's vertices to the mesh, and
  // the mesh's samples to the high level. Some value above stop once it passes stop.
  double distance(const TLODMesh& mesh, double stop = std::numeric_limits<double>::infinity()) {
    index.build(mesh);
    const double toMesh = LODSampledDistance(highSamples, index, stop);
    if (toMesh > stop) return toMesh;
    LODSurfaceSamples(mesh, spacing, samples);
    return std::max(toMesh, LODSampledDistance(samples, highIndex, stop));
  }

  // The mesh keeps the high level's box (each side within the point tolerance).
  bool keepsBox(const LODMeshExtent& e) const {
    if (e.triangles == 0) return false;
    for (std::size_t a = 0; a < 3; ++a)
      if (std::fabs(e.lo[a] - highBox.lo[a]) > PointEps || std::fabs(e.hi[a] - highBox.hi[a]) > PointEps)
        return false;
    return true;
  }

  std::int64_t price(const TLODMesh& mesh) const { return options.blockBytes(mesh, options.priceScale); }
};

// The best candidate of a level so far.
struct Best {
  bool found = false;
  TLODMesh mesh;
  LODFitLevel level;
};

// Offers a candidate that passed the bound: kept when cheaper than the best.
void Offer(Best& best, TLODMesh& mesh, const LODFitLevel& l) {
  if (best.found && l.bytes >= best.level.bytes) return;
  best.found = true;
  std::swap(best.mesh, mesh);
  best.level = l;
}

}  // namespace

double LODFitPixelBound(double pixels, double diagonal, int level) {
  // The viewer leaves level L (1 medium, 2 low, 3 lowest) at the distance D = r / k with
  // r = diagonal / 2 the object's radius and k = 0.24, 0.06, 0.03. A length e seen square
  // on at distance D covers e / (2 D tan(fov / 2)) of a view's height, so on a view H =
  // 1080 pixels high with fov = 60 degrees it spans p = e H / (2 D tan 30°) pixels, and
  // the most a level may differ for p pixels is
  //   e = p · 2 D tan(30°) / H = p · diagonal · tan(30°) / (1080 k).
  // The unit of e is the diagonal's; the object's scale drops out.
  static constexpr std::array<double, 3> k{0.24, 0.06, 0.03};
  const double D = (diagonal / 2) / k[std::size_t(std::clamp(level, 1, 3) - 1)];
  return pixels * 2 * D * std::tan(std::numbers::pi / 6) / 1080;
}

void LODMeshSetFit(const TCS& cs, const LODOptions& options, std::array<TLODMesh, 4>& meshes,
                   LODWork& work, LODFitReport* report) {
  LODFitReport local;
  LODFitReport& rep = report ? *report : local;
  rep = LODFitReport{};
  if (!options.blockBytes) return;
  Fitter fit(cs, options, work, meshes[0]);
  if (fit.highBox.triangles == 0) return;
  rep.diagonal = Dbl3DLength(Dbl3DSub(fit.highBox.hi, fit.highBox.lo));
  rep.level[0].triangles = rep.level[0].gridTriangles = fit.highBox.triangles;
  rep.level[0].bytes = rep.level[0].gridBytes = fit.price(meshes[0]);

  LODSimplifier simplifier;
  simplifier.prepare(meshes[0]);
  std::array<TLODMesh, 4> grid = meshes;  // the grid set, kept should a level find nothing
  TLODMesh probe, kept;
  LODOptions gridOptions = options;
  gridOptions.fitLevels = false;

  for (int L = 1; L <= 3; ++L) {
    const std::size_t l = std::size_t(L);
    const LODFitLevel& above = rep.level[l - 1];
    const int aboveTriangles = above.triangles;
    LODFitLevel g;
    g.source = LODFitSource::Grid;
    g.triangles = g.gridTriangles = LODMeshMeasure(grid[l]).triangles;
    g.error = g.gridError = fit.distance(grid[l]);
    g.bytes = g.gridBytes = fit.price(grid[l]);
    const double bound = options.fitError > 0 ? LODFitPixelBound(options.fitError, rep.diagonal, L)
                                              : g.gridError;
    // Simplified candidates keep a margin: their triangles lie elsewhere than the grid's, and
    // judged on other samples they should still not come out worse. The grid at other steps
    // and merges has the grid's own kind of triangles.
    const double strict = options.fitError > 0 ? bound : bound * kFitMargin;
    g.bound = bound;

    Best best;
    const auto stamp = [&](LODFitLevel c) {
      c.gridBytes = g.gridBytes;
      c.gridError = g.gridError;
      c.gridTriangles = g.gridTriangles;
      c.bound = bound;
      return c;
    };
    if (g.error <= bound && g.triangles <= aboveTriangles) {
      probe = grid[l];
      Offer(best, probe, stamp(g));
    }
    if (above.error <= bound) {
      LODFitLevel a = above;
      a.source = LODFitSource::Above;
      probe = meshes[l - 1];
      Offer(best, probe, stamp(a));
    }

    // The grid at every step, each "Optimize Mesh": the largest step within the bound
    // (bisection; the distance grows with the step).
    const int longest = std::max(cs.CPMaxI, cs.CPMaxJ) - 1;
    for (int mode = 0; mode <= 2; ++mode) {
      gridOptions.optimizeMesh = mode;
      LODFitLevel found;
      bool any = false;
      const auto tryStep = [&](int step) {
        LODMeshBuildCells(cs, LODFitGridCells(cs, step), gridOptions, probe, work);
        const LODMeshExtent e = LODMeshMeasure(probe);
        if (e.triangles > aboveTriangles || !fit.keepsBox(e)) return false;
        // The same surface as the grid level, merged, measures the same up to rounding.
        const double same = bound * (1 + 1e-9);
        const double d = fit.distance(probe, same);
        if (d > same) return false;
        any = true;
        found.source = LODFitSource::GridStep;
        found.step = step;
        found.optimizeMesh = mode;
        found.triangles = e.triangles;
        found.error = d;
        std::swap(kept, probe);
        return true;
      };
      // lo passes (0: nothing yet), hi fails; the level's own step first.
      int lo = 0, hi = std::max(longest / 2, 1) + 1;
      const int own = std::min(1 << L, hi - 1);
      (tryStep(own) ? lo : hi) = own;
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (tryStep(mid) ? lo : hi) = mid;
      }
      if (any) {
        found.bytes = fit.price(kept);
        Offer(best, kept, stamp(found));
      }
    }

    // The high level simplified: the largest target error within the bound.
    {
      const double unit = std::max(simplifier.scale(), 1e-12);
      float t = float(strict / unit);
      // The search starts from the high level simplified well within the bound.
      simplifier.rebase(t / 8);
      LODFitLevel found;
      bool any = false;
      const auto tryTarget = [&](float target) {
        const int n = simplifier.simplify(target, options.hardAngle, probe, work);
        if (n == 0 || n > aboveTriangles) return n > aboveTriangles ? -1 : 0;
        const LODMeshExtent e = LODMeshMeasure(probe);
        if (!fit.keepsBox(e)) return 0;
        const double d = fit.distance(probe, strict);
        if (d > strict) return 0;
        any = true;
        found.source = LODFitSource::Simplified;
        found.target = target;
        found.triangles = e.triangles;
        found.error = d;
        std::swap(kept, probe);
        return 1;
      };
      // Bracket: lo passes, hi fails (or is too many triangles the other way round).
      float lo = 0, hi = 0;
      const int first = t > 0 ? tryTarget(t) : 0;
      if (first == 1) {
        lo = t;
        for (int i = 0; i < kSimplifyBracket; ++i) {
          const float up = lo * 2;
          if (tryTarget(up) == 1) {
            lo = up;
          } else {
            hi = up;
            break;
          }
        }
      } else if (first == 0 && t > 0) {
        hi = t;
        for (int i = 0; i < kSimplifyBracket; ++i) {
          const float down = hi / 2;
          if (tryTarget(down) == 1) {
            lo = down;
            break;
          }
          hi = down;
        }
      }
      if (lo > 0 && hi > lo) {
        for (int i = 0; i < kSimplifyBisect; ++i) {
          const float mid = std::sqrt(lo * hi);
          if (tryTarget(mid) == 1)
            lo = mid;
          else
            hi = mid;
        }
      }
      if (any) {
        // kept holds the last passing mesh, which is the one of the largest target.
        found.bytes = fit.price(kept);
        Offer(best, kept, stamp(found));
      }
    }

    if (!best.found) {
      // Nothing within the bound under the level above's triangles: the grid set stays.
      meshes = grid;
      rep.fitted = false;
      return;
    }
    std::swap(meshes[l], best.mesh);
    rep.level[l] = best.level;
  }
  rep.fitted = true;
}

}  // namespace turnel
