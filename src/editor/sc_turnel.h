// The lathe editor page: the profile of one column (the current column CrSide) is edited
// in the plane (distance from the vertical axis, -z), and every change is carried over to
// all other columns, so that the body behaves like clay turned on a wheel.
//
// How a session drives it (the session owns the one shape, the undo ring and this page;
// the page never pushes undo states, it only reports what changed):
//   TScTURNEL page(size, marks);           once; starts in "Normal" mode
//   page.Options = ...; page.DispSet();    after the settings are read or changed
//   page.Init(cs); page.Setup(cs);         for every new or loaded shape
//   page.RgSet(cs, true);                  frame around the selection
//   page.MainDisp(cs, w, h); page.CrIJSet(cs.CPMaxI, cs.CPMaxJ);
//                                          full paint into page.Image (Format_ARGB32)
//   page.MouseLDown(cs, m);                left button (TEditMouse: pixel, keys, Space)
//   page.MouseMove(cs, m)   -> true: light repaint, page.MainDispMove(cs)
//   page.MouseLUp(cs, m)    -> true: commit (CSSnapshot, undo push, preview, full paint)
//   page.KeyLUp(cs, key, keys) -> 0 nothing, 1 repaint, 2 commit (keys: EditKeyCode)
//   page.ZoomWheelAt(delta, x, y), ZoomKey, ZoomAbs/ZoomGet, Scroll1W/H/Update,
//   DefaultPos/DefaultZoom                 then a full paint
//   tools: EditRotate, EditAlign, EditEQLine, EditEQDist, EditTwist, EditSmooth,
//   EditMagnet -> true: commit; ShapeI / ShapeITorus / ShapeJ: always commit
//   RgModeSet(i) then Setup, RgSet(cs, true), paint; RgUpdate then commit ("Warp")
//   LBXYCaption(x, y) status text; Cursor: the software cursor to show
#pragma once

#include <memory>

#include "editor/sc_base.h"

namespace turnel {

// ArcTan2(y, x) when x is not 0; pi/2 for y > 0, 3 pi/2 for y < 0 and d for y = 0.
double AngleOf(double y, double x, double d);

class TScTURNEL : public TScBase {
 public:
  TScTURNEL(const TObjectSize& size, TLatheMarks& marks);
  ~TScTURNEL() override;

  static constexpr const char* PageName() { return "TURNEL"; }

  double TurnelRD = 0;  // direction of the current column, radians
  double TurnelM = 1;   // radius scale: distance from the axis to the cube's face

  // --- projection and page steps ---
  TDbl2D Project(const TDbl3D& P) const override;
  TDbl3D Unproject(const TDbl2D& Q, const TDbl3D& Ref) const override;
  void GridSnap(TCS& CS) override;
  void Rearrange(TCS& CS) override;
  void SeamSync(TCS& CS) override;
  bool HitAny(const TCS& CS, float X, float Y) const override;
  bool PickOne(TCS& CS, float X, float Y, bool ss, bool& v) override;
  bool BoxAnyUnselected(const TCS& CS, float X0, float Y0, float X1, float Y1) const override;
  void BoxSelect(TCS& CS, float X0, float Y0, float X1, float Y1, bool v) override;
  void Setup(const TCS& CS) override;
  void Init(const TCS& CS) override;
  int EditCount(const TCS& CS) const override;
  void CrIJSet(int MaxI, int MaxJ) override;
  TATrans RgTrans0(TCS& CS, const TDbl2D& d0, const TDbl2D& d1, TFTrans FTrans, TRTrans RTrans,
                   bool isGrid) override;
  void RgTrans1(TCS& CS, TBTrans BTrans) override;

  // --- drawing (edit_draw.cpp) ---
  void DrawPoints(const TCS& CS, QPainter& c) override;
  void DrawFrame(QPainter& c) override;
  void DrawAxes(QPainter& c) override;
  void DrawMesh(const TCS& CS, QPainter& c) override;

  // --- tools (lathe_tools.cpp; the Shape presets in lathe_presets.cpp) ---
  bool EditTwist(TCS& CS, int degTag) override;
  bool EditTwistCanV(TScType ScType) const override;
  bool EditTwistCanE(const TCS& CS) const override;
  bool EditSmooth(TCS& CS, int FIRType) override;
  bool EditMagnet(TCS& CS) override;
  bool EditEQLine(TCS& CS) override;
  bool EditEQLineCan(const TCS& CS) const override;
  bool EditEQDist(TCS& CS) override;
  bool EditEQDistCan(const TCS& CS) const override;
  void ShapeJ(TCS& CS, int SType) override;
  // Whether a "Shape" preset (0 Ball .. 5 Cushion) is offered for a sculpt type.
  static bool ShapeJCan(TScType ScType, int SType);

  // Rotates levels s..e (and everything below) about the z axis by D degrees in all.
  void TwistLevels(TCS& CS, double D, int s, int e);

 protected:
  void GestureBegin() override { carried_.fill(false); }

 private:
  // Levels whose other columns step 2 of Rearrange wrote since the press. While a drag goes
  // on, such a level whose profile point is back at DP gets its other columns back from DP.
  std::array<bool, kGridMax> carried_{};

  // The in-between levels of the current column by the curve rule, then the whole grid.
  void CurveColumn(TCS& CS, int L);
  void CurveAll(TCS& CS, int L);
  // A copy of the position grid for the steps that read the old positions while they
  // write new ones (rearranging, smoothing, the Cushion's turn); made on first use.
  TACP256& Scratch();
  std::unique_ptr<TACP256> scratch_;
};

// One Catmull-Clark step on a regular 3 x 3 block N[s+1][t+1] (s, t in -1..1); the
// result holds the face, edge and new centre points at the same offsets.
void CCKernel(const TDbl3D N[3][3], TDbl3D out[3][3]);
// The two-stage refinement: 3 x 3 block to the 7 x 7 result out[s+3][t+3].
void CCKernel2(const TDbl3D N[3][3], TDbl3D out[7][7]);

}  // namespace turnel
