// The lathe page's Shape tools: the profile presets (Ball, Cap, Cone, Pillar, ...). Each
// writes the current column's profile in the edit plane and ends with the after-edit
// step, which carries the profile over.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/sc_turnel.h"
#include "model/transforms.h"

namespace turnel {

namespace {

constexpr double kPi = std::numbers::pi;

double radiusOf(const TDbl3D& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1]); }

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
