// The selection frame of the edit view: the transforms of its "Normal" mode (scale,
// rotate, corner pull) and the bicubic patch of its "Warp" mode, all in edit-plane
// coordinates (u, v). The hit tests and drags that use them are TScBase members
// (RgSet, RgChk0, RgChk1, RgModify0, RgModify1, RgMove, RgUpdate; range_warp.cpp).
#pragma once

#include "model/cs_type.h"

namespace turnel {

// Small 2-D helpers for edit-plane points.
inline TDbl2D Add2(const TDbl2D& a, const TDbl2D& b) { return {a[0] + b[0], a[1] + b[1]}; }
inline TDbl2D Sub2(const TDbl2D& a, const TDbl2D& b) { return {a[0] - b[0], a[1] - b[1]}; }
inline TDbl2D Mul2(const TDbl2D& a, double k) { return {a[0] * k, a[1] * k}; }

// A frame transform. With AffineApply: p' = M (p - c) + c, M = ((x0, y0), (x1, y1)),
// c = (x2, y2). With CornerPullApply: anchor (x0, y0), extent (x1, y1) from the anchor
// to the dragged corner, drag (x2, y2) of that corner relative to the anchor.
struct TATrans {
  double x0 = 1, y0 = 0, x1 = 0, y1 = 1, x2 = 0, y2 = 0;
};

// Builds a transform from the start frame R0, the current frame R1, the press point d0,
// the current point d1 and the rotation snap: angleSteps per turn, 0 for none.
using TFTrans = TATrans (*)(const TRengeD& R0, const TRengeD& R1, const TDbl2D& d0,
                            const TDbl2D& d1, int angleSteps);
// Applies a transform to one point.
using TRTrans = TDbl2D (*)(const TATrans& T, const TDbl2D& p);
// Maps a point through the start and current warp frames.
using TBTrans = TDbl2D (*)(const TRengeD& R0, const TRengeD& R1, const TDbl2D& p);

TDbl2D AffineApply(const TATrans& T, const TDbl2D& p);
// Moves only the dragged corner; the other three stay. A degenerate frame (no width or
// no height) leaves the point where it is.
TDbl2D CornerPullApply(const TATrans& T, const TDbl2D& p);
// Bicubic patch through the corners and edge handles of R1, parameterised over R0.
// Identity while the handles sit where RgSet puts them; points outside R0 are clamped
// onto its boundary.
TDbl2D WarpEval(const TRengeD& R0, const TRengeD& R1, const TDbl2D& p);

// Direction of p seen from q, in radians.
double FrameAngle(const TDbl2D& p, const TDbl2D& q);

// The frame drag of a normal-mode code (1..9, 101..108, 201..204): builder and applier.
// Other codes give {nullptr, nullptr}.
struct TFrameOp {
  TFTrans FTrans = nullptr;
  TRTrans RTrans = nullptr;
};
TFrameOp FrameOpFor(int code);

// Rebuilds R around the bounds: corners, and either the warp handles (warp) or, when
// setRP, the pivot (centre; an axis of extent <= 1/128 takes its minimum).
void RgFrameBuild(TRengeD& R, double umin, double vmin, double umax, double vmax, bool warp,
                  bool setRP);

// Warp hit codes: r00 300, r01 301, r10 302, r11 303, b0..b7 304..311.
inline constexpr int kWarpCodeFirst = 300;
inline constexpr int kWarpCodeLast = 311;
// The handle of a frame that a warp code names.
TDbl2D& WarpHandle(TRengeD& R, int code);
const TDbl2D& WarpHandle(const TRengeD& R, int code);

}  // namespace turnel
