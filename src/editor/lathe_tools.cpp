// The lathe page's Edit tools: twist, smoothing, magnet and equal spacing (the Shape
// presets are in lathe_presets.cpp). Each works on the current column in the edit plane
// (except where it says otherwise) and ends with the after-edit step, which carries the
// profile over.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/sc_turnel.h"
#include "model/transforms.h"

namespace turnel {

namespace {

constexpr double kPi = std::numbers::pi;

double radiusOf(const TDbl3D& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1]); }

// The one cyclic run of selected levels of column c among levels 0..J-2: exactly one
// place where an unselected level is followed by a selected one (the start) and one where
// a selected level is followed by an unselected one (the end).
bool selRun(const TCS& CS, int c, int& a, int& b) {
  const int m = CS.CPMaxJ - 1;
  if (m < 1) return false;
  int starts = 0, ends = 0;
  for (int j = 0; j < m; ++j) {
    const bool cur = CS.SP[c][j], next = CS.SP[c][(j + 1) % m];
    if (!cur && next) {
      ++starts;
      a = (j + 1) % m;
    }
    if (cur && !next) {
      ++ends;
      b = j;
    }
  }
  return starts == 1 && ends == 1;
}

// Moves the inner points of the polyline p[0..m-1] so that they lie evenly along its length.
void arcEqualize(const TDbl2D* p, int m, TDbl2D* out) {
  double Ls[kGridMax + 1];
  Ls[0] = 0;
  for (int k = 1; k < m; ++k) {
    const double du = p[k][0] - p[k - 1][0], dv = p[k][1] - p[k - 1][1];
    Ls[k] = Ls[k - 1] + std::sqrt(du * du + dv * dv);
  }
  const double T = Ls[m - 1];
  out[0] = p[0];
  out[m - 1] = p[m - 1];
  for (int k = 1; k <= m - 2; ++k) {
    const double d = T / (m - 1) * k;
    int h = 1;
    while (h < m - 1 && Ls[h] < d) ++h;
    const double seg = Ls[h] - Ls[h - 1];
    // A polyline of coincident points has no length to spread along.
    const double c = seg != 0 ? (d - Ls[h - 1]) / seg : 0.0;
    out[k] = {(1 - c) * p[h - 1][0] + c * p[h][0], (1 - c) * p[h - 1][1] + c * p[h][1]};
  }
}

// Fits m points onto a circle: centroid, mean radius, starting at the farthest point,
// winding as the points do.
void circleFit(const TDbl2D* p, int m, TDbl2D* out) {
  TDbl2D c{0, 0};
  for (int k = 0; k < m; ++k) {
    c[0] += p[k][0];
    c[1] += p[k][1];
  }
  c[0] /= m;
  c[1] /= m;
  double R = 0;
  int start = 0;
  double far = -1;
  for (int k = 0; k < m; ++k) {
    const double d =
        std::sqrt((p[k][0] - c[0]) * (p[k][0] - c[0]) + (p[k][1] - c[1]) * (p[k][1] - c[1]));
    R += d;
    if (d > far) {
      far = d;
      start = k;
    }
  }
  R /= m;
  if (R == 0) {
    for (int k = 0; k < m; ++k) out[k] = c;
    return;
  }
  const double a0 = AngleOf(p[start][1] - c[1], p[start][0] - c[0], 0);
  int neg = 0, nonneg = 0;
  for (int k = 1; k <= m - 1; ++k) {
    const TDbl2D& q1 = p[k];
    const TDbl2D& q2 = p[(k + 1) % m];
    const double z = (q1[0] - p[0][0]) * (q2[1] - p[0][1]) - (q1[1] - p[0][1]) * (q2[0] - p[0][0]);
    if (z < 0)
      ++neg;
    else
      ++nonneg;
  }
  const double w = neg > nonneg ? -1.0 : 1.0;
  for (int k = 0; k < m; ++k) {
    const double ang = w * 2 * kPi * k / m + a0;
    out[(start + k) % m] = {c[0] + R * std::cos(ang), c[1] + R * std::sin(ang)};
  }
}

}  // namespace

// ---------------------------------------------------------------- twist

bool TScTURNEL::EditTwistCanV(TScType ScType) const { return ScType != SCTYPE_PLANE; }

bool TScTURNEL::EditTwistCanE(const TCS& CS) const { return CS.ScType != SCTYPE_PLANE; }

void TScTURNEL::TwistLevels(TCS& CS, double D, int s, int e) {
  const int I = CS.CPMaxI, J = CS.CPMaxJ;
  if (s > e) std::swap(s, e);
  s = std::max(s, 0);
  e = std::min(e, J - 1);
  const int m = e - s + 1;
  if (m <= 0) return;
  const double step = -(D / 180 * kPi) / m;
  int k = 1;
  for (int j = e - 1; j >= 0; --j) {
    const double a = k * step;
    const double ca = std::cos(a), sa = std::sin(a);
    for (int i = 0; i <= I - 2; ++i) {
      if (CS.RP[i][j]) continue;
      TDbl3D& p = CS.CP[i][j];
      const double x = p[0], y = p[1];
      p[0] = x * ca - y * sa;
      p[1] = x * sa + y * ca;
    }
    CS.CP[I - 1][j] = CS.CP[0][j];
    if (j > s) ++k;
  }
}

bool TScTURNEL::EditTwist(TCS& CS, int degTag) {
  const int I = CS.CPMaxI, J = CS.CPMaxJ;
  switch (CS.ScType) {
    case SCTYPE_PLANE:
      return false;
    case SCTYPE_SPHERE:
    case SCTYPE_CYLINDER: {
      const double D = degTag * Options.TwistDegreeF;
      int n = 0, s = 0, e = J - 1;
      for (int j = 0; j < J; ++j) {
        if (!CS.SP[CrSide][j]) continue;
        if (n == 0) s = j;
        e = j;
        ++n;
      }
      if (n < 2) {
        s = 0;
        e = J - 1;
      }
      TwistLevels(CS, D, s, e);
      break;
    }
    case SCTYPE_TORUS: {
      const int m = J - 1;
      if (m < 1) break;
      for (int i = 0; i < I; ++i) {
        auto& col = CS.CP[i];
        double cu = 0, cv = 0;
        for (int j = 0; j < m; ++j) {
          cu += radiusOf(col[j]);
          cv += -col[j][2];
        }
        cu /= m;
        cv /= m;
        const double nominal = i * 2 * kPi / (I - 1);
        int far = 0;
        double best = 0;
        for (int j = 0; j < m; ++j) {
          const double r = radiusOf(col[j]);
          if (r > best) {
            best = r;
            far = j;
          }
        }
        const double dir = AngleOf(col[far][1], col[far][0], nominal);
        const double a = nominal * degTag;
        const double ca = std::cos(a), sa = std::sin(a);
        for (int j = 0; j < m; ++j) {
          if (CS.RP[i][j]) continue;
          const double u = radiusOf(col[j]) - cu, v = -col[j][2] - cv;
          const double ru = u * ca - v * sa + cu;
          const double rv = u * sa + v * ca + cv;
          const TDbl3D& ref = CS.DP[i][j];
          const double f = radiusOf(ref);
          const double g = std::fabs(ru);
          if (f > 0)
            col[j] = {ref[0] / f * g, ref[1] / f * g, -rv};
          else
            col[j] = {g * std::cos(dir), g * std::sin(dir), -rv};
        }
        col[J - 1] = col[0];
      }
      break;
    }
  }
  CSEditAfter(CS, false);
  return true;
}

// ---------------------------------------------------------------- smoothing

namespace {

// A 3 x 3 filter K[s + 1][t + 1] over the neighbours (i + s, j + t), and the weight of
// the filtered position against the original (1: the filtered position alone).
struct SmoothKernel {
  double K[3][3];
  double share = 1;
};

// Kind 0, "Gauss": a Gaussian of radius max(r, 1); a radius below 1 blends the result
// with the original in proportion r.
SmoothKernel gaussKernel(double r) {
  SmoothKernel k;
  const double g = std::max(r, 1.0);
  for (int s = -1; s <= 1; ++s)
    for (int t = -1; t <= 1; ++t)
      k.K[s + 1][t + 1] = std::exp(-(s * s + t * t) / (2 * g * g)) / (std::sqrt(2 * kPi) * g);
  if (r < 1) k.share = r;
  return k;
}

// Kind 1, "Average": weights 4 in the centre, 2 at the sides, 1 at the corners.
SmoothKernel pyramidKernel(double) {
  SmoothKernel k;
  for (int s = -1; s <= 1; ++s)
    for (int t = -1; t <= 1; ++t) k.K[s + 1][t + 1] = double((2 - std::abs(s)) * (2 - std::abs(t)));
  return k;
}

// Kind 2: the mean of the point and its neighbours around (same level, next columns).
SmoothKernel aroundKernel(double) {
  SmoothKernel k;
  for (int s = -1; s <= 1; ++s)
    for (int t = -1; t <= 1; ++t) k.K[s + 1][t + 1] = t == 0 ? 1 : 0;
  return k;
}

// Kind 3: the mean of the point and its neighbours along the column.
SmoothKernel alongKernel(double) {
  SmoothKernel k;
  for (int s = -1; s <= 1; ++s)
    for (int t = -1; t <= 1; ++t) k.K[s + 1][t + 1] = s == 0 ? 1 : 0;
  return k;
}

using KernelFor = SmoothKernel (*)(double gaussRadius);
constexpr KernelFor kSmoothKinds[4] = {gaussKernel, pyramidKernel, aroundKernel, alongKernel};

// Filters every selected, unlocked point of the grid with k from the positions in B (a
// copy of CP). A point is filtered around when both neighbours around are selected and
// unlocked, along the column likewise, and only in those directions. The neighbours wrap
// as the sculpt type does; beyond a sphere's pole lies the pole. Sphere poles become the
// mean of their filtered copies.
void smoothFilter(TCS& CS, const SmoothKernel& k, const TACP256& B) {
  const int I = CS.CPMaxI, J = CS.CPMaxJ;
  const TScType type = CS.ScType;
  const bool wrapI = type != SCTYPE_PLANE;
  const bool wrapJ = type == SCTYPE_TORUS;
  const int pi = std::max(1, I - 1), pj = std::max(1, J - 1);
  // Index of neighbour (i, j) by the sculpt type.
  auto mapIndex = [&](int i, int j, int& mi, int& mj) {
    if (type == SCTYPE_SPHERE && j < 0) {
      mi = 0;
      mj = 0;
      return;
    }
    if (type == SCTYPE_SPHERE && j > J - 1) {
      mi = I - 1;
      mj = J - 1;
      return;
    }
    mi = wrapI ? ((i % pi) + pi) % pi : std::clamp(i, 0, I - 1);
    mj = wrapJ ? ((j % pj) + pj) % pj : std::clamp(j, 0, J - 1);
  };
  auto live = [&](int i, int j) {
    int mi, mj;
    mapIndex(i, j, mi, mj);
    return CS.SP[mi][mj] && !CS.RP[mi][mj];
  };
  const bool blend = k.share != 1;

  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j) {
      if (!CS.SP[i][j] || CS.RP[i][j]) continue;
      const bool around = live(i - 1, j) && live(i + 1, j);
      const bool along = live(i, j - 1) && live(i, j + 1);
      if (!around && !along) continue;
      const int s0 = around ? -1 : 0, s1 = around ? 1 : 0;
      const int t0 = along ? -1 : 0, t1 = along ? 1 : 0;
      double W = 0;
      TDbl3D S{0, 0, 0};
      for (int s = s0; s <= s1; ++s)
        for (int t = t0; t <= t1; ++t) {
          int mi, mj;
          mapIndex(i + s, j + t, mi, mj);
          const double w = k.K[s + 1][t + 1];
          W += w;
          for (int d = 0; d < 3; ++d) S[d] += w * B[mi][mj][d];
        }
      if (W == 0) continue;
      for (int d = 0; d < 3; ++d) {
        if (blend)
          CS.CP[i][j][d] = k.share * S[d] / W + (1 - k.share) * B[i][j][d];
        else
          CS.CP[i][j][d] = S[d] / W;
      }
    }

  if (type == SCTYPE_SPHERE && I >= 2) {
    for (int j : {0, J - 1}) {
      TDbl3D mean{0, 0, 0};
      for (int i = 0; i <= I - 2; ++i)
        for (int d = 0; d < 3; ++d) mean[d] += CS.CP[i][j][d];
      for (double& v : mean) v /= (I - 1);
      for (int i = 0; i <= I - 2; ++i) CS.CP[i][j] = mean;
    }
  }
}

}  // namespace

bool TScTURNEL::EditSmooth(TCS& CS, int FIRType) {
  const int I = CS.CPMaxI, J = CS.CPMaxJ;
  CSSnapshot(CS);
  if (CS.Count > 1) {
    const KernelFor kernelFor = kSmoothKinds[FIRType >= 0 && FIRType <= 2 ? FIRType : 3];
    TACP256& B = Scratch();
    for (int i = 0; i < I; ++i) std::copy_n(CS.CP[i].begin(), J, B[i].begin());
    smoothFilter(CS, kernelFor(Options.GaussRadius), B);
  }
  // Only the current column keeps the filtered positions.
  for (int i = 0; i < I; ++i) {
    if (i == CrSide) continue;
    std::copy_n(CS.DP[i].begin(), J, CS.CP[i].begin());
  }
  CSEditAfter(CS, true);
  return true;
}

// ---------------------------------------------------------------- magnet

bool TScTURNEL::EditMagnet(TCS& CS) {
  for (int j = 0; j < CS.CPMaxJ; ++j) {
    if (!CS.SP[CrSide][j] || CS.RP[CrSide][j]) continue;
    CS.CP[CrSide][j] = Unproject(CS.R0.rp, CS.DP[CrSide][j]);
  }
  CSEditAfter(CS, true);
  return true;
}

// ---------------------------------------------------------------- equal spacing

bool TScTURNEL::EditEQLineCan(const TCS& CS) const {
  const int n = EditCount(CS);
  if (CS.ScType != SCTYPE_TORUS) return n > 2;
  if (n == CS.CPMaxJ) return true;
  if (n < 3) return false;
  int a = 0, b = 0;
  return selRun(CS, CrSide, a, b);
}

bool TScTURNEL::EditEQDistCan(const TCS& CS) const { return EditEQLineCan(CS); }

bool TScTURNEL::EditEQLine(TCS& CS) {
  const int J = CS.CPMaxJ, c = CrSide;
  auto& cp = CS.CP[c];
  const auto& sp = CS.SP[c];
  const auto& rp = CS.RP[c];
  const auto& dp = CS.DP[c];
  const int n = EditCount(CS);
  if (CS.ScType != SCTYPE_TORUS) {
    if (n >= 3) {
      int f = -1, l = -1;
      for (int j = 0; j < J; ++j)
        if (sp[j]) {
          if (f < 0) f = j;
          l = j;
        }
      const TDbl2D A = Project(cp[f]), B = Project(cp[l]);
      int k = 0;
      for (int j = 0; j < J; ++j) {
        if (!sp[j]) continue;
        if (!rp[j] && j != f && j != l) {
          const TDbl2D q{((n - k - 1) * A[0] + k * B[0]) / (n - 1),
                         ((n - k - 1) * A[1] + k * B[1]) / (n - 1)};
          cp[j] = Unproject(q, dp[j]);
        }
        ++k;
      }
    }
  } else if (n == J) {
    const int m = J - 1;
    TDbl2D p[kGridMax], out[kGridMax];
    for (int j = 0; j < m; ++j) p[j] = Project(cp[j]);
    circleFit(p, m, out);
    for (int j = 0; j < m; ++j)
      if (!rp[j]) cp[j] = Unproject(out[j], dp[j]);
    cp[J - 1] = cp[0];
  } else {
    int a = 0, b = 0;
    if (n >= 3 && selRun(CS, c, a, b)) {
      const int m = J - 1;
      const int q = ((b - a) % m + m) % m;
      if (q > 0) {
        const TDbl2D A = Project(cp[a]), B = Project(cp[b]);
        for (int k = 0; k < q; ++k) {
          const int j = (a + k) % m;
          if (rp[j]) continue;
          const TDbl2D p{((q - k) * A[0] + k * B[0]) / q, ((q - k) * A[1] + k * B[1]) / q};
          cp[j] = Unproject(p, dp[j]);
        }
      }
      cp[J - 1] = cp[0];
    }
  }
  CSEditAfter(CS, true);
  return true;
}

bool TScTURNEL::EditEQDist(TCS& CS) {
  const int J = CS.CPMaxJ, c = CrSide;
  auto& cp = CS.CP[c];
  const auto& sp = CS.SP[c];
  const auto& rp = CS.RP[c];
  const auto& dp = CS.DP[c];
  const int n = EditCount(CS);
  TDbl2D p[kGridMax + 1], out[kGridMax + 1];
  int lv[kGridMax + 1];
  int m = 0;
  bool inner = false;  // torus: rewrite only the levels strictly inside the polyline
  if (CS.ScType != SCTYPE_TORUS) {
    for (int j = 0; j < J; ++j)
      if (sp[j]) lv[m++] = j;
  } else if (n == J) {
    for (int j = 0; j < J; ++j) lv[m++] = j;
    inner = true;
  } else {
    int a = 0, b = 0;
    if (n >= 3 && selRun(CS, c, a, b)) {
      const int per = J - 1;
      const int q = ((b - a) % per + per) % per;
      for (int k = 0; k <= q; ++k) lv[m++] = (a + k) % per;
      inner = true;
    }
  }
  if (m >= 3) {
    for (int k = 0; k < m; ++k) p[k] = Project(cp[lv[k]]);
    arcEqualize(p, m, out);
    const int k0 = inner ? 1 : 0, k1 = inner ? m - 2 : m - 1;
    for (int k = k0; k <= k1; ++k) {
      const int j = lv[k];
      if (rp[j]) continue;
      cp[j] = Unproject(out[k], dp[j]);
    }
  }
  if (CS.ScType == SCTYPE_TORUS) cp[J - 1] = cp[0];
  CSEditAfter(CS, true);
  return true;
}

}  // namespace turnel
