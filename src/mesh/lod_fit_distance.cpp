// The sampled distance between two surfaces: a bucket grid of one surface's triangles and
// the nearest triangle to each sample of the other.
#include <algorithm>
#include <cmath>

#include "mesh/lod_fit.h"

namespace turnel {

namespace {

inline double Dot(const TDbl3D& a, const TDbl3D& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The squared distance from p to the triangle abc: the closest point found by the region of
// the triangle's plane p projects into (vertex, edge or face).
double PointTriangle2(const TDbl3D& p, const TDbl3D& a, const TDbl3D& b, const TDbl3D& c) {
  // Each early return tests one of seven regions in turn: the three corners, the three edges, then
  // the face; d1..d6 are projections of p's offsets onto ab and ac, and va, vb, vc are the signed
  // sub-areas that pick edge versus face.
  const TDbl3D ab = Dbl3DSub(b, a), ac = Dbl3DSub(c, a), ap = Dbl3DSub(p, a);
  const auto sq = [](const TDbl3D& v) { return Dot(v, v); };
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  // Both projections from a are non-positive: p lies beyond a, so a is the closest point.
  if (d1 <= 0 && d2 <= 0) return sq(ap);
  const TDbl3D bp = Dbl3DSub(p, b);
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return sq(bp);
  const double vc = d1 * d4 - d3 * d2;
  // vc <= 0 puts p outside edge ab, with its projection between a and b; v in [0, 1] is the
  // parameter along ab.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    const double v = d1 / (d1 - d3);
    return sq(Dbl3DSub(ap, {ab[0] * v, ab[1] * v, ab[2] * v}));
  }
  const TDbl3D cp = Dbl3DSub(p, c);
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return sq(cp);
  const double vb = d5 * d2 - d1 * d6;
  // Same test for edge ac, w being the parameter along ac.
  if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    const double w = d2 / (d2 - d6);
    return sq(Dbl3DSub(ap, {ac[0] * w, ac[1] * w, ac[2] * w}));
  }
  const double va = d3 * d6 - d5 * d4;
  // Edge bc: w runs from b (0) to c (1).
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    const TDbl3D bc = Dbl3DSub(c, b);
    return sq(Dbl3DSub(bp, {bc[0] * w, bc[1] * w, bc[2] * w}));
  }
  const double denom = va + vb + vc;
  if (!(denom > 0)) {
    // No area: the nearest of the three edges' ends is close enough for a sliver.
    return std::min({sq(ap), sq(bp), sq(cp)});
  }
  // Inside the face: v and w are the barycentric weights of b and c, and a takes the rest.
  const double v = vb / denom, w = vc / denom;
  const TDbl3D q{a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w,
                 a[2] + ab[2] * v + ac[2] * w};
  return sq(Dbl3DSub(p, q));
}

}  // namespace

void LODSurfaceIndex::build(const TLODMesh& mesh) {
  tri_.clear();
  for (const TFRec& f : mesh.F)
    if (f.isUse)
      tri_.push_back({mesh.V[std::size_t(f.vp[0])].v, mesh.V[std::size_t(f.vp[1])].v,
                      mesh.V[std::size_t(f.vp[2])].v});
  // An empty mesh keeps one empty bucket; distance() returns infinity before touching it.
  start_.assign(2, 0);
  items_.clear();
  if (tri_.empty()) return;
  TDbl3D lo = tri_[0].a, hi = lo;
  for (const Tri& t : tri_)
    for (const TDbl3D* p : {&t.a, &t.b, &t.c})
      for (std::size_t k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], (*p)[k]);
        hi[k] = std::max(hi[k], (*p)[k]);
      }
  // About one bucket per triangle, cubes as far as the box allows.
  const TDbl3D ext{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  // The 1e-12 floor keeps side positive when every triangle sits at one point.
  const double largest = std::max({ext[0], ext[1], ext[2], 1e-12});
  const double target = double(tri_.size());
  // Starts from cubes sized for one bucket per triangle, then two rounds rescale by the cube root
  // of actual over wanted buckets. Example: 1000 triangles in a 10×10×1 box give side 1 (100
  // buckets), then 0.464 (22·22·3 = 1452), then 0.526, which yields 20·20·2 = 800 buckets. The
  // 1e-3 floor limits each round's shrink to a factor of ten.
  double side = largest / std::cbrt(target);
  for (int round = 0; round < 2; ++round) {
    double cells = 1;
    for (std::size_t k = 0; k < 3; ++k) cells *= std::max(1.0, std::ceil(ext[k] / side));
    side *= std::cbrt(std::max(cells / target, 1e-3));
  }
  for (std::size_t k = 0; k < 3; ++k) {
    // A flat axis gives ceil(0) = 0 and is clamped to one bucket; cell 1 then avoids dividing by
    // zero in cellOf.
    n_[k] = std::clamp(int(std::ceil(ext[k] / side)), 1, 512);
    cell_[k] = ext[k] > 0 ? ext[k] / n_[k] : 1;
  }
  lo_ = lo;
  const auto cellOf = [&](double v, std::size_t k) {
    // Clamping puts points on the upper face, and stray ones, in the last bucket.
    return std::clamp(int(std::floor((v - lo_[k]) / cell_[k])), 0, n_[k] - 1);
  };
  const std::size_t buckets = std::size_t(n_[0]) * std::size_t(n_[1]) * std::size_t(n_[2]);
  start_.assign(buckets + 1, 0);
  // Two passes: count, then fill.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t t = 0; t < tri_.size(); ++t) {
      const Tri& tr = tri_[t];
      std::array<int, 3> a{}, b{};
      for (std::size_t k = 0; k < 3; ++k) {
        a[k] = cellOf(std::min({tr.a[k], tr.b[k], tr.c[k]}), k);
        b[k] = cellOf(std::max({tr.a[k], tr.b[k], tr.c[k]}), k);
      }
      // A triangle goes into every bucket its bounding box touches, so a query may meet it more
      // than once; only the minimum counts.
      for (int x = a[0]; x <= b[0]; ++x)
        for (int y = a[1]; y <= b[1]; ++y)
          for (int z = a[2]; z <= b[2]; ++z) {
            const std::size_t c = (std::size_t(x) * std::size_t(n_[1]) + std::size_t(y)) *
                                      std::size_t(n_[2]) +
                                  std::size_t(z);
            if (pass == 0)
              ++start_[c + 1];
            else
              items_[std::size_t(start_[c]++)] = std::int32_t(t);
          }
    }
    if (pass == 0) {
      // Prefix sums: start_[c] becomes bucket c's first slot, and the fill pass then uses it as a
      // write cursor.
      for (std::size_t c = 0; c < buckets; ++c) start_[c + 1] += start_[c];
      items_.resize(std::size_t(start_[buckets]));
    } else {
      // The fill advanced each start_[c] to the next bucket's start; shifting one place right
      // restores the starts.
      for (std::size_t c = buckets; c > 0; --c) start_[c] = start_[c - 1];
      start_[0] = 0;
    }
  }
}

double LODSurfaceIndex::distance(const TDbl3D& p, double enough) const {
  if (tri_.empty()) return std::numeric_limits<double>::infinity();
  std::array<int, 3> c{};
  for (std::size_t k = 0; k < 3; ++k)
    c[k] = std::clamp(int(std::floor((p[k] - lo_[k]) / cell_[k])), 0, n_[k] - 1);
  // The bound on unseen triangles only grows along axes that have more than one bucket, so
  // single-bucket axes are left out.
  const double step = std::min({n_[0] > 1 ? cell_[0] : 1e300, n_[1] > 1 ? cell_[1] : 1e300,
                                n_[2] > 1 ? cell_[2] : 1e300});
  // How far p lies outside the bucket grid's box: rings start there.
  double outside2 = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const double lo = lo_[k], hi = lo_[k] + cell_[k] * n_[k];
    const double d = p[k] < lo ? lo - p[k] : (p[k] > hi ? p[k] - hi : 0);
    outside2 += d * d;
  }
  const double outside = std::sqrt(outside2);
  double best2 = std::numeric_limits<double>::infinity();
  const double enough2 = enough * enough;
  // Ring rings reaches every bucket from any starting bucket, so the loop is exhaustive unless the
  // bound stops it first.
  const int rings = std::max({n_[0], n_[1], n_[2]});
  for (int r = 0; r <= rings; ++r) {
    // Every triangle not yet seen lies at least this far away.
    if (r > 0) {
      // A triangle first met in ring r lies at least r − 1 whole cells from p's bucket and no
      // nearer than the grid's box, so the larger of the two is a safe lower bound.
      const double reach = std::max(outside, (r - 1) * step);
      if (reach * reach > best2) break;
    }
    for (int x = c[0] - r; x <= c[0] + r; ++x) {
      if (x < 0 || x >= n_[0]) continue;
      for (int y = c[1] - r; y <= c[1] + r; ++y) {
        if (y < 0 || y >= n_[1]) continue;
        const bool edgeXY = x == c[0] - r || x == c[0] + r || y == c[1] - r || y == c[1] + r;
        for (int z = c[2] - r; z <= c[2] + r; ++z) {
          if (z < 0 || z >= n_[2]) continue;
          // Only the shell of the ring: the inside was searched before.
          if (!edgeXY && z != c[2] - r && z != c[2] + r) continue;
          const std::size_t b = (std::size_t(x) * std::size_t(n_[1]) + std::size_t(y)) *
                                    std::size_t(n_[2]) +
                                std::size_t(z);
          for (std::int32_t i = start_[b]; i < start_[b + 1]; ++i) {
            const Tri& t = tri_[std::size_t(items_[std::size_t(i)])];
            const double d2 = PointTriangle2(p, t.a, t.b, t.c);
            if (d2 < best2) {
              best2 = d2;
              // With enough > 0, the result can be any distance at most enough, not the nearest
              // one.
              if (best2 <= enough2) return std::sqrt(best2);
            }
          }
        }
      }
    }
  }
  return std::sqrt(best2);
}

void LODSurfaceSamples(const TLODMesh& mesh, double spacing, std::vector<TDbl3D>& out) {
  out.clear();
  for (const TVRec& v : mesh.V)
    if (v.isUse) out.push_back(v.v);
  for (const TFRec& f : mesh.F) {
    if (!f.isUse) continue;
    const TDbl3D& a = mesh.V[std::size_t(f.vp[0])].v;
    const TDbl3D& b = mesh.V[std::size_t(f.vp[1])].v;
    const TDbl3D& c = mesh.V[std::size_t(f.vp[2])].v;
    const double edge = std::max({Dbl3DLength(Dbl3DSub(b, a)), Dbl3DLength(Dbl3DSub(c, b)),
                                  Dbl3DLength(Dbl3DSub(a, c))});
    // n divisions an edge: the lattice's points less the corners (already in).
    const int n = std::clamp(int(std::ceil(edge / std::max(spacing, 1e-12))), 2, 64);
    for (int i = 0; i <= n; ++i)
      for (int j = 0; i + j <= n; ++j) {
        const int k = n - i - j;
        // Skips the triangle's corners, which the vertex loop already added.
        if ((i == n) || (j == n) || (k == n)) continue;
        const double u = double(i) / n, v = double(j) / n, w = double(k) / n;
        out.push_back({a[0] * u + b[0] * v + c[0] * w, a[1] * u + b[1] * v + c[1] * w,
                       a[2] * u + b[2] * v + c[2] * w});
      }
  }
}

double LODSampledDistance(const std::vector<TDbl3D>& samples, const LODSurfaceIndex& to,
                          double stop) {
  double worst = 0;
  for (const TDbl3D& p : samples) {
    // A sample nearer than the worst so far changes nothing: any triangle that close ends
    // its search.
    const double d = to.distance(p, worst);
    if (d > worst) {
      worst = d;
      // The returned value is only known to exceed stop; it is not the true maximum.
      if (worst > stop) return worst;
    }
  }
  return worst;
}

double LODFitSpacing(const TLODMesh& high) {
  const LODMeshExtent e = LODMeshMeasure(high);
  const double diagonal = Dbl3DLength(Dbl3DSub(e.hi, e.lo));
  double sum = 0;
  std::int64_t edges = 0;
  for (const TFRec& f : high.F) {
    if (!f.isUse) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      // Each triangle adds its three edges, so an edge shared by two triangles counts twice in the
      // mean.
      sum += Dbl3DLength(Dbl3DSub(high.V[std::size_t(f.vp[k])].v, high.V[std::size_t(f.vp[(k + 1) % 3])].v));
      ++edges;
    }
  }
  const double mean = edges > 0 ? sum / double(edges) : 0;
  // Example: diagonal 10 with mean edge 0.01 gives spacing 0.02; a coarse mesh keeps its mean edge
  // instead.
  return std::max(diagonal / 500, mean);
}

}  // namespace turnel
