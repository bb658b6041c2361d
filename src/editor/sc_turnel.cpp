/*
 * Implements the turned-shape page of the sculpt editor. Each grid point appears in the edit plane
 * as its distance from the axis against its negated height, and picking, snapping and frame
 * transforms act on one column (CrSide) only. After an edit, Rearrange fills that column's
 * in-between levels and carries each moved level to every other column, scaling radii about the
 * axis. It may then smooth the grid by a curve rule that reads a copy in the scratch buffer and
 * writes refined blocks back, wrapping across seams. Setup must run before Project and Unproject,
 * because it sets the angle and scale they use.
 */
#include "editor/sc_turnel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/marks.h"
#include "model/object_size.h"
#include "model/selection.h"

namespace turnel {

namespace {

constexpr double kPi = std::numbers::pi;

double radiusOf(const TDbl3D& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1]); }

// Index along a direction of the grid: wrapped modulo `period` where the type closes the
// grid, else clamped into 0..count-1 (gather) or reported as outside (write).
struct Axis {
  int count;
  bool wrap;
  // The last index repeats the first across the seam, so wrapping is modulo count - 1: with 33
  // columns, k = -2 gathers 30 and k = 33 gathers 1.
  int period;  // count - 1
  int gather(int k) const {
    if (wrap) return ((k % period) + period) % period;
    return std::clamp(k, 0, count - 1);
  }
  // On a wrapping axis this always succeeds; on a closed axis it rejects an outside index, so
  // writes never land on a clamped edge point.
  bool place(int k, int& out) const {
    if (wrap) {
      out = ((k % period) + period) % period;
      return true;
    }
    if (k < 0 || k >= count) return false;
    out = k;
    return true;
  }
};

Axis columnAxis(const TCS& CS) {
  // Columns wrap for every type but the plane, and only with more than one column, which keeps
  // period above zero.
  return Axis{CS.CPMaxI, CS.ScType != SCTYPE_PLANE && CS.CPMaxI > 1, CS.CPMaxI - 1};
}

Axis levelAxis(const TCS& CS) {
  return Axis{CS.CPMaxJ, CS.ScType == SCTYPE_TORUS && CS.CPMaxJ > 1, CS.CPMaxJ - 1};
}

// N[1][1] is (a, b) itself, with neighbours L apart; on a closed axis the edge point stands in for
// one past the edge.
void gatherBlock(const TACP256& B, const Axis& ca, const Axis& la, int a, int b, int L,
                 TDbl3D N[3][3]) {
  for (int s = -1; s <= 1; ++s) {
    const int i = ca.gather(a + s * L);
    for (int t = -1; t <= 1; ++t) N[s + 1][t + 1] = B[i][la.gather(b + t * L)];
  }
}

// Refinement reads this copy while CS.CP is rewritten, so points written by one block never feed
// the next.
void copyToBuffer(const TCS& CS, TACP256& B) {
  for (int i = 0; i < CS.CPMaxI; ++i) std::copy_n(CS.CP[i].begin(), CS.CPMaxJ, B[i].begin());
}

// Refines the block around a key point; out[s + L - 1][t + L - 1] for s, t in 1-L..L-1.
// Only L = 2 and L = 4 have a rule; false otherwise.
bool refine(const TDbl3D N[3][3], int L, TDbl3D out[7][7]) {
  if (L == 2) {
    TDbl3D o[3][3];
    CCKernel(N, o);
    for (int s = 0; s < 3; ++s)
      for (int t = 0; t < 3; ++t) out[s][t] = o[s][t];
    return true;
  }
  if (L == 4) {
    CCKernel2(N, out);
    return true;
  }
  return false;
}

TDbl3D avg4(const TDbl3D& a, const TDbl3D& b, const TDbl3D& c, const TDbl3D& d) {
  return {(a[0] + b[0] + c[0] + d[0]) / 4, (a[1] + b[1] + c[1] + d[1]) / 4,
          (a[2] + b[2] + c[2] + d[2]) / 4};
}

TDbl3D mid3(const TDbl3D& a, const TDbl3D& b) {
  return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

}  // namespace

// When x is 0, the sign of y picks a fixed angle; the origin has no angle and returns the fallback
// d.
double AngleOf(double y, double x, double d) {
  if (x != 0) return std::atan2(y, x);
  if (y > 0) return kPi / 2;
  if (y < 0) return 4.71238898038469;
  return d;
}

// One refinement step: out[1][1] is the new C, out[1][0] and its like lie on the edges to C's edge
// neighbours, and the corners are centres of the four cells around C.
void CCKernel(const TDbl3D N[3][3], TDbl3D out[3][3]) {
  auto n = [&](int s, int t) -> const TDbl3D& { return N[s + 1][t + 1]; };
  const TDbl3D& C = n(0, 0);
  // Face points of the four cells around C.
  const TDbl3D Fmm = avg4(n(-1, -1), n(-1, 0), n(0, -1), C);
  const TDbl3D Fmp = avg4(n(-1, 1), n(-1, 0), n(0, 1), C);
  const TDbl3D Fpm = avg4(n(1, -1), n(1, 0), n(0, -1), C);
  const TDbl3D Fpp = avg4(n(1, 1), n(1, 0), n(0, 1), C);
  out[0][0] = Fmm;
  out[0][2] = Fmp;
  out[2][0] = Fpm;
  out[2][2] = Fpp;
  out[1][0] = avg4(n(0, -1), C, Fmm, Fpm);
  out[0][1] = avg4(n(-1, 0), C, Fmm, Fmp);
  out[2][1] = avg4(n(1, 0), C, Fpm, Fpp);
  out[1][2] = avg4(n(0, 1), C, Fmp, Fpp);
  // Weights: C 1/2, each edge neighbour 1/16, each cell centre 1/16, summing to 1.
  for (int k = 0; k < 3; ++k) {
    out[1][1][k] = (Fmm[k] + Fmp[k] + Fpm[k] + Fpp[k]) / 16 +
                   (n(0, -1)[k] + n(-1, 0)[k] + n(1, 0)[k] + n(0, 1)[k] + 4 * C[k]) / 16 + C[k] / 4;
  }
}

// Two steps for L = 4: the 3 x 3 block is filled in to 5 x 5 at half spacing, then each of its
// nine middle points is refined by CCKernel.
void CCKernel2(const TDbl3D N[3][3], TDbl3D out[7][7]) {
  // The 3 x 3 block spread onto a 5 x 5 block G[p + 2][q + 2].
  TDbl3D G[5][5];
  for (int s = 0; s < 3; ++s)
    for (int t = 0; t < 3; ++t) G[2 * s][2 * t] = N[s][t];
  for (int p = 0; p < 5; ++p)
    for (int q = 0; q < 5; ++q) {
      const bool po = p % 2 == 1, qo = q % 2 == 1;
      if (po && !qo) G[p][q] = mid3(G[p - 1][q], G[p + 1][q]);
      if (!po && qo) G[p][q] = mid3(G[p][q - 1], G[p][q + 1]);
    }
  // Diagonal odd positions: midpoint of the centre and the nearest corner.
  for (int p : {1, 3})
    for (int q : {1, 3}) G[p][q] = mid3(G[2][2], G[p < 2 ? 0 : 4][q < 2 ? 0 : 4]);
  // Block (p, q) writes rows 2p + 2 .. 2p + 4, so neighbouring blocks share a row or column and
  // the later block's value stands.
  for (int p = -1; p <= 1; ++p)
    for (int q = -1; q <= 1; ++q) {
      TDbl3D sub[3][3], o[3][3];
      for (int s = -1; s <= 1; ++s)
        for (int t = -1; t <= 1; ++t) sub[s + 1][t + 1] = G[p + 2 + s][q + 2 + t];
      CCKernel(sub, o);
      for (int s = -1; s <= 1; ++s)
        for (int t = -1; t <= 1; ++t) out[2 * p + s + 3][2 * q + t + 3] = o[s + 1][t + 1];
    }
}

TScTURNEL::TScTURNEL(const TObjectSize& size, TLatheMarks& marks) : TScBase(size, marks) {}
TScTURNEL::~TScTURNEL() = default;

// Allocated on first use and then reused by every curve pass.
TACP256& TScTURNEL::Scratch() {
  if (!scratch_) scratch_ = std::make_unique<TACP256>();
  return *scratch_;
}

// ---------------------------------------------------------------- projection

TDbl2D TScTURNEL::Project(const TDbl3D& P) const {
  // The angle is dropped, so every point of the column maps onto one half-plane.
  return {std::sqrt(P[0] * P[0] + P[1] * P[1]) / TurnelM, -P[2]};
}

TDbl3D TScTURNEL::Unproject(const TDbl2D& Q, const TDbl3D& Ref) const {
  // The sign of Q[0] is dropped: a point dragged past the axis to -0.5 gets the radius of +0.5.
  const double g = std::fabs(Q[0]);
  const double f = std::sqrt(Ref[0] * Ref[0] + Ref[1] * Ref[1]);
  // The point keeps its reference's direction; a reference on the axis has none, so TurnelRD is
  // used.
  if (f > 0) return {Ref[0] / f * g * TurnelM, Ref[1] / f * g * TurnelM, -Q[1]};
  return {g * std::cos(TurnelRD) * TurnelM, g * std::sin(TurnelRD) * TurnelM, -Q[1]};
}

// ---------------------------------------------------------------- set-up

void TScTURNEL::Init(const TCS& CS) {
  TScBase::Init(CS);
  // Starts a quarter of the way round: 33 columns give (33 - 1) / 4 = 8.
  CrSide = (CS.CPMaxI - 1) / 4;
}

void TScTURNEL::Setup(const TCS& CS) {
  TScBase::Setup(CS);
  // A shape of another size may come back (undo) without an Init: keep the column inside.
  if (CrSide < 0 || CrSide >= CS.CPMaxI) CrSide = (CS.CPMaxI - 1) / 4;
  // The level farthest from the axis wins, the first on ties; level 0 stays when every point is on
  // the axis.
  int a = 0;
  double best = 0;
  for (int j = 0; j < CS.CPMaxJ; ++j) {
    const double r = radiusOf(CS.CP[CrSide][j]);
    if (r > best) {
      best = r;
      a = j;
    }
  }
  const TDbl3D& p = CS.CP[CrSide][a];
  // A column lying on the axis falls back to its nominal angle: column 8 of 33 gives 8 * 2pi / 32
  // = pi/2.
  TurnelRD = AngleOf(p[1], p[0], CrSide * 2 * kPi / (CS.CPMaxI - 1));
  const double c = std::fabs(std::cos(TurnelRD)), s = std::fabs(std::sin(TurnelRD));
  // TurnelM is 1 over the larger of |cos| and |sin|, about 1.414 at pi/4, and bx uses the size
  // along the axis the direction leans to.
  if (c > s) {
    TurnelM = 1 / c;
    bx = TurnelM * Size().SizeToMin[0];
  } else {
    TurnelM = 1 / s;
    bx = TurnelM * Size().SizeToMin[1];
  }
  by = Size().SizeToMin[2];
}

void TScTURNEL::CrIJSet(int MaxI, int MaxJ) {
  TCrIs& columns = Marks().ColumnMarks;
  Marks().RowMarks.fill(crSelected);
  columns.fill(crSelected);
  // Column 0 also marks the last column, which the wrapping treats as the same column.
  if (CrSide >= 0 && CrSide < int(columns.size())) columns[CrSide] = crCurrent;
  if (CrSide == 0 && MaxI >= 1 && MaxI <= int(columns.size())) columns[MaxI - 1] = crCurrent;
}

int TScTURNEL::EditCount(const TCS& CS) const {
  int n = 0;
  for (int j = 0; j < CS.CPMaxJ; ++j) n += CS.SP[CrSide][j] ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------- hit tests

bool TScTURNEL::HitAny(const TCS& CS, float X, float Y) const {
  // A hit is a square of half-width PointerSize around the rounded pixel, tested from level 0 up.
  const float s = float(Options.PointerSize);
  for (int j = 0; j < CS.CPMaxJ; ++j) {
    const auto px = ToScreenRound(Project(CS.CP[CrSide][j]));
    if (std::fabs(X - px[0]) <= s && std::fabs(Y - px[1]) <= s) return true;
  }
  return false;
}

bool TScTURNEL::PickOne(TCS& CS, float X, float Y, bool ss, bool& v) {
  const float s = float(Options.PointerSize);
  for (int j = 0; j < CS.CPMaxJ; ++j) {
    const auto px = ToScreenRound(Project(CS.CP[CrSide][j]));
    // The lowest hit level wins; with ss its selection toggles and v reports the new state,
    // otherwise the selection layer is cleared first.
    if (std::fabs(X - px[0]) <= s && std::fabs(Y - px[1]) <= s) {
      if (ss) {
        v = !CS.SP[CrSide][j];
      } else {
        CSLayerFill(CS, CS.SP, false);
        v = true;
      }
      CS.SP[CrSide][j] = v;
      return true;
    }
  }
  return false;
}

bool TScTURNEL::BoxAnyUnselected(const TCS& CS, float X0, float Y0, float X1, float Y1) const {
  for (int j = 0; j < CS.CPMaxJ; ++j) {
    const auto px = ToScreenRound(Project(CS.CP[CrSide][j]));
    // Bounds are compared as given, so a box with swapped corners matches no point.
    if (px[0] >= X0 && px[0] <= X1 && px[1] >= Y0 && px[1] <= Y1 && !CS.SP[CrSide][j]) return true;
  }
  return false;
}

void TScTURNEL::BoxSelect(TCS& CS, float X0, float Y0, float X1, float Y1, bool v) {
  for (int j = 0; j < CS.CPMaxJ; ++j) {
    const auto px = ToScreenRound(Project(CS.CP[CrSide][j]));
    if (px[0] >= X0 && px[0] <= X1 && px[1] >= Y0 && px[1] <= Y1) CS.SP[CrSide][j] = v;
  }
}

// ---------------------------------------------------------------- after-edit steps

void TScTURNEL::GridSnap(TCS& CS) {
  if (_Grid <= 0) return;
  // _Grid = 16 gives a step of 0.125; only selected, unlocked points of the current column snap.
  const double step = _Grid / 128.0;
  for (int j = 0; j < CS.CPMaxJ; ++j) {
    if (!CS.SP[CrSide][j] || CS.RP[CrSide][j]) continue;
    for (double& c : CS.CP[CrSide][j]) c = std::nearbyint(c / step) * step;
  }
}

void TScTURNEL::SeamSync(TCS& CS) {
  // Column 0's poles take the current column's selection and lock; with FixedToAxis, selected
  // unlocked poles move onto the axis at its height.
  if (CS.ScType != SCTYPE_SPHERE) return;
  const int top = CS.CPMaxJ - 1;
  CS.SP[0][0] = CS.SP[CrSide][0];
  CS.SP[0][top] = CS.SP[CrSide][top];
  CS.RP[0][0] = CS.RP[CrSide][0];
  CS.RP[0][top] = CS.RP[CrSide][top];
  if (Options.FixedToAxis) {
    if (CS.SP[0][0] && !CS.RP[0][0]) CS.CP[0][0] = {0, 0, CS.CP[CrSide][0][2]};
    if (CS.SP[0][top] && !CS.RP[0][top]) CS.CP[0][top] = {0, 0, CS.CP[CrSide][top][2]};
  }
}

void TScTURNEL::Rearrange(TCS& CS) {
  // Values below 1 count as 1, which skips steps 1 and 3.
  const int L = std::max(1, Options.EditLevel);
  const int type = Options.RearrangeType;
  const int I = CS.CPMaxI, J = CS.CPMaxJ, c = CrSide;
  auto& cp = CS.CP[c];
  const auto& sp = CS.SP[c];
  const auto& rp = CS.RP[c];

  // Step 1: the in-between levels of the current column.
  if (L >= 2) {
    if (type == 1 || type == 2) {
      // Only whole intervals are filled: with J = 11 and L = 4, n = 2 and levels 9 and 10 stay.
      const int n = (J - 1) / L;
      for (int k = 0; k < n; ++k) {
        const int lo = k * L, hi = (k + 1) * L;
        // Refilled only when a key end is selected; locked levels inside are kept.
        if (!sp[lo] && !sp[hi]) continue;
        const TDbl3D P0 = cp[lo], P1 = cp[hi];
        for (int e = 1; e < L; ++e) {
          const int j = lo + e;
          if (rp[j]) continue;
          if (type == 1) {
            // Linear blend by position: L = 4, e = 1 gives (3 * P0 + P1) / 4.
            for (int d = 0; d < 3; ++d) cp[j][d] = ((L - e) * P0[d] + e * P1[d]) / L;
          } else {
            cp[j] = P0;
          }
        }
      }
    } else if (type == 3) {
      CurveColumn(CS, L);
    }
  }

  // Step 2: carry the profile over to the other columns, level by level.
  // Per level: 0 untouched, 1 scale by ratio, 2 place on the column's nominal angle,
  // 3 back to DP (a drag carried this level over earlier and its profile point is back).
  // A mouse move writes every selected point from DP itself; those stay as it put them.
  unsigned char mode[kGridMax];
  double ratio[kGridMax], radius[kGridMax], height[kGridMax];
  bool any = false;
  const bool dragging = isDrag;
  const bool othersMoved = RangeMode == 0;
  // carried_ remembers across drag steps which levels were carried over, so a level moved back can
  // be undone in the other columns.
  for (int j = 0; j < J; ++j) {
    mode[j] = 0;
    if (rp[j]) continue;
    if (!CSPointMoved(CS, c, j)) {
      if (dragging && carried_[j]) {
        mode[j] = 3;
        carried_[j] = false;
        any = true;
      }
      continue;
    }
    const double b = radiusOf(CS.DP[c][j]);
    const double e = radiusOf(cp[j]);
    // A snapshot on the axis has no direction to scale, so mode 2 places it instead.
    mode[j] = b > 0 ? 1 : 2;
    ratio[j] = b;
    radius[j] = e;
    height[j] = cp[j][2];
    if (dragging) carried_[j] = true;
    any = true;
  }
  if (any) {
    for (int col = 0; col < I; ++col) {
      if (col == c) continue;
      auto& tp = CS.CP[col];
      const auto& dp = CS.DP[col];
      const auto& lock = CS.RP[col];
      const auto& sel = CS.SP[col];
      const double ang = 2 * kPi * col / (I - 1);
      const double ca = std::cos(ang), sa = std::sin(ang);
      for (int j = 0; j < J; ++j) {
        if (mode[j] == 0 || lock[j]) continue;
        if (mode[j] == 3) {
          // With RangeMode 0 a selected point keeps its place; otherwise it returns to its
          // snapshot.
          if (!(othersMoved && sel[j])) tp[j] = dp[j];
          continue;
        }
        if (mode[j] == 1) {
          // Snapshot radius 2, new radius 3 turn (1, 1.732) into (1.5, 2.598).
          tp[j][0] = dp[j][0] / ratio[j] * radius[j];
          tp[j][1] = dp[j][1] / ratio[j] * radius[j];
        } else {
          tp[j][0] = radius[j] * ca;
          tp[j][1] = radius[j] * sa;
        }
        tp[j][2] = height[j];
      }
    }
  }

  // Step 3: the curve rule over the whole grid.
  if (L >= 2 && type == 3) CurveAll(CS, L);
}

// Blocks centre on the key column at or below CrSide; each selected key level writes its middle
// row into CrSide's levels within L - 1 of it, skipping locked levels.
void TScTURNEL::CurveColumn(TCS& CS, int L) {
  if (L != 2 && L != 4) return;
  TACP256& B = Scratch();
  copyToBuffer(CS, B);
  const Axis ca = columnAxis(CS), la = levelAxis(CS);
  const int a = (CrSide / L) * L;
  TDbl3D N[3][3], out[7][7];
  for (int k = 0; k <= (CS.CPMaxJ - 1) / L; ++k) {
    const int b = k * L;
    if (!CS.SP[CrSide][b]) continue;
    gatherBlock(B, ca, la, a, b, L, N);
    if (!refine(N, L, out)) return;
    for (int t = 1 - L; t <= L - 1; ++t) {
      int j;
      if (!la.place(b + t, j) || CS.RP[CrSide][j]) continue;
      CS.CP[CrSide][j] = out[L - 1][t + L - 1];
    }
  }
}

void TScTURNEL::CurveAll(TCS& CS, int L) {
  if (L != 2 && L != 4) return;
  TACP256& B = Scratch();
  copyToBuffer(CS, B);
  const Axis ca = columnAxis(CS), la = levelAxis(CS);
  TDbl3D N[3][3], out[7][7];
  // Each selected key point rewrites its whole (2L - 1) x (2L - 1) block, wrapping on closed axes
  // and skipping outside points elsewhere.
  for (int m = 0; m <= (CS.CPMaxI - 1) / L; ++m) {
    const int a = m * L;
    for (int k = 0; k <= (CS.CPMaxJ - 1) / L; ++k) {
      const int b = k * L;
      if (!CS.SP[a][b]) continue;
      gatherBlock(B, ca, la, a, b, L, N);
      refine(N, L, out);
      for (int s = 1 - L; s <= L - 1; ++s) {
        int i;
        if (!ca.place(a + s, i)) continue;
        for (int t = 1 - L; t <= L - 1; ++t) {
          int j;
          if (!la.place(b + t, j) || CS.RP[i][j]) continue;
          CS.CP[i][j] = out[s + L - 1][t + L - 1];
        }
      }
    }
  }
}

// ---------------------------------------------------------------- frame transforms

TATrans TScTURNEL::RgTrans0(TCS& CS, const TDbl2D& d0, const TDbl2D& d1, TFTrans FTrans,
                            TRTrans RTrans, bool isGrid) {
  // Snapping (Shift held) turns in steps of GridRad per turn.
  const TATrans T = FTrans(CS.R0, CS.R1, d0, d1, isGrid ? Options.GridRad : 0);
  // Each point is recomputed from its snapshot and unprojected with it as reference, keeping its
  // angle, so every step applies the whole transform since the press.
  for (int j = 0; j < CS.CPMaxJ; ++j) {
    if (!CS.SP[CrSide][j] || CS.RP[CrSide][j]) continue;
    const TDbl3D& ref = CS.DP[CrSide][j];
    CS.CP[CrSide][j] = Unproject(RTrans(T, Project(ref)), ref);
  }
  return T;
}

void TScTURNEL::RgTrans1(TCS& CS, TBTrans BTrans) {
  // Same path as RgTrans0, with the bend mapping each projected snapshot from frame R0 to R1.
  for (int j = 0; j < CS.CPMaxJ; ++j) {
    if (!CS.SP[CrSide][j] || CS.RP[CrSide][j]) continue;
    const TDbl3D& ref = CS.DP[CrSide][j];
    CS.CP[CrSide][j] = Unproject(BTrans(CS.R0, CS.R1, Project(ref)), ref);
  }
}

}  // namespace turnel
