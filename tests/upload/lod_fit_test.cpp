// Fitted levels against the grid levels on a corpus of shapes: never heavier, never further
// from the high level (by a sampled distance of this test's own), the box, seams, normals
// and triangles a level must keep, and nothing new for the check to find.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <set>
#include <string>

#include "fit_corpus.h"
#include "files/collada.h"
#include "files/lathe_template.h"
#include "mesh/lod_fit.h"
#include "mesh/lod_mesh.h"
#include "upload/collada_check.h"
#include "upload/upload_check.h"
#include "upload/upload_level_price.h"
#include "upload/upload_weight.h"

using namespace turnel;

namespace {

struct Tri {
  TDbl3D a, b, c;
  TDbl3D centroid{};
  double radius = 0;  // from the centroid to the farthest corner
};

TDbl3D Lerp3(const TDbl3D& a, const TDbl3D& b, const TDbl3D& c, double u, double v) {
  const double w = 1 - u - v;
  return {a[0] * w + b[0] * u + c[0] * v, a[1] * w + b[1] * u + c[1] * v,
          a[2] * w + b[2] * u + c[2] * v};
}

// The distance from p to the triangle, by minimising over a fine barycentric lattice and
// the edges: an independent (and slower) stand-in for an exact projection, good to
// well under the tolerances asked of it.
double PointTriangle(const TDbl3D& p, const Tri& t) {
  // Projection onto the plane when it falls inside; otherwise the nearest edge point.
  const TDbl3D e0 = Dbl3DSub(t.b, t.a), e1 = Dbl3DSub(t.c, t.a), d = Dbl3DSub(p, t.a);
  const auto dot = [](const TDbl3D& x, const TDbl3D& y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  const double a00 = dot(e0, e0), a01 = dot(e0, e1), a11 = dot(e1, e1);
  const double b0 = dot(e0, d), b1 = dot(e1, d);
  const double det = a00 * a11 - a01 * a01;
  if (det > 1e-30) {
    const double u = (a11 * b0 - a01 * b1) / det, v = (a00 * b1 - a01 * b0) / det;
    if (u >= 0 && v >= 0 && u + v <= 1) return Dbl3DLength(Dbl3DSub(p, Lerp3(t.a, t.b, t.c, u, v)));
  }
  const auto segment = [&](const TDbl3D& a, const TDbl3D& b) {
    const TDbl3D ab = Dbl3DSub(b, a);
    const double l = dot(ab, ab);
    const double s = l > 0 ? std::clamp(dot(Dbl3DSub(p, a), ab) / l, 0.0, 1.0) : 0;
    return Dbl3DLength(Dbl3DSub(p, {a[0] + ab[0] * s, a[1] + ab[1] * s, a[2] + ab[2] * s}));
  };
  return std::min({segment(t.a, t.b), segment(t.b, t.c), segment(t.c, t.a)});
}

// Triangles sorted by centroid x: a sample looks only at those whose x range can hold
// something nearer than the best so far.
struct Surface {
  std::vector<Tri> tri;
  double maxRadius = 0;
  explicit Surface(const TLODMesh& m) {
    for (const TFRec& f : m.F) {
      if (!f.isUse) continue;
      Tri t{m.V[f.vp[0]].v, m.V[f.vp[1]].v, m.V[f.vp[2]].v};
      const TDbl3D c{(t.a[0] + t.b[0] + t.c[0]) / 3, (t.a[1] + t.b[1] + t.c[1]) / 3,
                     (t.a[2] + t.b[2] + t.c[2]) / 3};
      t.centroid = c;
      t.radius = std::max({Dbl3DLength(Dbl3DSub(t.a, c)), Dbl3DLength(Dbl3DSub(t.b, c)),
                           Dbl3DLength(Dbl3DSub(t.c, c))});
      maxRadius = std::max(maxRadius, t.radius);
      tri.push_back(t);
    }
    std::sort(tri.begin(), tri.end(),
              [](const Tri& x, const Tri& y) { return x.centroid[0] < y.centroid[0]; });
  }
  double distance(const TDbl3D& p) const {
    double best = 1e300;
    // A triangle whose bounding sphere lies further than the best so far is passed by.
    const auto look = [&](const Tri& t) {
      if (Dbl3DLength(Dbl3DSub(p, t.centroid)) - t.radius < best)
        best = std::min(best, PointTriangle(p, t));
    };
    const auto mid = std::lower_bound(tri.begin(), tri.end(), p[0],
                                      [](const Tri& t, double x) { return t.centroid[0] < x; });
    for (auto it = mid; it != tri.end() && it->centroid[0] - p[0] - maxRadius <= best; ++it)
      look(*it);
    for (auto it = mid; it != tri.begin();) {
      --it;
      if (p[0] - it->centroid[0] - maxRadius > best) break;
      look(*it);
    }
    return best;
  }
};

// Random points on the triangles (a fixed seed), as many per triangle as its area asks,
// and every vertex.
std::vector<TDbl3D> Samples(const TLODMesh& m, double perArea) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> uni(0, 1);
  std::vector<TDbl3D> out;
  for (const TVRec& v : m.V)
    if (v.isUse) out.push_back(v.v);
  for (const TFRec& f : m.F) {
    if (!f.isUse) continue;
    const int n = std::clamp(int(f.area * perArea), 2, 100);
    for (int k = 0; k < n; ++k) {
      double u = uni(rng), v = uni(rng);
      if (u + v > 1) u = 1 - u, v = 1 - v;
      out.push_back(Lerp3(m.V[f.vp[0]].v, m.V[f.vp[1]].v, m.V[f.vp[2]].v, u, v));
    }
  }
  return out;
}

// Symmetric sampled Hausdorff distance.
double Distance(const TLODMesh& a, const TLODMesh& b, double perArea) {
  const Surface sa(a), sb(b);
  double worst = 0;
  for (const TDbl3D& p : Samples(a, perArea)) worst = std::max(worst, sb.distance(p));
  for (const TDbl3D& p : Samples(b, perArea)) worst = std::max(worst, sa.distance(p));
  return worst;
}

LODOptions Fitted(LODOptions o = {}) {
  o.fitLevels = true;
  o.blockBytes = &UploadLevelBlockBytes;
  o.priceScale = ColladaNodeScale(1);
  return o;
}

// The grid set of the shape, and the same fitted.
LODFitReport GridAndFitted(const TCS& cs, std::array<TLODMesh, 4>& grid,
                           std::array<TLODMesh, 4>& fitted) {
  LODWork work;
  LODMeshSetBuild(cs, LODOptions{}, grid, work);
  fitted = grid;
  LODFitReport report;
  LODMeshSetFit(cs, Fitted(), fitted, work, &report);
  return report;
}

struct Case {
  std::string kind;
  int side;
};

std::string Name(const Case& c) { return c.kind + "_" + std::to_string(c.side); }
// Shown as its name in the test log, not as the bytes of the record.
void PrintTo(const Case& c, std::ostream* os) { *os << Name(c); }

// The corpus, sampled: every kind at 33, the relief and the capped cylinder at 65 (the
// benchmark has every kind at every size up to 257).
std::vector<Case> Corpus() {
  std::vector<Case> cases;
  for (const std::string& k : fit_corpus::Kinds()) cases.push_back({k, 33});
  cases.push_back({"relief", 65});
  cases.push_back({"capsule", 65});
  return cases;
}

class FitCorpus : public ::testing::TestWithParam<Case> {};

// Per level: the fitted level is no further from the high level than the grid level,
// keeps the box, takes no texture coordinates across a seam, has corner normals of unit
// length, no triangle without area and no more triangles than the level above.
TEST_P(FitCorpus, FittedLevelsAreNoWorseAndKeepWhatALevelMust) {
  const Case c = GetParam();
  auto cs = fit_corpus::Shape(c.kind, c.side);
  std::array<TLODMesh, 4> grid, fitted;
  const LODFitReport report = GridAndFitted(*cs, grid, fitted);
  ASSERT_TRUE(report.fitted);
  const LODMeshExtent high = LODMeshMeasure(grid[0]);
  const double diagonal = Dbl3DLength(Dbl3DSub(high.hi, high.lo));
  // About twenty samples across the diagonal's square per unit of area.
  const double perArea = 400 / (diagonal * diagonal);
  int aboveTriangles = high.triangles;
  for (int l = 1; l <= 3; ++l) {
    SCOPED_TRACE("level " + std::to_string(l));
    const TLODMesh& f = fitted[l];
    const double dGrid = Distance(grid[l], grid[0], perArea);
    const double dFit = Distance(f, fitted[0], perArea);
    // The test's samples are not the fitting's: a little slack for both.
    EXPECT_LE(dFit, dGrid * 1.02 + 1e-9) << "grid " << dGrid << " fitted " << dFit;
    const LODMeshExtent e = LODMeshMeasure(f);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(e.lo[a], high.lo[a], 1e-5);
      EXPECT_NEAR(e.hi[a], high.hi[a], 1e-5);
    }
    EXPECT_LE(e.triangles, aboveTriangles);
    aboveTriangles = e.triangles;
    for (const TFRec& t : f.F) {
      if (!t.isUse) continue;
      const TDbl3D& p0 = f.V[t.vp[0]].v;
      const TDbl3D& p1 = f.V[t.vp[1]].v;
      const TDbl3D& p2 = f.V[t.vp[2]].v;
      EXPECT_FALSE(LODTriangleFlat(p0, p1, p2));
      double du = 0, dv = 0;
      for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(f.V[t.vp[k]].isUse);
        EXPECT_TRUE(f.T[t.tp[k]].isUse);
        EXPECT_NEAR(Dbl3DLength(f.N[t.np[k]].n), 1.0, 1e-9);
        du = std::max(du, std::fabs(f.T[t.tp[k]].t[0] - f.T[t.tp[(k + 1) % 3]].t[0]));
        dv = std::max(dv, std::fabs(f.T[t.tp[k]].t[1] - f.T[t.tp[(k + 1) % 3]].t[1]));
      }
      // Across a wrapped side's seam a triangle would span nearly the whole texture.
      if (cs->ScType != SCTYPE_PLANE) EXPECT_LT(du, 0.75);
      if (cs->ScType == SCTYPE_TORUS) EXPECT_LT(dv, 0.75);
    }
  }
}

// The set the export writes, as the check weighs it: no heavier than the grid's and with
// no finding the grid set does not have.
TEST_P(FitCorpus, CheckedSetIsNoHeavierAndFindsNothingNew) {
  const Case c = GetParam();
  auto cs = fit_corpus::Shape(c.kind, c.side);
  ColladaCheckOptions o;
  UploadSet gridSet, fitSet;
  ColladaCheckBuildSet(*cs, o, gridSet);
  o.lod = Fitted(o.lod);
  o.lod.priceScale = ColladaNodeScale(o.scale);
  ColladaCheckBuildSet(*cs, o, fitSet);
  const UploadReport grid = UploadCheck(gridSet);
  const UploadReport fit = UploadCheck(fitSet);
  ASSERT_TRUE(grid.weighed);
  ASSERT_TRUE(fit.weighed);
  EXPECT_LE(fit.downloadWeight, grid.downloadWeight);
  for (int l = 0; l < 4; ++l) EXPECT_LE(fit.mesh[l].blockBytes, grid.mesh[l].blockBytes) << l;
  std::set<std::string> before;
  for (const UploadFinding& f : grid.findings) before.insert(f.code);
  for (const UploadFinding& f : fit.findings)
    EXPECT_TRUE(before.count(f.code)) << f.code << ": " << f.reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shapes, FitCorpus, ::testing::ValuesIn(Corpus()),
                         [](const auto& info) { return Name(info.param); });

// The lathe template of the test data, as read.
TEST(FitTemplate, VaseTemplateFitsNoHeavier) {
  auto cs = NewTCS();
  ASSERT_TRUE(TemplateLoad(*cs, QStringLiteral(TURNEL_TEST_DATA "/template/vase_v3_33.txt")));
  std::array<TLODMesh, 4> grid, fitted;
  const LODFitReport report = GridAndFitted(*cs, grid, fitted);
  ASSERT_TRUE(report.fitted);
  std::array<std::int64_t, 4> g{}, f{};
  for (std::size_t l = 0; l < 4; ++l) {
    g[l] = UploadLevelBlockBytes(grid[l], ColladaNodeScale(1));
    f[l] = UploadLevelBlockBytes(fitted[l], ColladaNodeScale(1));
    EXPECT_LE(f[l], g[l]) << l;
    EXPECT_EQ(f[l], report.level[l].bytes) << l;
  }
}

// Fitting off is the grid set, whatever else the options say; without a pricing function
// fitting leaves the grid set as it is.
TEST(FitOptions, OffOrUnpricedLeavesTheGridSet) {
  auto cs = fit_corpus::Shape("capsule", 33);
  std::array<TLODMesh, 4> grid, other;
  LODWork work;
  LODMeshSetBuild(*cs, LODOptions{}, grid, work);
  LODOptions off = Fitted();
  off.fitLevels = false;
  LODOptions unpriced = Fitted();
  unpriced.blockBytes = nullptr;
  for (const LODOptions& o : {off, unpriced}) {
    LODMeshSetBuild(*cs, o, other, work);
    for (std::size_t l = 0; l < 4; ++l) {
      ASSERT_EQ(other[l].F.size(), grid[l].F.size());
      for (std::size_t k = 0; k < grid[l].F.size(); ++k) {
        EXPECT_EQ(other[l].F[k].isUse, grid[l].F[k].isUse);
        EXPECT_EQ(other[l].F[k].vp, grid[l].F[k].vp);
      }
    }
  }
}

// A pixel budget: each level within its bound, and a larger budget never costs more.
TEST(FitOptions, PixelBudgetBoundsEachLevel) {
  auto cs = fit_corpus::Shape("twist", 33);
  LODWork work;
  std::int64_t lastBytes = -1;
  for (double pixels : {0.5, 2.0, 8.0}) {
    SCOPED_TRACE(pixels);
    std::array<TLODMesh, 4> m;
    LODMeshSetBuild(*cs, LODOptions{}, m, work);
    LODOptions o = Fitted();
    o.fitError = pixels;
    LODFitReport report;
    LODMeshSetFit(*cs, o, m, work, &report);
    ASSERT_TRUE(report.fitted);
    std::int64_t bytes = 0;
    for (int l = 1; l <= 3; ++l) {
      const double bound = LODFitPixelBound(pixels, report.diagonal, l);
      EXPECT_LE(report.level[l].error, bound);
      bytes += report.level[l].bytes;
    }
    if (lastBytes >= 0) EXPECT_LE(bytes, lastBytes);
    lastBytes = bytes;
  }
}

// The bound from pixels: the viewer's switch distances r / 0.24, r / 0.06, r / 0.03 on a
// view 1080 pixels high with a 60 degree field.
TEST(FitOptions, PixelBoundFollowsTheSwitchDistances) {
  const double diagonal = 2;  // r = 1
  for (int l = 1; l <= 3; ++l) {
    const double k = std::array<double, 3>{0.24, 0.06, 0.03}[l - 1];
    const double viewHeight = 2 * (1 / k) * std::tan(M_PI / 6);  // metres seen at that distance
    EXPECT_NEAR(LODFitPixelBound(1, diagonal, l), viewHeight / 1080, 1e-12);
  }
}

}  // namespace
