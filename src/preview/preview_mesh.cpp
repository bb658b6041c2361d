/*
 * Turns the control-point grid into the preview's vertex and index arrays. PreviewSampling picks
 * the rows and columns to sample. Each sampled position is snapped either to steps of 1/128 or to
 * 256 steps within its prim's bounding box, then scaled and written row by row, starting from the
 * last grid index j. The triangle indices are rebuilt only when the sample counts change.
 */
#include "preview/preview_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "model/object_size.h"

namespace turnel {

namespace {

constexpr int kMaxPrims = 64;  // 256 x 256 faces in prims of 1024

// Bounding box of one prim, per coordinate.
struct PrimBox {
  std::array<double, 3> low;
  std::array<double, 3> range;
};

void widen(std::array<double, 3>& lo, std::array<double, 3>& hi, const TDbl3D& p) {
  for (int c = 0; c < 3; ++c) {
    if (p[c] < lo[c]) lo[c] = p[c];
    if (p[c] > hi[c]) hi[c] = p[c];
  }
}

}  // namespace

float PreviewQuantize(double v, double range, double low) {
  // The fraction of the box is rounded to one of 0..255 and mapped back. Example: low 0, range 1
  // and v 0.25 give 63.75, which rounds to 64, so the result is 64 / 255, about 0.251.
  if (range == 0) return static_cast<float>(low);
  return static_cast<float>(std::nearbyint((v - low) / range * 255) / 255 * range + low);
}

TPreviewSampling PreviewSampling(int points, int step) {
  if (step < 1) step = 1;
  const int faces = points - 1;
  int n = faces / step + 1;
  // Example: 257 points at step 4 give 256 faces, 65 samples and stride 4. With 11 points at step
  // 4, fewer than four strides fit, so n becomes 5; the stride 10 / 4 = 2 then misses the last
  // point, and every point is sampled instead.
  if (faces / step < 4) n = 5;
  int stride = faces / (n - 1);
  // Grids of fewer than four faces, or whose size the step does not divide evenly,
  // would otherwise sample one column only or stop short of the last one.
  if (stride == 0 || stride * (n - 1) != faces) {
    n = points;
    stride = 1;
  }
  return {n, stride};
}

void PreviewMeshBuild(const TCS& cs, const PreviewOptions& options, const TObjectSize& size,
                      TPreviewMesh& mesh) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  const int step = options.ViewLevel;
  const auto [nI, si] = PreviewSampling(I, step);
  const auto [nJ, sj] = PreviewSampling(J, step);
  const std::size_t indexCount = static_cast<std::size_t>(6) * (nI - 1) * (nJ - 1);
  // The triangles depend on the sample counts alone: a mesh of the same samples keeps them.
  const bool sameTriangles = mesh.nI == nI && mesh.nJ == nJ && mesh.Indices.size() == indexCount;
  mesh.nI = nI;
  mesh.nJ = nJ;
  mesh.Vertices.resize(static_cast<size_t>(nI) * nJ);

  const double sx = size.SizeToMax[0];
  const double sy = size.SizeToMax[1];
  const double sz = size.SizeToMax[2];
  const double lastK = nI - 1, lastT = nJ - 1;

  const bool multiPrim = options.AutoMaximize && (I - 1) * (J - 1) > 1024;
  if (!multiPrim) {
    TPreviewVertex* out = mesh.Vertices.data();
    for (int t = 0; t < nJ; ++t) {
      const int jj = (nJ - 1 - t) * sj;
      const auto v = static_cast<float>(t / lastT);
      for (int k = 0; k < nI; ++k) {
        const TDbl3D& p = cs.CP[k * si][jj];
        // Snapped to steps of 1/128, so 0.3 becomes 38 / 128 = 0.296875.
        const double qx = std::nearbyint(p[0] * 128) / 128;
        const double qy = std::nearbyint(p[1] * 128) / 128;
        const double qz = std::nearbyint(p[2] * 128) / 128;
        *out++ = {static_cast<float>(qx * sx), static_cast<float>(-qz * sz),
                  static_cast<float>(qy * sy), static_cast<float>(k / lastK), v};
      }
    }
  } else {
    // Each prim is snapped within its own box, as its own sculpt map will encode it.
    const bool horizontal = options.DividedHorizontal;
    // Example, horizontal with I = J = 65: each prim takes w = 1024 / 64 = 16 columns of faces, so
    // n = 64 / 16 = 4 prims. Each box also takes column m * w + w, which it shares with the next
    // prim.
    const int w = horizontal ? 1024 / (I - 1) : 1024 / (J - 1);
    const int n = std::min(kMaxPrims, horizontal ? (J - 1) / w : (I - 1) / w);
    std::array<PrimBox, kMaxPrims> boxes;
    for (int m = 0; m < n; ++m) {
      std::array<double, 3> lo{2, 2, 2}, hi{-2, -2, -2};
      if (horizontal) {
        const int j1 = std::min(m * w + w, J - 1);
        for (int i = 0; i < I; ++i)
          for (int j = m * w; j <= j1; ++j) widen(lo, hi, cs.CP[i][j]);
      } else {
        const int i1 = std::min(m * w + w, I - 1);
        for (int i = m * w; i <= i1; ++i)
          for (int j = 0; j < J; ++j) widen(lo, hi, cs.CP[i][j]);
      }
      for (int c = 0; c < 3; ++c) {
        boxes[m].low[c] = lo[c];
        boxes[m].range[c] = hi[c] - lo[c];
      }
    }
    TPreviewVertex* out = mesh.Vertices.data();
    for (int t = 0; t < nJ; ++t) {
      const int jj = (nJ - 1 - t) * sj;
      const auto v = static_cast<float>(t / lastT);
      for (int k = 0; k < nI; ++k) {
        const int ii = k * si;
        // A sample on the last column belongs to the last prim. In the example, jj 64 gives 64 /
        // 16 = 4, which the clamp turns into prim 3.
        const int m = std::min(horizontal ? jj / w : ii / w, n - 1);
        const PrimBox& b = boxes[m];
        const TDbl3D& p = cs.CP[ii][jj];
        const double qx = PreviewQuantize(p[0], b.range[0], b.low[0]);
        const double qy = PreviewQuantize(p[1], b.range[1], b.low[1]);
        const double qz = PreviewQuantize(p[2], b.range[2], b.low[2]);
        *out++ = {static_cast<float>(qx * sx), static_cast<float>(-qz * sz),
                  static_cast<float>(qy * sy), static_cast<float>(k / lastK), v};
      }
    }
  }

  if (sameTriangles) return;
  mesh.Indices.resize(indexCount);
  std::uint32_t* idx = mesh.Indices.data();
  for (int t = 0; t < nJ - 1; ++t) {
    for (int k = 0; k < nI - 1; ++k) {
      // Sample (k, t) is vertex t * nI + k, and e is the same column in the next sample row. The
      // cell splits into the triangles (c, c+1, e) and (c+1, e+1, e).
      const auto c = static_cast<std::uint32_t>(t * nI + k);
      const auto e = c + static_cast<std::uint32_t>(nI);
      idx[0] = c;
      idx[1] = c + 1;
      idx[2] = e;
      idx[3] = c + 1;
      idx[4] = e + 1;
      idx[5] = e;
      idx += 6;
    }
  }
}

}  // namespace turnel
