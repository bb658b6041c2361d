// The lathe page's Edit and Shape tools: twist, smoothing, magnet, equal spacing and the
// profile presets. Each works on the current column in the edit plane (except where it
// says otherwise) and ends with the after-edit step, which carries the profile over.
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

void parabolaFit(double x1, double z1, double x2, double z2, double& k, double& z0) {
  const double den = x2 * x2 - x1 * x1;
  if (std::fabs(den) <= 1e-12) {
    k = 0;
    z0 = z1;
    return;
  }
  k = (z2 - z1) / den;
  z0 = (x2 * x2 * z1 - x1 * x1 * z2) / den;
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

// ---------------------------------------------------------------- presets

bool TScTURNEL::ShapeJCan(TScType ScType, int SType) {
  switch (SType) {
    case 3:
      return ScType == SCTYPE_SPHERE || ScType == SCTYPE_CYLINDER;
    case 4:
      return ScType != SCTYPE_TORUS;
    case 5:
      return ScType == SCTYPE_SPHERE;
    default:
      return SType >= 0 && SType <= 5;
  }
}

namespace {

// The profile presets. Each writes edit-plane points through put (which skips a level
// locked in its own column or in the current one) or, for the pillar, whole positions;
// the caller runs the after-edit step that carries the profile over.
struct PresetPen {
  const TScTURNEL& page;
  TCS& CS;
  int c;             // the current column
  TACP256& scratch;  // for the Cushion's turn of the grid

  bool writable(int p, int j) const { return !CS.RP[c][j] && !CS.RP[p][j]; }
  void put(int p, int j, const TDbl2D& Q) const {
    if (writable(p, j)) CS.CP[p][j] = page.Unproject(Q, CS.DP[p][j]);
  }
};

// Ball, Cap and Cone of the bodies around the axis: level j of every column p goes to
// profile(w, j, N, P), where w is the radius of the column's first level above the
// bottom pole rows, N the top level and P the number of pole rows. They need at least
// one level on each side of that level.
template <typename Profile>
void axisPreset(const PresetPen& pen, Profile profile) {
  TCS& CS = pen.CS;
  const int N = CS.CPMaxJ - 1, P = CS.PoleRows;
  if (N < 1 || P < 1 || N - P < 1) return;
  for (int p = 0; p < CS.CPMaxI; ++p) {
    const double w = pen.page.Project(CS.CP[p][P])[0];
    for (int j = 0; j <= N; ++j) pen.put(p, j, profile(w, j, N, P));
  }
}

// "Ball": a half circle from the bottom pole to the top pole.
void presetBall(const PresetPen& pen) {
  axisPreset(pen, [](double w, int j, int N, int) {
    const double b = j * kPi / N;
    return TDbl2D{w * std::sin(b), w * std::cos(b)};
  });
}

// "Cap": a flat disc over the pole rows, a quarter circle above it.
void presetCap(const PresetPen& pen) {
  axisPreset(pen, [](double w, int j, int N, int P) {
    if (j <= P) return TDbl2D{w * j / P, 0};
    const double m = (double(j - P) / (N - P) + 1) * kPi / 2;
    return TDbl2D{w * std::sin(m), w * std::cos(m)};
  });
}

// "Cone": a flat disc at the top of the edit plane, a straight side down to the apex.
void presetCone(const PresetPen& pen) {
  axisPreset(pen, [](double w, int j, int N, int P) {
    if (j <= P) return TDbl2D{w * j / P, 1};
    const double h = double(N - j) / (N - P);
    return TDbl2D{w * h, 2 * h - 1};
  });
}

// "Bevel": the top cap row and the first row above the bottom pole rows move in towards
// the chord of their neighbours, cutting the corners.
void presetBevel(const PresetPen& pen) {
  TCS& CS = pen.CS;
  const int N = CS.CPMaxJ - 1, P = CS.PoleRows, T = CS.TopCapRow;
  if (T < 1 || T + 1 > N || P < 1 || P + 1 > N) return;
  const double r = std::sqrt(2.0);
  for (int p = 0; p < CS.CPMaxI; ++p) {
    {
      const TDbl2D X = pen.page.Project(CS.CP[p][T - 1]), Y = pen.page.Project(CS.CP[p][T + 1]);
      pen.put(p, T, {(X[0] + (r - 1) * Y[0]) / r, ((r - 1) * X[1] + Y[1]) / r});
    }
    {
      const TDbl2D X = pen.page.Project(CS.CP[p][P - 1]), Y = pen.page.Project(CS.CP[p][P + 1]);
      pen.put(p, P, {((r - 1) * X[0] + Y[0]) / r, (X[1] + (r - 1) * Y[1]) / r});
    }
  }
}

// "Fill Pillar": a square pillar filling the cube, the poles in the centres of its faces.
// Works on whole positions of every column, not on the edit plane.
void presetPillar(const PresetPen& pen) {
  TCS& CS = pen.CS;
  const int I = CS.CPMaxI, N = CS.CPMaxJ - 1, P = CS.PoleRows, T = CS.TopCapRow;
  const int a = (I - 1) / 4;
  const double e = -0.9921875;
  auto& cp = CS.CP;
  for (int i = 0; i < I; ++i) {
    if (!CS.RP[i][0]) cp[i][0] = {0, 0, e};
    if (!CS.RP[i][N]) cp[i][N] = {0, 0, 1};
  }
  const double zt = cp[0][N][2], zb = cp[0][0][2];
  const TDbl3D top[5] = {{1, 1, zt}, {e, 1, zt}, {e, e, zt}, {1, e, zt}, {1, 1, zt}};
  for (int k = 0; k < 4; ++k) cp[k * a][T] = top[k];
  cp[4 * a][T] = cp[0][T];
  for (int k = 0; k < 4; ++k) cp[k * a][P] = {top[k][0], top[k][1], zb};
  cp[4 * a][P] = cp[0][P];
  for (int k = 0; k < 4; ++k)
    for (int j = 1; j <= a - 1; ++j) {
      const int i = k * a + j;
      for (int lv : {T, P}) {
        if (CS.RP[i][lv]) continue;
        const TDbl3D& c0 = cp[k * a][lv];
        const TDbl3D& c1 = cp[(k + 1) * a][lv];
        for (int d = 0; d < 3; ++d) cp[i][lv][d] = ((a - j) * c0[d] + j * c1[d]) / a;
      }
    }
  for (int i = 0; i < I; ++i) {
    for (int k = 1; k <= P - 1; ++k) {
      if (!CS.RP[i][k])
        for (int d = 0; d < 3; ++d) cp[i][k][d] = ((P - k) * cp[i][0][d] + k * cp[i][P][d]) / P;
      if (!CS.RP[i][N - k])
        for (int d = 0; d < 3; ++d) cp[i][N - k][d] = ((P - k) * cp[i][N][d] + k * cp[i][T][d]) / P;
    }
    for (int l = P + 1; l <= T - 1; ++l)
      for (int d = 0; d < 3; ++d)
        cp[i][l][d] = ((T - l) * cp[i][P][d] + (l - P) * cp[i][T][d]) / (T - P);
  }
}

// "Cushion": parabolic caps over the poles and sides that swell between the corners;
// then the grid is turned so that the current column becomes column 0. Needs 9 levels.
void presetCushion(const PresetPen& pen) {
  TCS& CS = pen.CS;
  const int I = CS.CPMaxI, N = CS.CPMaxJ - 1, C = CS.CenterJ, c = pen.c;
  if (N < 8) return;
  const int H = C / 2;
  const int q = C / 4;
  auto& cp = CS.CP;
  auto side = [&](int lv, double z0, double t) {
    const double m = radiusOf(cp[c][lv]), o = cp[c][lv][2];
    const double zm = (o + z0 * std::cos(t)) / 2;
    if (CS.RP[c][lv]) return;
    for (int j = 0; j < I; ++j) {
      if (CS.RP[j][lv]) continue;
      const double u = 2 * kPi * j / (I - 1);
      cp[j][lv] = {m * std::cos(u), std::sin(t) * std::sin(u), zm + (o - zm) * std::cos(2 * u)};
    }
  };
  auto cap = [&](int pole, int dir, double k, double z0, double f) {
    for (int i = 0; i < I; ++i)
      if (pen.writable(i, pole)) cp[i][pole] = {0, 0, z0};
    for (int i = 1; i <= H; ++i) {
      const int lv = pole + dir * i;
      for (int j = 0; j <= I - 2; ++j) {
        if (!pen.writable(j, lv)) continue;
        const double g = i * f / H * std::cos(2 * kPi * j / (I - 1));
        cp[j][lv] = {g, 0, k * g * g + z0};
      }
    }
  };
  double k, z0;
  // Bottom.
  parabolaFit(cp[c][H][0], cp[c][H][2], cp[c][q][0], cp[c][q][2], k, z0);
  cap(0, 1, k, z0, radiusOf(cp[c][H]));
  for (int i = H + 1; i <= C; ++i) side(i, z0, (i - H) * kPi / (2 * C - 2 * H));
  // Top.
  parabolaFit(cp[c][N - H][0], cp[c][N - H][2], cp[c][N - q][0], cp[c][N - q][2], k, z0);
  cap(N, -1, k, z0, radiusOf(cp[c][N - H]));
  for (int i = H + 1; i <= C - 1; ++i) side(N - i, z0, (i - H) * kPi / (2 * C - 2 * H));
  CSShiftIndices(CS, c, 0, pen.scratch);
}

// The tube of a torus column in the edit plane: centre m across, half-width h.
struct Tube {
  double m, h;
};

// The tube of column p, from its level 0 and its middle level C (a flat tube gets 0.15).
Tube tubeOf(const PresetPen& pen, int p, int C) {
  const TDbl2D A = pen.page.Project(pen.CS.CP[p][0]), B = pen.page.Project(pen.CS.CP[p][C]);
  const double m = (A[0] + B[0]) / 2;
  double h = std::fabs(B[0] - A[0]) / 2;
  if (h == 0) h = 0.15;
  return {m, h};
}

// Level j of N on the round tube.
TDbl2D tubeRound(const Tube& t, int j, int N) {
  const double s = 2 * kPi * j / N;
  return TDbl2D{t.m - t.h * std::cos(s), t.h * std::sin(s)};
}

// Level j of 0..C on the flat side at height v.
TDbl2D tubeFlat(const Tube& t, int j, int C, double v) {
  return TDbl2D{((C - j) * (t.m - t.h) + j * (t.m + t.h)) / C, v};
}

bool torusPresetFits(const TCS& CS) { return CS.CenterJ >= 1 && CS.CPMaxJ - 1 >= 1; }

// Torus "Ball": a round tube.
void torusBall(const PresetPen& pen) {
  if (!torusPresetFits(pen.CS)) return;
  const int N = pen.CS.CPMaxJ - 1, C = pen.CS.CenterJ;
  for (int p = 0; p < pen.CS.CPMaxI; ++p) {
    const Tube t = tubeOf(pen, p, C);
    for (int j = 0; j <= N; ++j) pen.put(p, j, tubeRound(t, j, N));
  }
}

// Torus "Cap": a flat ring below, the upper half of the round tube above.
void torusCap(const PresetPen& pen) {
  if (!torusPresetFits(pen.CS)) return;
  const int N = pen.CS.CPMaxJ - 1, C = pen.CS.CenterJ;
  for (int p = 0; p < pen.CS.CPMaxI; ++p) {
    const Tube t = tubeOf(pen, p, C);
    for (int j = 0; j <= N; ++j) pen.put(p, j, j <= C ? tubeFlat(t, j, C, 0) : tubeRound(t, j, N));
  }
}

// Torus "Cone": a triangle, its flat side at the top, its apex below.
void torusCone(const PresetPen& pen) {
  if (!torusPresetFits(pen.CS)) return;
  const int N = pen.CS.CPMaxJ - 1, C = pen.CS.CenterJ;
  const int E = C / 2;
  for (int p = 0; p < pen.CS.CPMaxI; ++p) {
    const Tube t = tubeOf(pen, p, C);
    const double m = t.m, h = t.h;
    for (int j = 0; j <= C; ++j) pen.put(p, j, tubeFlat(t, j, C, 1));
    if (E < 1) continue;
    for (int j = C + 1; j <= std::min(N, C + E); ++j) {
      const int d = j - C;
      pen.put(p, j, {((E - d) * (m + h) + d * m) / E, double(E - 2 * d) / E});
    }
    for (int j = C + E + 1; j <= N; ++j) {
      const int d = j - C - E;
      pen.put(p, j, {((E - d) * m + d * (m - h)) / E, double(2 * d - E) / E});
    }
  }
}

// The form of each preset for bodies around the axis (sphere, cylinder, plane) and for
// the torus; a torus has no Bevel, Fill Pillar nor Cushion.
using PresetForm = void (*)(const PresetPen&);
struct Preset {
  PresetForm axis;
  PresetForm torus;
};

constexpr Preset kPresets[6] = {
    {presetBall, torusBall}, {presetCap, torusCap},   {presetCone, torusCone},
    {presetBevel, nullptr},  {presetPillar, nullptr}, {presetCushion, nullptr},
};

}  // namespace

void TScTURNEL::ShapeJ(TCS& CS, int SType) {
  if (SType >= 0 && SType < int(std::size(kPresets))) {
    const Preset& preset = kPresets[SType];
    const PresetForm form = CS.ScType == SCTYPE_TORUS ? preset.torus : preset.axis;
    if (form) form(PresetPen{*this, CS, CrSide, Scratch()});
  }
  CSEditAfter(CS, false);
}

}  // namespace turnel
