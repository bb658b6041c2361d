/*
 * Computes the selection frame's geometry for TScBase: the per-code transforms of Normal mode and
 * the bicubic warp patch of Warp mode. The Normal-mode transforms are axis scales about an edge or
 * corner, centred scales, rotation about the pivot and corner pulls. The hit tests and drags that
 * pick and apply them are here too. A drag keeps two frames: R0, fixed at press, and R1, which
 * RgModify0 and RgModify1 recompute from R0 and the pointer on every move, so steps never
 * accumulate. FrameOpFor pairs each normal code with a builder and an applier. A warp code names
 * one handle through WarpHandle, and RgWarpDrag moves that handle from the press copy R2 before
 * RgModify1 reruns the patch.
 */
#include "editor/range_warp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/sc_base.h"

namespace turnel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kThinFrame = 0.0078125;  // 1/128: thinner axes keep the pivot on the edge

// A scale ratio; a frame without extent on that axis keeps the axis unscaled.
double ratio(double num, double den) { return den != 0 ? num / den : 1.0; }

// M is diag(sx, sy) and the centre is (cu, cv), so AffineApply keeps (cu, cv) fixed and scales
// distances from it.
TATrans scaleAbout(double sx, double sy, double cu, double cv) {
  return TATrans{sx, 0, 0, sy, cu, cv};
}

struct Bounds {
  double umin, vmin, umax, vmax, cu, cv;
};

// Reads the bounds from r00 and r11 alone, with (cu, cv) the centre; RgFrameBuild puts the minimum
// in r00 and the maximum in r11.
Bounds boundsOf(const TRengeD& R) {
  Bounds b{R.r00[0], R.r00[1], R.r11[0], R.r11[1], 0, 0};
  b.cu = (b.umin + b.umax) / 2;
  b.cv = (b.vmin + b.vmax) / 2;
  return b;
}

// The transform of one normal-mode drag code, from the start frame R0.
TATrans frameTransform(int code, const TRengeD& R0, const TRengeD& R1, const TDbl2D& d0,
                       const TDbl2D& d1, int angleSteps) {
  const Bounds f = boundsOf(R0);
  const double a = d1[0], b = d1[1];
  const double W = f.umax - f.umin, H = f.vmax - f.vmin;
  // Codes 1..8 scale about the opposite corner or edge, so the side under the pointer follows d1.
  // For example, code 4 drags r11 about r00: frame [0,2]x[0,1] with d1 = (3, 1.5) gives sx = 3/2 =
  // 1.5 and sy = 1.5/1 = 1.5. A side pulled past its anchor gives a negative ratio and mirrors.
  switch (code) {
    case 1:
      return scaleAbout(ratio(f.umax - a, W), ratio(f.vmax - b, H), f.umax, f.vmax);
    case 2:
      return scaleAbout(ratio(f.umax - a, W), ratio(b - f.vmin, H), f.umax, f.vmin);
    case 3:
      return scaleAbout(ratio(a - f.umin, W), ratio(f.vmax - b, H), f.umin, f.vmax);
    case 4:
      return scaleAbout(ratio(a - f.umin, W), ratio(b - f.vmin, H), f.umin, f.vmin);
    case 5:
      return scaleAbout(1, ratio(f.vmax - b, H), f.umin, f.vmax);
    case 6:
      return scaleAbout(1, ratio(b - f.vmin, H), f.umin, f.vmin);
    case 7:
      return scaleAbout(ratio(f.umax - a, W), 1, f.umax, f.vmin);
    case 8:
      return scaleAbout(ratio(a - f.umin, W), 1, f.umin, f.vmin);
    case 9: {
      // Rotation by the change in pointer angle seen from R1.rp, applied about R0.rp. With
      // angleSteps = 8 the step is pi/4, so r = 0.9 rounds to 1 step, pi/4.
      double r = FrameAngle(d1, R1.rp) - FrameAngle(d0, R1.rp);
      if (angleSteps > 0) {
        const double step = 2 * kPi / angleSteps;
        r = std::nearbyint(r / step) * step;
      }
      const double c = std::cos(r), s = std::sin(r);
      return TATrans{c, -s, s, c, R0.rp[0], R0.rp[1]};
    }
    case 101: {
      // Codes 101..104 scale both axes about the centre by one k, the mean of the dragged corner's
      // two axis ratios. Frame [0,2]x[0,2] with d1 = (-1, 0) for 101 gives (2/1 + 1/1)/2 = 1.5.
      const double k = (ratio(f.cu - a, f.cu - f.umin) + ratio(f.cv - b, f.cv - f.vmin)) / 2;
      return scaleAbout(k, k, f.cu, f.cv);
    }
    case 102: {
      const double k = (ratio(f.cu - a, f.cu - f.umin) + ratio(b - f.cv, f.vmax - f.cv)) / 2;
      return scaleAbout(k, k, f.cu, f.cv);
    }
    case 103: {
      const double k = (ratio(a - f.cu, f.umax - f.cu) + ratio(f.cv - b, f.cv - f.vmin)) / 2;
      return scaleAbout(k, k, f.cu, f.cv);
    }
    case 104: {
      const double k = (ratio(a - f.cu, f.umax - f.cu) + ratio(b - f.cv, f.vmax - f.cv)) / 2;
      return scaleAbout(k, k, f.cu, f.cv);
    }
    case 105:
      // Codes 105..108 scale a single axis about the centre, so opposite sides move symmetrically.
      return scaleAbout(1, ratio(f.cv - b, f.cv - f.vmin), f.cu, f.cv);
    case 106:
      return scaleAbout(1, ratio(b - f.cv, f.vmax - f.cv), f.cu, f.cv);
    case 107:
      return scaleAbout(ratio(f.cu - a, f.cu - f.umin), 1, f.cu, f.cv);
    case 108:
      return scaleAbout(ratio(a - f.cu, f.umax - f.cu), 1, f.cu, f.cv);
    case 201:
    case 202:
    case 203:
    case 204: {
      // Corner pull: the opposite corner of R0 is the anchor.
      const TDbl2D* dragged[4] = {&R0.r00, &R0.r01, &R0.r10, &R0.r11};
      const TDbl2D* anchors[4] = {&R0.r11, &R0.r10, &R0.r01, &R0.r00};
      const TDbl2D& an = *anchors[code - 201];
      const TDbl2D& dc = *dragged[code - 201];
      // Packs the layout CornerPullApply expects: the anchor, the extent from anchor to dragged
      // corner in R0, and the pointer relative to the anchor, which becomes the new corner.
      return TATrans{an[0], an[1], dc[0] - an[0], dc[1] - an[1], d1[0] - an[0], d1[1] - an[1]};
    }
    default:
      // Unknown codes give the default TATrans, the identity under AffineApply.
      return TATrans{};
  }
}

// Bakes the code in at compile time, giving each code a plain function that matches TFTrans, which
// has no code parameter.
template <int Code>
TATrans frameTransformOf(const TRengeD& R0, const TRengeD& R1, const TDbl2D& d0, const TDbl2D& d1,
                         int angleSteps) {
  return frameTransform(Code, R0, R1, d0, d1, angleSteps);
}

// Cubic Bernstein weights; any k above 2 gives t^3. The four weights sum to 1 for every t.
double bern(int k, double t) {
  const double u = 1 - t;
  switch (k) {
    case 0:
      return u * u * u;
    case 1:
      return 3 * t * u * u;
    case 2:
      return 3 * t * t * u;
    default:
      return t * t * t;
  }
}

TDbl2D bez(double t, const TDbl2D& p0, const TDbl2D& p1, const TDbl2D& p2, const TDbl2D& p3) {
  const double b0 = bern(0, t), b1 = bern(1, t), b2 = bern(2, t), b3 = bern(3, t);
  return {b0 * p0[0] + b1 * p1[0] + b2 * p2[0] + b3 * p3[0],
          b0 * p0[1] + b1 * p1[1] + b2 * p2[1] + b3 * p3[1]};
}

// Square hit box of half-width r around h, inclusive on its edges.
bool near(const TDbl2D& p, const TDbl2D& h, double r) {
  return std::fabs(p[0] - h[0]) <= r && std::fabs(p[1] - h[1]) <= r;
}

TDbl2D mid(const TDbl2D& a, const TDbl2D& b) { return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2}; }

}  // namespace

TDbl2D AffineApply(const TATrans& T, const TDbl2D& p) {
  // Subtracts the centre (x2, y2), applies M row by row and adds the centre back.
  const double u = p[0] - T.x2, v = p[1] - T.y2;
  return {T.x0 * u + T.y0 * v + T.x2, T.x1 * u + T.y1 * v + T.y2};
}

TDbl2D CornerPullApply(const TATrans& T, const TDbl2D& p) {
  // Bilinear map relative to the anchor (x0, y0). Points with X = 0 or Y = 0, the two sides
  // through the anchor, keep their place. X = W, Y = H, the dragged corner, goes to the anchor
  // plus (x2, y2).
  const double W = T.x1, H = T.y1;
  if (W == 0 || H == 0) return p;
  const double X = p[0] - T.x0, Y = p[1] - T.y0;
  return {T.x0 + X / W * ((1 - Y / H) * W + (Y / H) * T.x2),
          T.y0 + Y / H * ((1 - X / W) * H + (X / W) * T.y2)};
}

TDbl2D WarpEval(const TRengeD& R0, const TRengeD& R1, const TDbl2D& p) {
  const double umin = R0.r00[0], vmin = R0.r00[1], umax = R0.r11[0], vmax = R0.r11[1];
  TDbl2D E0, E1, Q, S;
  // The patch is evaluated along u first. s is p's fraction across R0, and E0 and E1 are the
  // bottom (r00, b0, b1, r10) and top (r01, b6, b7, r11) curves at s. Q and S add to E0 and E1 the
  // side handles' offsets from R0's corners (b2, b3 left; b4, b5 right), blended by s. A cubic in
  // t from E0 to E1 then gives the point.
  if (umax != umin) {
    const double s = std::clamp((p[0] - umin) / (umax - umin), 0.0, 1.0);
    E0 = bez(s, R1.r00, R1.b0, R1.b1, R1.r10);
    E1 = bez(s, R1.r01, R1.b6, R1.b7, R1.r11);
    for (int k = 0; k < 2; ++k) {
      Q[k] = (1 - s) * (E0[k] + R1.b2[k] - R0.r00[k]) + s * (E0[k] + R1.b4[k] - R0.r10[k]);
      S[k] = (1 - s) * (E1[k] + R1.b3[k] - R0.r01[k]) + s * (E1[k] + R1.b5[k] - R0.r11[k]);
    }
  } else {
    // No width: the left side's handles are used directly. RgModify1 folds the right side onto
    // them beforehand.
    E0 = R1.r00;
    E1 = R1.r11;
    Q = R1.b2;
    S = R1.b3;
  }
  if (vmax != vmin) {
    const double t = std::clamp((p[1] - vmin) / (vmax - vmin), 0.0, 1.0);
    return bez(t, E0, Q, S, E1);
  }
  // No height: the point lands on E0, the bottom curve at s.
  return E0;
}

double FrameAngle(const TDbl2D& p, const TDbl2D& q) {
  // A vertical direction is handled before atan2: pi/2 when p[1] >= q[1] (p equal to q included),
  // -pi/2 otherwise.
  if (p[0] == q[0]) return p[1] >= q[1] ? kPi / 2 : -kPi / 2;
  return std::atan2(p[1] - q[1], p[0] - q[0]);
}

TFrameOp FrameOpFor(int code) {
  switch (code) {
// Each entry pairs frameTransformOf<n> with its applier: affine for scales and rotation, corner
// pull for 201..204.
#define TURNEL_FRAME_OP(n, apply) \
  case n:                         \
    return TFrameOp{&frameTransformOf<n>, &apply};
    TURNEL_FRAME_OP(1, AffineApply)
    TURNEL_FRAME_OP(2, AffineApply)
    TURNEL_FRAME_OP(3, AffineApply)
    TURNEL_FRAME_OP(4, AffineApply)
    TURNEL_FRAME_OP(5, AffineApply)
    TURNEL_FRAME_OP(6, AffineApply)
    TURNEL_FRAME_OP(7, AffineApply)
    TURNEL_FRAME_OP(8, AffineApply)
    TURNEL_FRAME_OP(9, AffineApply)
    TURNEL_FRAME_OP(101, AffineApply)
    TURNEL_FRAME_OP(102, AffineApply)
    TURNEL_FRAME_OP(103, AffineApply)
    TURNEL_FRAME_OP(104, AffineApply)
    TURNEL_FRAME_OP(105, AffineApply)
    TURNEL_FRAME_OP(106, AffineApply)
    TURNEL_FRAME_OP(107, AffineApply)
    TURNEL_FRAME_OP(108, AffineApply)
    TURNEL_FRAME_OP(201, CornerPullApply)
    TURNEL_FRAME_OP(202, CornerPullApply)
    TURNEL_FRAME_OP(203, CornerPullApply)
    TURNEL_FRAME_OP(204, CornerPullApply)
#undef TURNEL_FRAME_OP
    default:
      return TFrameOp{};
  }
}

void RgFrameBuild(TRengeD& R, double umin, double vmin, double umax, double vmax, bool warp,
                  bool setRP) {
  R.r00 = {umin, vmin};
  R.r11 = {umax, vmax};
  R.r01 = {umin, vmax};
  R.r10 = {umax, vmin};
  // Warp handles start at the thirds of each side, where WarpEval is the identity: b0 and b1
  // bottom, b2 and b3 left, b4 and b5 right, b6 and b7 top.
  if (warp) {
    R.b0 = {(2 * umin + umax) / 3, vmin};
    R.b1 = {(umin + 2 * umax) / 3, vmin};
    R.b2 = {umin, (2 * vmin + vmax) / 3};
    R.b3 = {umin, (vmin + 2 * vmax) / 3};
    R.b4 = {umax, (2 * vmin + vmax) / 3};
    R.b5 = {umax, (vmin + 2 * vmax) / 3};
    R.b6 = {(2 * umin + umax) / 3, vmax};
    R.b7 = {(umin + 2 * umax) / 3, vmax};
  } else if (setRP) {
    R.rp[0] = umax - umin <= kThinFrame ? umin : (umin + umax) / 2;
    R.rp[1] = vmax - vmin <= kThinFrame ? vmin : (vmin + vmax) / 2;
  }
}

// Codes outside 300..311 return the pivot rp.
TDbl2D& WarpHandle(TRengeD& R, int code) {
  switch (code) {
    case 300:
      return R.r00;
    case 301:
      return R.r01;
    case 302:
      return R.r10;
    case 303:
      return R.r11;
    case 304:
      return R.b0;
    case 305:
      return R.b1;
    case 306:
      return R.b2;
    case 307:
      return R.b3;
    case 308:
      return R.b4;
    case 309:
      return R.b5;
    case 310:
      return R.b6;
    case 311:
      return R.b7;
    default:
      return R.rp;
  }
}

const TDbl2D& WarpHandle(const TRengeD& R, int code) {
  // Reuses the mutable overload; the handle is only read through the returned const reference.
  return WarpHandle(const_cast<TRengeD&>(R), code);
}

namespace {

bool sameWarpFrame(const TRengeD& a, const TRengeD& b) {
  // Exact comparison of all twelve handles, the corners and b0..b7.
  for (int code = kWarpCodeFirst; code <= kWarpCodeLast; ++code)
    if (WarpHandle(a, code) != WarpHandle(b, code)) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- TScBase members

void TScBase::RgSet(TCS& CS, bool isSetRP) {
  // Fewer than two counted points leave the frame as it is.
  if (CS.Count < 2) return;
  // Bounds cover only selected points (SP), projected to the edit plane. The first selected point
  // replaces the starting values 2 and -2.
  double umin = 2, vmin = 2, umax = -2, vmax = -2;
  for (int i = 0; i < CS.CPMaxI; ++i) {
    const auto& sp = CS.SP[i];
    for (int j = 0; j < CS.CPMaxJ; ++j) {
      if (!sp[j]) continue;
      const TDbl2D q = Project(CS.CP[i][j]);
      umin = std::min(umin, q[0]);
      umax = std::max(umax, q[0]);
      vmin = std::min(vmin, q[1]);
      vmax = std::max(vmax, q[1]);
    }
  }
  // In Warp mode the handles are rebuilt; in Normal mode the pivot is rebuilt only with isSetRP.
  RgFrameBuild(CS.R1, umin, vmin, umax, vmax, RgMode != 0, isSetRP);
  // isSetRP also resets the start frame R0 to this frame, the reference for later frame drags;
  // without it R0 keeps the press frame.
  if (isSetRP) CS.R0 = CS.R1;
}

void TScBase::RgUpdate(TCS& CS) {
  RgSet(CS, false);
  // Rebuilds the corners while keeping R0 and, in Normal mode, the pivot.
  Setup(CS);
}

// Returns -1 outside and 0 inside. 1..4 are the corners r00, r01, r10, r11; 5..8 the bottom, top,
// left and right midpoints; 9 the rotate ring; 10 the pivot.
int TScBase::RgChk0(const TCS& CS, float x, float y) const {
  if (CS.Count < 2) return -1;
  const TDbl2D p = FromScreen(x, y);
  const double s = Options.PointerSize, Z = Edit_Zoom;
  // Sizes divide by zoom so they stay fixed on screen: g is the handle half-width, margin the
  // rotate ring, and edge the least extent that shows edge handles.
  const double g = s / Z, margin = 3 * s / Z, edge = 6 * s / Z;
  const TRengeD& R = CS.R1;
  const double umin = R.r00[0], vmin = R.r00[1], umax = R.r11[0], vmax = R.r11[1];
  const double width = umax - umin, height = vmax - vmin;
  if (p[0] >= umin - margin && p[0] <= umax + margin && p[1] >= vmin - margin &&
      p[1] <= vmax + margin) {
    // Corners are offered only when the pivot differs from r00 on both axes. A pivot placed by
    // RgFrameBuild on a frame no wider than 1/128 on either axis shares r00's coordinate there.
    if (R.rp[0] != R.r00[0] && R.rp[1] != R.r00[1]) {
      if (near(p, R.r11, g)) return 4;
      if (near(p, R.r00, g)) return 1;
      if (near(p, R.r10, g)) return 3;
      if (near(p, R.r01, g)) return 2;
    }
    if (height > edge) {
      if (near(p, mid(R.r00, R.r10), g)) return 5;
      if (near(p, mid(R.r01, R.r11), g)) return 6;
    }
    if (width > edge) {
      if (near(p, mid(R.r00, R.r01), g)) return 7;
      if (near(p, mid(R.r10, R.r11), g)) return 8;
    }
    if ((height > edge || width > edge) && near(p, R.rp, g)) return 10;
    // Inside the frame grown by g means a move; in the margin ring outside that box it means
    // rotate, unless the frame is a single point.
    if (p[0] >= umin - g && p[0] <= umax + g && p[1] >= vmin - g && p[1] <= vmax + g) return 0;
    return (width > 0 || height > 0) ? 9 : 0;
  }
  // Beyond the margin only the pivot can still be hit, for example one moved away by RgMove.
  return near(p, R.rp, g) ? 10 : -1;
}

int TScBase::RgChk1(const TCS& CS, float x, float y) const {
  if (CS.Count < 2) return -1;
  const TDbl2D p = FromScreen(x, y);
  const double r = 2 * double(Options.PointerSize) / Edit_Zoom;
  // Corners are tested before edge handles, so a corner wins where their boxes overlap; the box is
  // twice the pointer size.
  static constexpr int kOrder[12] = {300, 303, 301, 302, 304, 305, 306, 307, 308, 309, 310, 311};
  for (int code : kOrder)
    if (near(p, WarpHandle(CS.R1, code), r)) return code;
  return -1;
}

void TScBase::RgModify0(TCS& CS, float x0, float y0, float x1, float y1, TFTrans FTrans,
                        TRTrans RTrans, bool isGrid) {
  const TDbl2D d0 = FromScreen(x0, y0), d1 = FromScreen(x1, y1);
  // Each move rebuilds T from the fixed press point and maps the corners and pivot from R0, so
  // every move restates the whole drag rather than adding to the last.
  const TATrans T = RgTrans0(CS, d0, d1, FTrans, RTrans, isGrid);
  CS.R1.r00 = RTrans(T, CS.R0.r00);
  CS.R1.r11 = RTrans(T, CS.R0.r11);
  CS.R1.r01 = RTrans(T, CS.R0.r01);
  CS.R1.r10 = RTrans(T, CS.R0.r10);
  CS.R1.rp = RTrans(T, CS.R0.rp);
  CSEditAfter(CS, true);
}

void TScBase::RgModify1(TCS& CS) {
  const TRengeD& F = CS.R0;
  TRengeD& R = CS.R1;
  // A start frame of a single point has no patch to warp.
  if (F.r00[0] == F.r11[0] && F.r00[1] == F.r11[1]) return;
  // Every handle back where the frame was built: the shape of the snapshot, exactly (the
  // patch is the identity there only up to rounding).
  if (sameWarpFrame(F, R)) {
    RestoreSnapshot(CS);
    return;
  }
  // No height: the top row takes the bottom row's places and the side handles fold onto the
  // corners, so WarpEval's bottom curve alone carries the shape.
  if (F.r00[1] == F.r11[1]) {
    R.r01 = R.r00;
    R.b2 = R.b3 = R.r00;
    R.b6 = R.b0;
    R.b7 = R.b1;
    R.r10 = R.r11;
    R.b4 = R.b5 = R.r11;
  }
  // No width: the right side takes the left side's places and the bottom and top fold onto r00 and
  // r11, matching WarpEval's zero-width branch.
  if (F.r00[0] == F.r11[0]) {
    R.r10 = R.r00;
    R.b0 = R.b1 = R.r00;
    R.b4 = R.b2;
    R.b5 = R.b3;
    R.r01 = R.r11;
    R.b6 = R.b7 = R.r11;
  }
  RgTrans1(CS, &WarpEval);
  CSEditAfter(CS, true);
}

void TScBase::RgMove(TCS& CS, float x0, float y0, float x1, float y1) {
  if (CS.Count < 2) return;
  // The pivot moves by the total drag from its press place, R0.rp.
  CS.R1.rp = Add2(CS.R0.rp, ScreenDelta(x0, y0, x1, y1));
}

void TScBase::RgWarpDrag(TCS& CS, int code, float x0, float y0, float x1, float y1) {
  if (code < kWarpCodeFirst || code > kWarpCodeLast) return;
  // Sets the handle from R2, the frame copied at press, plus the total drag; then the patch is
  // re-evaluated.
  WarpHandle(CS.R1, code) = Add2(WarpHandle(R2, code), ScreenDelta(x0, y0, x1, y1));
  RgModify1(CS);
}

}  // namespace turnel
