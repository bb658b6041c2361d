// The lathe page's Edit and Shape tools: twist, smoothing, magnet, equal spacing and the
// profile presets. Each works on the current column in the edit plane (except where it
// says otherwise) and ends with the after-edit step, which carries the profile over.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/sc_turnel.h"
#include "model/point_buffer.h"
#include "model/transforms.h"
#include "settings/settings.h"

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
      const double D = degTag * gSettings.TwistDegreeF;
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

bool TScTURNEL::EditSmooth(TCS& CS, int FIRType) {
  const int I = CS.CPMaxI, J = CS.CPMaxJ;
  CSSnapshot(CS);
  if (CS.Count > 1) {
    double K[3][3];
    const double gr = gSettings.GaussRadius;
    for (int s = -1; s <= 1; ++s)
      for (int t = -1; t <= 1; ++t) {
        double k;
        switch (FIRType) {
          case 0: {
            const double g = std::max(gr, 1.0);
            k = std::exp(-(s * s + t * t) / (2 * g * g)) / (std::sqrt(2 * kPi) * g);
            break;
          }
          case 1:
            k = double((2 - std::abs(s)) * (2 - std::abs(t)));
            break;
          case 2:
            k = t == 0 ? 1 : 0;
            break;
          default:
            k = s == 0 ? 1 : 0;
            break;
        }
        K[s + 1][t + 1] = k;
      }
    const bool blend = FIRType == 0 && gr < 1;

    auto& B = PointBuffer();
    for (int i = 0; i < I; ++i) std::copy_n(CS.CP[i].begin(), J, B[i].begin());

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
            const double k = K[s + 1][t + 1];
            W += k;
            for (int d = 0; d < 3; ++d) S[d] += k * B[mi][mj][d];
          }
        if (W == 0) continue;
        for (int d = 0; d < 3; ++d) {
          if (blend)
            CS.CP[i][j][d] = gr * S[d] / W + (1 - gr) * B[i][j][d];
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

void TScTURNEL::ShapeJ(TCS& CS, int SType) {
  const int I = CS.CPMaxI, J = CS.CPMaxJ;
  const int N = J - 1, P = CS.PoleRows, T = CS.TopCapRow, C = CS.CenterJ;
  const int c = CrSide;
  auto writable = [&](int p, int j) { return !CS.RP[c][j] && !CS.RP[p][j]; };
  auto put = [&](int p, int j, const TDbl2D& Q) {
    if (writable(p, j)) CS.CP[p][j] = Unproject(Q, CS.DP[p][j]);
  };

  if (CS.ScType == SCTYPE_TORUS) {
    if (SType <= 2 && C >= 1 && N >= 1) {
      for (int p = 0; p < I; ++p) {
        const TDbl2D A = Project(CS.CP[p][0]), B = Project(CS.CP[p][C]);
        const double m = (A[0] + B[0]) / 2;
        double h = std::fabs(B[0] - A[0]) / 2;
        if (h == 0) h = 0.15;
        auto ball = [&](int j) {
          const double s = 2 * kPi * j / N;
          return TDbl2D{m - h * std::cos(s), h * std::sin(s)};
        };
        auto flat = [&](int j, double v) {
          return TDbl2D{((C - j) * (m - h) + j * (m + h)) / C, v};
        };
        switch (SType) {
          case 0:
            for (int j = 0; j <= N; ++j) put(p, j, ball(j));
            break;
          case 1:
            for (int j = 0; j <= N; ++j) put(p, j, j <= C ? flat(j, 0) : ball(j));
            break;
          case 2: {
            const int E = C / 2;
            for (int j = 0; j <= C; ++j) put(p, j, flat(j, 1));
            if (E >= 1) {
              for (int j = C + 1; j <= std::min(N, C + E); ++j) {
                const int d = j - C;
                put(p, j, {((E - d) * (m + h) + d * m) / E, double(E - 2 * d) / E});
              }
              for (int j = C + E + 1; j <= N; ++j) {
                const int d = j - C - E;
                put(p, j, {((E - d) * m + d * (m - h)) / E, double(2 * d - E) / E});
              }
            }
            break;
          }
        }
      }
    }
    CSEditAfter(CS, false);
    return;
  }

  switch (SType) {
    case 0:
    case 1:
    case 2: {
      if (N < 1 || P < 1 || N - P < 1) break;
      for (int p = 0; p < I; ++p) {
        const double w = Project(CS.CP[p][P])[0];
        for (int j = 0; j <= N; ++j) {
          TDbl2D Q;
          if (SType == 0) {
            const double b = j * kPi / N;
            Q = {w * std::sin(b), w * std::cos(b)};
          } else if (SType == 1) {
            if (j <= P) {
              Q = {w * j / P, 0};
            } else {
              const double m = (double(j - P) / (N - P) + 1) * kPi / 2;
              Q = {w * std::sin(m), w * std::cos(m)};
            }
          } else {
            if (j <= P) {
              Q = {w * j / P, 1};
            } else {
              const double h = double(N - j) / (N - P);
              Q = {w * h, 2 * h - 1};
            }
          }
          put(p, j, Q);
        }
      }
      break;
    }
    case 3: {
      if (T < 1 || T + 1 > N || P < 1 || P + 1 > N) break;
      const double r = std::sqrt(2.0);
      for (int p = 0; p < I; ++p) {
        {
          const TDbl2D X = Project(CS.CP[p][T - 1]), Y = Project(CS.CP[p][T + 1]);
          put(p, T, {(X[0] + (r - 1) * Y[0]) / r, ((r - 1) * X[1] + Y[1]) / r});
        }
        {
          const TDbl2D X = Project(CS.CP[p][P - 1]), Y = Project(CS.CP[p][P + 1]);
          put(p, P, {((r - 1) * X[0] + Y[0]) / r, (X[1] + (r - 1) * Y[1]) / r});
        }
      }
      break;
    }
    case 4: {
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
            for (int d = 0; d < 3; ++d)
              cp[i][N - k][d] = ((P - k) * cp[i][N][d] + k * cp[i][T][d]) / P;
        }
        for (int l = P + 1; l <= T - 1; ++l)
          for (int d = 0; d < 3; ++d)
            cp[i][l][d] = ((T - l) * cp[i][P][d] + (l - P) * cp[i][T][d]) / (T - P);
      }
      break;
    }
    case 5: {
      if (N < 8) break;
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
          if (writable(i, pole)) cp[i][pole] = {0, 0, z0};
        for (int i = 1; i <= H; ++i) {
          const int lv = pole + dir * i;
          for (int j = 0; j <= I - 2; ++j) {
            if (!writable(j, lv)) continue;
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
      CSShiftIndices(CS, c, 0);
      break;
    }
    default:
      break;
  }
  CSEditAfter(CS, false);
}

}  // namespace turnel
