// The sculpt editor base: turns the generic edit view into an editor of the shape record.
// Picking and box selection, moving by mouse and arrow keys, rotating and aligning about
// the frame's pivot, the follow-up after every edit (CSEditAfter), the status text, the
// background picture, rings as circles and polygons, and the mouse protocol that decides
// which frame operation a press starts. Abstract: the page supplies the projection
// between shape points and the edit plane, the hit tests and the drawing of points.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>

#include "editor/edit_base.h"
#include "editor/range_warp.h"
#include "image/bitmap_ex.h"

class QPainter;

namespace turnel {

// Which frame painter the paint routine uses (chosen by RgModeSet).
enum class TFramePainter { Normal, Warp };

class TScBase : public TEditBase {
 public:
  TScBase(const TObjectSize& size, TLatheMarks& marks);
  ~TScBase() override;

  // --- state ---
  TFramePainter D2DRgDisp = TFramePainter::Normal;
  TRengeD R2{};   // copy of R1 taken when a warp handle is pressed
  double bx = 1;  // per-axis pixel scale of the page (set by Setup)
  double by = 1;
  int _Grid = 0;          // grid step in 1/128 units, 0 = none
  int CrSide = 0;         // the current column
  bool isBitmap = false;  // the background picture is shown
  bool bkLoaded = false;  // a background picture has been loaded
  TFMXBitmapEx bgBitmap;  // the background picture (511 x 511 when loaded)

  // --- view transform ---
  // Pixel of an edit-plane point for drawing (0.5 added before the conversion to float).
  QPointF ToScreen(const TDbl2D& q) const;
  // Pixel of an edit-plane point rounded half to even, for hit tests.
  std::array<int, 2> ToScreenRound(const TDbl2D& q) const;
  TDbl2D FromScreen(double sx, double sy) const;
  // Drag vector in edit-plane units.
  TDbl2D ScreenDelta(double x0, double y0, double x1, double y1) const;
  // Pixel rectangle of the unit square (-1..1 on both axes).
  QRectF ViewRect() const;
  // "Fit": zoom and pan so that every point of the grid, as the page projects it and
  // mirrored about the axis as the section is drawn, fills the view (Image's size) with a
  // margin and sits in its middle. Takes effect at the next full paint.
  void FitView(const TCS& CS);

  // --- selection and moves ---
  bool CheckOne(TCS& CS, float x, float y, bool ss);
  void CheckM(TCS& CS, float x0, float y0, float x1, float y1, bool ss);
  void CSMove(TCS& CS, float x0, float y0, float x1, float y1);
  void CSMoveKey(TCS& CS, int x, int y, bool isGrid);
  // Grid snap, clamp, seam step, the page's rearrangement, count of the selection.
  void CSEditAfter(TCS& CS, bool isMod);
  // Status text of a pixel: "uuu,vvv" as sculpt-map byte values.
  QString LBXYCaption(float x, float y) const;

  // --- range frame (range_warp.cpp) ---
  void RgSet(TCS& CS, bool isSetRP);
  void RgUpdate(TCS& CS);
  int RgChk0(const TCS& CS, float x, float y) const;
  int RgChk1(const TCS& CS, float x, float y) const;
  void RgModify0(TCS& CS, float x0, float y0, float x1, float y1, TFTrans FTrans, TRTrans RTrans,
                 bool isGrid);
  void RgModify1(TCS& CS);
  void RgMove(TCS& CS, float x0, float y0, float x1, float y1);
  // One step of a warp-handle drag (codes 300..311): moves the handle of R1, then bends.
  void RgWarpDrag(TCS& CS, int code, float x0, float y0, float x1, float y1);

  // --- background ---
  // Loads a picture for the background; false keeps the previous one.
  bool ViewLoadBkImg(const QString& fn);
  // "Disp Background": shows a loaded picture when hidden, hides it otherwise.
  void BackgroundToggle() { isBitmap = !isBitmap && bkLoaded; }

  // --- rings ---
  void ShapeI(TCS& CS, int columns, bool isAll);
  void ShapeITorus(TCS& CS, int columns);

  // --- page operations ---
  virtual TDbl2D Project(const TDbl3D& P) const = 0;
  virtual TDbl3D Unproject(const TDbl2D& Q, const TDbl3D& Ref) const = 0;
  virtual void GridSnap(TCS& CS) = 0;
  virtual void Rearrange(TCS& CS) = 0;
  virtual void SeamSync(TCS& CS) = 0;
  virtual bool HitAny(const TCS& CS, float X, float Y) const = 0;
  virtual bool PickOne(TCS& CS, float X, float Y, bool ss, bool& v) = 0;
  virtual bool BoxAnyUnselected(const TCS& CS, float X0, float Y0, float X1, float Y1) const = 0;
  virtual void BoxSelect(TCS& CS, float X0, float Y0, float X1, float Y1, bool v) = 0;
  virtual void DrawBackground(QPainter& c);
  virtual void DrawPoints(const TCS& CS, QPainter& c) = 0;
  virtual void DrawFrame(QPainter& c) = 0;
  virtual void DrawGrid(QPainter& c);
  virtual void DrawAxes(QPainter& c) = 0;
  virtual void DrawMesh(const TCS& CS, QPainter& c) = 0;
  virtual void Setup(const TCS& CS);
  virtual void Init(const TCS& CS);
  virtual int EditCount(const TCS& CS) const = 0;
  virtual void EditMove(TCS& CS, const TDbl2D& d);
  virtual bool EditRotate(TCS& CS, double degree);
  virtual bool EditAlign(TCS& CS, int vh);
  virtual bool EditTwist(TCS& CS, int degTag) = 0;
  virtual TATrans RgTrans0(TCS& CS, const TDbl2D& d0, const TDbl2D& d1, TFTrans FTrans,
                           TRTrans RTrans, bool isGrid) = 0;
  virtual void RgTrans1(TCS& CS, TBTrans BTrans) = 0;
  virtual void ShapeJ(TCS& CS, int SType) = 0;

  // --- TEditBase operations replaced here ---
  int EditKey(TCS& CS, int Key, TShiftState Shift) override;
  bool EditDown(TCS& CS, TShiftState Shift, float X, float Y) override;
  void EditHover(TCS& CS, TShiftState Shift, float X, float Y) override;
  bool EditDrag(TCS& CS, bool ShiftHeld, float X, float Y) override;
  bool EditUp(TCS& CS, bool ShiftHeld, float X, float Y) override;
  void DispPrepare() override;
  void DispSet() override;
  void RgModeSet(int i) override;
  void PageDraw(const TCS& CS, bool full) override;

  // The code a press at (X, Y) would take with these keys; -1 where it would pick.
  int PressCode(const TCS& CS, TShiftState Shift, float X, float Y) const;
  // The code hovering at (X, Y) shows, which chooses the cursor (CursorForCode).
  int HoverCode(const TCS& CS, TShiftState Shift, float X, float Y) const;

 protected:
  void NormalFramePaint(const TCS& CS, QPainter& c);
  void WarpFramePaint(const TCS& CS, QPainter& c);
  // Called when a press starts a gesture that edits from the snapshot (DP).
  virtual void GestureBegin() {}
  // Every point of the used grid back where the snapshot (DP) has it.
  void RestoreSnapshot(TCS& CS);

  // Every drag step is the whole transform since the press, computed from DP. True while
  // the latest step put the pointer back on the press point: a gesture released there
  // leaves the shape as it was at the press.
  bool dragAtStart_ = true;
};

// Points per side of a regular polygon of c sides (3..8) on a ring of n intervals, as the
// "Shape" commands lay them out; fills m[0..c-1].
void PolygonSideCounts(int c, int n, int* m);

}  // namespace turnel
