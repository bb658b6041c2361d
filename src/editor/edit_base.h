// The engine of the 2-D edit view: pan and zoom state, scroll-bar mapping, the protocol
// that turns left-button presses, moves, releases and key releases into page operations,
// panning with Space, zooming with Ctrl and the wheel, and the dotted rubber band.
// It knows nothing of the shape's geometry; TScBase adds that.
//
// The view bitmap (Image, 32-bit ARGB) is owned here; the window shows it as it is.
#pragma once

#include <QImage>

#include "editor/cursor_state.h"
#include "editor/editor_options.h"
#include "model/cs_type.h"
#include "model/marks.h"
#include "model/object_size.h"

namespace turnel {

// Modifier keys held during an input event.
struct TShiftState {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
};

// One mouse event over the edit view, in pixels of the view image.
struct TEditMouse {
  float X = 0;
  float Y = 0;
  TShiftState Shift;
  bool Space = false;  // the Space key is down at the moment of the event
};

// Key codes as the page reads them (the classic virtual-key numbers).
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyNumPlus = 107;
inline constexpr int kKeyNumMinus = 109;
inline constexpr int kKeyPlus = 187;   // the key carrying "=" and "+"
inline constexpr int kKeyMinus = 189;  // the key carrying "-"

// Maps a Qt::Key value (keypad: the event came from the numeric keypad) to the codes above;
// 0 for keys the view does not use.
int EditKeyCode(int qtKey, bool keypad);

// Drag modes of RangeMode besides the page's own codes (>= 0).
inline constexpr int kRangeIdle = -1;
inline constexpr int kRangeBand = -2;
inline constexpr int kRangePan = -4;

inline constexpr double kZoomDefault = 256.0;
inline constexpr double kZoomMax = 1536.0;
inline constexpr double kZoomMin = 192.0;
inline constexpr double kZoomFactor = 1.15;

class TEditBase {
 public:
  // The page reads the document's object size and writes its column and row marks; both
  // belong to whoever drives the page (the session) and outlive it.
  TEditBase(const TObjectSize& size, TLatheMarks& marks);
  virtual ~TEditBase();
  TEditBase(const TEditBase&) = delete;
  TEditBase& operator=(const TEditBase&) = delete;

  // --- settings and document ---
  EditorOptions Options;  // set by the session at start and after every settings change
  const TObjectSize& Size() const { return *size_; }
  TLatheMarks& Marks() { return *marks_; }

  // --- state ---
  bool isDrag = false;
  float Edit_X = 0;  // pan offset in pixels; 0 = centred
  float Edit_Y = 0;
  double Edit_ZX = 0;  // image centre, refreshed before each full paint
  double Edit_ZY = 0;
  double Edit_Zoom = kZoomDefault;  // pixels per edit-plane unit
  int ZOOM_Count = 0;               // wheel notifications since the last zoom step
  float mx0 = 0, my0 = 0;           // press point; while panning, the last anchor
  float mx1 = 0, my1 = 0;           // current corner of the rubber band
  int RangeMode = kRangeIdle;
  bool DispMoveFull = true;  // the drag repaint includes the section outline
  QImage XorBitmap;          // the view as it was when the rubber band started
  int RgMode = 0;            // 0 "Normal", 1 "Warp"
  QImage Image;              // the view bitmap (Format_ARGB32)
  TCursorState Cursor;       // the software cursor the view asks for
  // Set whenever the page draws on Image; the window clears it after showing the image.
  bool isImageChanged = false;

  // --- window entry points ---
  void Default();
  void DefaultPos();
  // Full paint: Image := width x height, DispPrepare, paint.
  void MainDisp(const TCS& CS, int width, int height);
  // Light paint during a drag (no resize).
  void MainDispMove(const TCS& CS);
  // Key release: 0 nothing, 1 repaint, other values (2) shape edited: full update.
  int KeyLUp(TCS& CS, int Key, TShiftState Shift);
  void MouseLDown(TCS& CS, const TEditMouse& m);
  // True: schedule a (light) repaint.
  bool MouseMove(TCS& CS, const TEditMouse& m);
  // True: the gesture changed the shape or selection and must be committed
  // (snapshot, undo push, preview rebuild, full repaint).
  bool MouseLUp(TCS& CS, const TEditMouse& m);
  void ZoomKey(int WheelDelta);
  void ZoomWheel(int WheelDelta, int ix, int iy);
  // Wheel over the view at pixel (x, y): zooms about that pixel when it lies inside the
  // current image, else about the centre.
  void ZoomWheelAt(int WheelDelta, double x, double y);
  void ZoomAbs(int bai);
  int ZoomGet() const;
  // Pan offset limit R of both axes.
  int PanExtent() const;

  // --- virtual operations ---
  virtual int EditKey(TCS& CS, int Key, TShiftState Shift);
  virtual bool EditDown(TCS& CS, TShiftState Shift, float X, float Y);
  virtual void EditHover(TCS& CS, TShiftState Shift, float X, float Y);
  virtual bool EditDrag(TCS& CS, bool ShiftHeld, float X, float Y);
  virtual bool EditUp(TCS& CS, bool ShiftHeld, float X, float Y);
  virtual void ZoomStep(int WheelDelta, int ix, int iy);
  virtual void DispPrepare();
  virtual void DefaultZoom();
  virtual void CrIJSet(int MaxI, int MaxJ);
  virtual void Scroll1W(int X);
  virtual void Scroll1H(int Y);
  virtual void Scroll1Update(int& X, int& Y) const;
  virtual void DispSet() = 0;
  virtual void RgModeSet(int i);
  virtual bool EditEQLine(TCS& CS);
  virtual bool EditEQLineCan(const TCS& CS) const;
  virtual bool EditEQDist(TCS& CS);
  virtual bool EditEQDistCan(const TCS& CS) const;
  virtual bool EditSmooth(TCS& CS, int FIRType);
  virtual bool EditMagnet(TCS& CS);
  virtual bool EditTwistCanV(TScType ScType) const;
  virtual bool EditTwistCanE(const TCS& CS) const;

  // The paint routine behind Disp (full) and DispMove (full or without the section outline).
  virtual void PageDraw(const TCS& CS, bool full) = 0;

 protected:
  void PanBy(float X, float Y);
  void DrawBand();

 private:
  const TObjectSize* size_;
  TLatheMarks* marks_;
};

}  // namespace turnel
