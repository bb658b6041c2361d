/*
 * A left press either starts a Space pan or goes to the page's EditDown, which may choose the
 * rubber band; moves and the release then dispatch on RangeMode, and the release always returns it
 * to idle. Zooming scales Edit_Zoom by 1.15 within fixed limits and shifts the pan offset so that
 * a chosen point stays in place. The virtual page operations default to doing nothing and
 * reporting no change.
 */
#include "editor/edit_base.h"

#include <QPainter>
#include <QPen>
#include <Qt>
#include <cmath>

#include "model/marks.h"
#include "model/object_size.h"

namespace turnel {

int EditKeyCode(int qtKey, bool keypad) {
  switch (qtKey) {
    case Qt::Key_Left:
      return kKeyLeft;
    case Qt::Key_Up:
      return kKeyUp;
    case Qt::Key_Right:
      return kKeyRight;
    case Qt::Key_Down:
      return kKeyDown;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      // Key_Equal and Key_Underscore share the codes of plus and minus; keypad picks the
      // numeric-pad code.
      return keypad ? kKeyNumPlus : kKeyPlus;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return keypad ? kKeyNumMinus : kKeyMinus;
    default:
      return 0;
  }
}

TEditBase::TEditBase(const TObjectSize& size, TLatheMarks& marks) : size_(&size), marks_(&marks) {
  Default();
  RangeMode = kRangeIdle;
  isDrag = false;
  RgMode = 0;
}

TEditBase::~TEditBase() = default;

void TEditBase::Default() {
  DefaultPos();
  DefaultZoom();
}

void TEditBase::DefaultPos() {
  Edit_X = 0;
  Edit_Y = 0;
}

void TEditBase::DefaultZoom() {
  ZOOM_Count = 0;
  Edit_Zoom = kZoomDefault;
}

void TEditBase::MainDisp(const TCS& CS, int width, int height) {
  // Negative sizes count as 0. The bitmap is reallocated only when its size or format differs, and
  // a zero size leaves it null, which DrawBand then skips.
  width = std::max(0, width);
  height = std::max(0, height);
  if (Image.width() != width || Image.height() != height ||
      Image.format() != QImage::Format_ARGB32) {
    Image = (width > 0 && height > 0) ? QImage(width, height, QImage::Format_ARGB32) : QImage();
  }
  DispPrepare();
  PageDraw(CS, true);
}

void TEditBase::MainDispMove(const TCS& CS) { PageDraw(CS, DispMoveFull); }

int TEditBase::KeyLUp(TCS& CS, int Key, TShiftState Shift) {
  int result = 0;
  bool zoomed = false;
  if (Shift.Ctrl) {
    if (Key == kKeyPlus || Key == kKeyNumPlus) {
      ZoomKey(1);
      result = 1;
      zoomed = true;
    } else if (Key == kKeyMinus || Key == kKeyNumMinus) {
      ZoomKey(-1);
      result = 1;
      zoomed = true;
    }
  }
  // Ctrl with plus or minus zooms and returns 1 without reaching the page. Other keys go to
  // EditKey only when something is selected; otherwise the result is 0.
  if (!zoomed && CS.Count > 0) result = EditKey(CS, Key, Shift);
  return result;
}

void TEditBase::MouseLDown(TCS& CS, const TEditMouse& m) {
  Cursor.MoveTo(int(m.X), int(m.Y));
  isDrag = true;
  mx0 = mx1 = m.X;
  my0 = my1 = m.Y;
  // Space takes precedence: the press becomes a pan, and EditDown is never called.
  if (m.Space) {
    Cursor.CursorSet(HANDC);
    RangeMode = kRangePan;
    return;
  }
  EditDown(CS, m.Shift, m.X, m.Y);
  // XorBitmap keeps the view without the band, so each move can restore it and draw the band
  // afresh.
  if (RangeMode == kRangeBand) {
    XorBitmap = Image;  // shared until the band is drawn; drawing detaches Image
    DrawBand();
  }
}

bool TEditBase::MouseMove(TCS& CS, const TEditMouse& m) {
  Cursor.MoveTo(int(m.X), int(m.Y));
  if (isDrag) {
    switch (RangeMode) {
      case kRangePan:
        PanBy(m.X, m.Y);
        return true;
      case kRangeBand:
        Image = XorBitmap;
        mx1 = m.X;
        my1 = m.Y;
        DrawBand();
        return false;
      default:
        return EditDrag(CS, m.Shift.Shift, m.X, m.Y);
    }
  }
  if (m.Space)
    Cursor.CursorSet(HANDO);
  else
    EditHover(CS, m.Shift, m.X, m.Y);
  return false;
}

bool TEditBase::MouseLUp(TCS& CS, const TEditMouse& m) {
  bool result = false;
  if (isDrag) {
    isDrag = false;
    switch (RangeMode) {
      case kRangePan:
        PanBy(m.X, m.Y);
        result = true;
        break;
      case kRangeIdle:
        result = false;
        break;
      default:
        result = EditUp(CS, m.Shift.Shift, m.X, m.Y);
        break;
    }
  }
  // RangeMode and the saved band bitmap are reset on every release, even one that followed no
  // press.
  RangeMode = kRangeIdle;
  XorBitmap = QImage();
  return result;
}

// Moving the mouse 10 pixels right lowers Edit_X by 10. The anchor then moves to the new point, so
// each call adds only the step since the last one.
void TEditBase::PanBy(float X, float Y) {
  Edit_X = Edit_X + (mx0 - X);
  Edit_Y = Edit_Y + (my0 - Y);
  mx0 = X;
  my0 = Y;
}

void TEditBase::DrawBand() {
  if (Image.isNull()) return;
  QPainter p(&Image);
  QPen pen(QColor::fromRgba(0xFF808080u));
  pen.setStyle(Qt::DotLine);
  pen.setWidth(1);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.setOpacity(1.0);
  p.drawRect(QRectF(QPointF(mx0, my0), QPointF(mx1, my1)).normalized());
  isImageChanged = true;
}

void TEditBase::ZoomStep(int WheelDelta, int ix, int iy) {
  const double old = Edit_Zoom;
  if (WheelDelta > 0) {
    Edit_Zoom = old * kZoomFactor;
    if (Edit_Zoom > kZoomMax) Edit_Zoom = kZoomMax;
  } else {
    Edit_Zoom = old / kZoomFactor;
    if (Edit_Zoom < kZoomMin) Edit_Zoom = kZoomMin;
  }
  // The pan offset is rescaled about ix, iy. From zoom 256, wheeling in gives 294.4 and k = 1.15;
  // with Edit_X = 0 and ix = 100 the new Edit_X is round(0 + 100 - 115) = -15. When the zoom is
  // already at a limit, k is 1 and the offset stays.
  const double k = Edit_Zoom / old;
  Edit_X = float(std::nearbyint(double(Edit_X) * k + (ix - ix * k)));
  Edit_Y = float(std::nearbyint(double(Edit_Y) * k + (iy - iy * k)));
  ZOOM_Count = 0;
}

void TEditBase::ZoomKey(int WheelDelta) { ZoomStep(WheelDelta, 0, 0); }

// Only the third notification steps, and ZoomStep resets the count, so the wheel zooms one step
// per three notifications; ZoomKey steps at once.
void TEditBase::ZoomWheel(int WheelDelta, int ix, int iy) {
  ++ZOOM_Count;
  if (ZOOM_Count > 2) ZoomStep(WheelDelta, ix, iy);
}

void TEditBase::ZoomWheelAt(int WheelDelta, double x, double y) {
  const double w = Image.width(), h = Image.height();
  int ix = 0, iy = 0;
  // ix and iy are the pointer's offset from the image centre, positive when the pointer is left of
  // or above it. A pointer at x or y of 0, or outside the image, counts as the centre.
  if (x > 0 && x < w && y > 0 && y < h) {
    ix = int(std::nearbyint(w / 2 - x));
    iy = int(std::nearbyint(h / 2 - y));
  }
  ZoomWheel(WheelDelta, ix, iy);
}

void TEditBase::ZoomAbs(int bai) {
  ZOOM_Count = 0;
  const double old = Edit_Zoom;
  // bai counts units of 128: ZoomAbs(2) sets 256, and ZoomGet rounds back, so 294.4 / 128 gives 2.
  Edit_Zoom = double(bai) * 128;
  Edit_X = float(std::nearbyint(double(Edit_X) * Edit_Zoom / old));
  Edit_Y = float(std::nearbyint(double(Edit_Y) * Edit_Zoom / old));
}

int TEditBase::ZoomGet() const { return int(std::nearbyint(Edit_Zoom / 128)); }

int TEditBase::PanExtent() const {
  // At zoom 256 and SizeAspect 1 the limit is round(256 x 1.5) = 384.
  return int(std::nearbyint(Edit_Zoom * 1.5 * Size().SizeAspect));
}

void TEditBase::Scroll1W(int X) {
  // Scroll position 50 is centred, and 0 and 100 map to -R and R. Scroll1Update is the inverse, so
  // Edit_X = -R gives 0.
  Edit_X = float(std::nearbyint((X - 50) / 50.0 * Edit_Zoom * 1.5 * Size().SizeAspect));
}

void TEditBase::Scroll1H(int Y) {
  Edit_Y = float(std::nearbyint((Y - 50) / 50.0 * Edit_Zoom * 1.5 * Size().SizeAspect));
}

void TEditBase::Scroll1Update(int& X, int& Y) const {
  const double r = Edit_Zoom * 1.5 * Size().SizeAspect;
  X = int(std::nearbyint((Edit_X / r + 1) * 50));
  Y = int(std::nearbyint((Edit_Y / r + 1) * 50));
}

int TEditBase::EditKey(TCS&, int, TShiftState) { return 0; }
bool TEditBase::EditDown(TCS&, TShiftState, float, float) { return false; }
void TEditBase::EditHover(TCS&, TShiftState, float, float) {}
bool TEditBase::EditDrag(TCS&, bool, float, float) { return false; }
bool TEditBase::EditUp(TCS&, bool, float, float) { return false; }
void TEditBase::DispPrepare() {}

// The base page marks every column and row as selected, whatever the counts.
void TEditBase::CrIJSet(int, int) {
  Marks().ColumnMarks.fill(crSelected);
  Marks().RowMarks.fill(crSelected);
}

void TEditBase::RgModeSet(int) { RgMode = 0; }
bool TEditBase::EditEQLine(TCS&) { return false; }
bool TEditBase::EditEQLineCan(const TCS&) const { return false; }
bool TEditBase::EditEQDist(TCS&) { return false; }
bool TEditBase::EditEQDistCan(const TCS&) const { return false; }
bool TEditBase::EditSmooth(TCS&, int) { return false; }
bool TEditBase::EditMagnet(TCS&) { return false; }
bool TEditBase::EditTwistCanV(TScType) const { return false; }
bool TEditBase::EditTwistCanE(const TCS&) const { return false; }

}  // namespace turnel
