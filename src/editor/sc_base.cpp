/*
 * Implements the TScBase edit view: mapping between edit-plane and screen coordinates, view
 * fitting and point selection. It also moves, rotates and aligns selected points and reshapes
 * rings into circles, polygons and a torus. Edits start from the snapshot DP taken at press and
 * write CP; CSEditAfter then snaps, clamps, syncs seams, rearranges and recounts. The mouse
 * protocol keeps its state in RangeMode. EditDown picks a code from the frame hit tests and
 * modifiers, EditDrag applies it from the press point (mx0, my0) on each move, and EditUp finishes
 * it, restoring the snapshot when the pointer is back at the press point.
 */
#include "editor/sc_base.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/object_size.h"
#include "model/selection.h"

namespace turnel {

namespace {

constexpr double kPi = std::numbers::pi;

int signOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Points per polygon side; each row adds up to 2^h, the intervals of a ring of 2^h + 1.
constexpr int kSideTable[7][6][8] = {
    // h = 2
    {{1, 2, 1},
     {1, 1, 1, 1},
     {1, 1, 0, 1, 1},
     {1, 0, 1, 1, 0, 1},
     {1, 0, 1, 0, 1, 0, 1},
     {0, 1, 0, 1, 0, 1, 0, 1}},
    // h = 3
    {{2, 4, 2},
     {2, 2, 2, 2},
     {2, 1, 2, 1, 2},
     {1, 2, 1, 1, 2, 1},
     {1, 1, 1, 2, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1}},
    // h = 4
    {{6, 4, 6},
     {4, 4, 4, 4},
     {4, 2, 4, 2, 4},
     {2, 4, 2, 2, 4, 2},
     {2, 2, 2, 4, 2, 2, 2},
     {2, 2, 2, 2, 2, 2, 2, 2}},
    // h = 5
    {{12, 8, 12},
     {8, 8, 8, 8},
     {8, 4, 8, 4, 8},
     {4, 8, 4, 4, 8, 4},
     {4, 4, 4, 8, 4, 4, 4},
     {4, 4, 4, 4, 4, 4, 4, 4}},
    // h = 6
    {{20, 24, 20},
     {16, 16, 16, 16},
     {16, 8, 16, 8, 16},
     {12, 8, 12, 12, 8, 12},
     {8, 12, 8, 8, 8, 12, 8},
     {8, 8, 8, 8, 8, 8, 8, 8}},
    // h = 7
    {{44, 40, 44},
     {32, 32, 32, 32},
     {24, 28, 24, 28, 24},
     {20, 24, 20, 20, 24, 20},
     {16, 20, 20, 16, 20, 20, 16},
     {16, 16, 16, 16, 16, 16, 16, 16}},
    // h = 8
    {{84, 88, 84},
     {64, 64, 64, 64},
     {52, 52, 48, 52, 52},
     {44, 40, 44, 44, 40, 44},
     {36, 36, 36, 40, 36, 36, 36},
     {32, 32, 32, 32, 32, 32, 32, 32}},
};

// Polygon rings put every point on a corner when crystallized or under the parent rule.
bool ringCorners(const EditorOptions& o) { return o.Crystallized || o.RearrangeType == 2; }

// Lays out one polygon ring of n intervals over the corners (cx[k], cy[k]), k = 0..c:
// calls put(index, x, y) for every point of the ring in order (index 0 .. n-1), spread
// along the sides, or all on the side's first corner when `corners` is set.
template <typename Put>
void polygonRing(int c, int n, const double* cx, const double* cy, bool corners, Put put) {
  // m has room for eight counts, matching the clamp of c to 3..8. cx and cy need c + 1 entries,
  // the last repeating the first so the final side closes.
  int m[8];
  PolygonSideCounts(c, n, m);
  int i = 0;
  for (int k = 0; k < c; ++k) {
    // Point l of side k lies l/m[k] of the way from corner k to corner k + 1, so each side starts
    // on its own corner and leaves the next corner to the next side. i < n bounds the total.
    for (int l = 0; l < m[k] && i < n; ++l, ++i) {
      if (corners)
        put(i, cx[k], cy[k]);
      else
        put(i, ((m[k] - l) * cx[k] + l * cx[k + 1]) / m[k],
            ((m[k] - l) * cy[k] + l * cy[k + 1]) / m[k]);
    }
  }
}

}  // namespace

void PolygonSideCounts(int c, int n, int* m) {
  c = std::clamp(c, 3, 8);
  // h is the nearest whole log2 of n + 1. The table row is used only when its counts add up to
  // exactly n.
  const int h = int(std::nearbyint(std::log2(double(n + 1))));
  if (h >= 2 && h <= 8) {
    const int* row = kSideTable[h - 2][c - 3];
    int sum = 0;
    for (int k = 0; k < c; ++k) sum += row[k];
    if (sum == n) {
      std::copy_n(row, c, m);
      return;
    }
  }
  // A ring of another size: spread the points as evenly as the count allows.
  for (int k = 0; k < c; ++k) m[k] = (k + 1) * n / c - k * n / c;
}

TScBase::TScBase(const TObjectSize& size, TLatheMarks& marks) : TEditBase(size, marks) {
  isBitmap = false;
  bkLoaded = false;
  // Starts in Normal mode; the qualified calls run this class's versions even during construction.
  TScBase::RgModeSet(0);
  TScBase::DispSet();
}

TScBase::~TScBase() = default;

// ---------------------------------------------------------------- view transform

QPointF TScBase::ToScreen(const TDbl2D& q) const {
  // Scales by zoom and the per-axis factors bx and by, puts the origin at (Edit_ZX, Edit_ZY) and
  // subtracts the pan. With q[0] = 0.5, zoom 100, bx 1, Edit_ZX 200 and Edit_X 0 the result is
  // 250.
  const double sx = q[0] * Edit_Zoom * bx + Edit_ZX - Edit_X;
  const double sy = q[1] * Edit_Zoom * by + Edit_ZY - Edit_Y;
  // Adds 0.5 before converting to float, a half-pixel shift; ToScreenRound rounds to the nearest
  // integer instead.
  return QPointF(float(sx + 0.5), float(sy + 0.5));
}

std::array<int, 2> TScBase::ToScreenRound(const TDbl2D& q) const {
  const double sx = q[0] * Edit_Zoom * bx + Edit_ZX - Edit_X;
  const double sy = q[1] * Edit_Zoom * by + Edit_ZY - Edit_Y;
  return {int(std::nearbyint(sx)), int(std::nearbyint(sy))};
}

TDbl2D TScBase::FromScreen(double sx, double sy) const {
  // Inverse of the unrounded mapping, so screen x 250 in the example above gives 0.5.
  return {(sx - Edit_ZX + Edit_X) / (Edit_Zoom * bx), (sy - Edit_ZY + Edit_Y) / (Edit_Zoom * by)};
}

TDbl2D TScBase::ScreenDelta(double x0, double y0, double x1, double y1) const {
  const TDbl2D a = FromScreen(x0, y0), b = FromScreen(x1, y1);
  return {b[0] - a[0], b[1] - a[1]};
}

QRectF TScBase::ViewRect() const {
  // Screen rectangle of the edit-plane square [-1, 1]^2. Taking min and max keeps it right
  // whatever the signs of bx and by; the +1 takes in the last pixel row and column.
  const QPointF a = ToScreen({-1, -1}), b = ToScreen({1, 1});
  const double l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
  const double t = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y());
  return QRectF(QPointF(l, t), QPointF(r + 1, bt + 1));
}

void TScBase::FitView(const TCS& CS) {
  // Bounds cover every point, selected or not.
  double lo[2] = {2, 2}, hi[2] = {-2, -2};
  for (int i = 0; i < CS.CPMaxI; ++i)
    for (int j = 0; j < CS.CPMaxJ; ++j) {
      const TDbl2D q = Project(CS.CP[i][j]);
      for (int a = 0; a < 2; ++a) {
        lo[a] = std::min(lo[a], q[a]);
        hi[a] = std::max(hi[a], q[a]);
      }
    }
  ZOOM_Count = 0;
  // lo > hi only when no point was seen; that case, like a null image, falls back to Default.
  if (lo[0] > hi[0] || Image.isNull()) {
    Default();
    return;
  }
  // The view draws the section on both sides of the axis.
  hi[0] = std::max(std::fabs(lo[0]), std::fabs(hi[0]));
  lo[0] = -hi[0];
  // A tenth of the view stays free around the shape; a shape without extent along an
  // axis leaves that axis to the other.
  constexpr double kFill = 0.9;
  const double w = (hi[0] - lo[0]) * bx, h = (hi[1] - lo[1]) * by;
  double zoom = kZoomMax;
  // A 400 x 300 image and a shape 2 wide and 0.5 high, with bx = by = 1, give min(400*0.9/2,
  // 300*0.9/0.5) = 180.
  if (w > 0) zoom = std::min(zoom, Image.width() * kFill / w);
  if (h > 0) zoom = std::min(zoom, Image.height() * kFill / h);
  Edit_Zoom = std::clamp(zoom, kZoomMin, kZoomMax);
  // Pans the shape's centre to the view centre; after the symmetric widening the horizontal centre
  // is 0.
  Edit_X = float(std::nearbyint((lo[0] + hi[0]) / 2 * Edit_Zoom * bx));
  Edit_Y = float(std::nearbyint((lo[1] + hi[1]) / 2 * Edit_Zoom * by));
}

void TScBase::DispPrepare() {
  // Puts the origin at the image centre and clamps the pan to plus or minus PanExtent() on each
  // axis.
  Edit_ZX = Image.width() / 2.0;
  Edit_ZY = Image.height() / 2.0;
  const int R = PanExtent();
  if (Edit_X > R) Edit_X = float(R);
  if (Edit_X < -R) Edit_X = float(-R);
  if (Edit_Y > R) Edit_Y = float(R);
  if (Edit_Y < -R) Edit_Y = float(-R);
}

void TScBase::DispSet() { DispMoveFull = !Options.SimplifiedDisplay; }

void TScBase::RgModeSet(int i) {
  RgMode = i;
  // Any nonzero i means Warp mode; the frame painter follows the mode.
  D2DRgDisp = i != 0 ? TFramePainter::Warp : TFramePainter::Normal;
}

void TScBase::Setup(const TCS&) { _Grid = Options.Grid; }

void TScBase::Init(const TCS&) { CrSide = 0; }

// ---------------------------------------------------------------- selection

bool TScBase::CheckOne(TCS& CS, float x, float y, bool ss) {
  bool v = false;
  // PickOne sets v to whether the hit selects or deselects. The group spread and stitch update
  // follow that choice, then seams are synced and the selected count refreshed.
  const bool r = PickOne(CS, x, y, ss, v);
  CSGroupSpread(CS, v);
  if (v)
    CSSelStitchOr(CS);
  else
    CSSelStitchAnd(CS);
  SeamSync(CS);
  CSCountSelected(CS);
  return r;
}

void TScBase::CheckM(TCS& CS, float x0, float y0, float x1, float y1, bool ss) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // v is true when the box holds an unselected point, so a box of only selected points deselects
  // them. The box was normalised above, so a drag in any direction works.
  const bool v = BoxAnyUnselected(CS, x0, y0, x1, y1);
  // Without ss the current selection is filled with false before the box applies.
  if (!ss) CSLayerFill(CS, CS.SP, false);
  BoxSelect(CS, x0, y0, x1, y1, v);
  CSGroupSpread(CS, v);
  if (v)
    CSSelStitchOr(CS);
  else
    CSSelStitchAnd(CS);
  SeamSync(CS);
  CSCountSelected(CS);
}

// ---------------------------------------------------------------- edits

void TScBase::EditMove(TCS& CS, const TDbl2D& d) {
  for (int i = 0; i < CS.CPMaxI; ++i) {
    const auto& sp = CS.SP[i];
    const auto& rp = CS.RP[i];
    for (int j = 0; j < CS.CPMaxJ; ++j) {
      // Starts from the snapshot DP, not CP, so d is the total drag since press. Only selected
      // points without an RP flag move, and Unproject turns each 2-D position back into 3-D
      // against its snapshot point.
      if (!sp[j] || rp[j]) continue;
      const TDbl3D& ref = CS.DP[i][j];
      const TDbl2D q = Add2(Project(ref), d);
      CS.CP[i][j] = Unproject(q, ref);
    }
  }
}

void TScBase::RestoreSnapshot(TCS& CS) {
  for (int i = 0; i < CS.CPMaxI; ++i) std::copy_n(CS.DP[i].begin(), CS.CPMaxJ, CS.CP[i].begin());
  CSCountSelected(CS);
}

void TScBase::CSEditAfter(TCS& CS, bool isMod) {
  // Grid snapping and rearrangement apply only to modifying edits. Clamping and seam sync run
  // again after Rearrange so its result is clamped and synced too.
  if (isMod && _Grid > 0) GridSnap(CS);
  CSClamp(CS);
  SeamSync(CS);
  if (isMod) {
    Rearrange(CS);
    CSClamp(CS);
    SeamSync(CS);
  }
  CSCountSelected(CS);
}

void TScBase::CSMove(TCS& CS, float x0, float y0, float x1, float y1) {
  const TDbl2D d = ScreenDelta(x0, y0, x1, y1);
  EditMove(CS, d);
  CSEditAfter(CS, true);
}

void TScBase::CSMoveKey(TCS& CS, int x, int y, bool isGrid) {
  TDbl2D d;
  if (isGrid) {
    // Grid steps are |x|/128 and |y|/128 edit-plane units. Each takes its sign from where a
    // one-pixel screen move lands in the edit plane, so arrows follow the screen even on a flipped
    // axis.
    const TDbl2D D = ScreenDelta(0, 0, signOf(x), signOf(y));
    d = {signOf(D[0]) * std::fabs(x / 128.0), signOf(D[1]) * std::fabs(y / 128.0)};
  } else {
    // Without the grid flag, x and y are screen pixels.
    d = ScreenDelta(0, 0, x, y);
  }
  EditMove(CS, d);
  CSEditAfter(CS, true);
}

int TScBase::EditKey(TCS& CS, int Key, TShiftState Shift) {
  const int g = Options.Grid;
  int a;
  bool grid;
  // With a grid the step is g units of 1/128 (2g with Shift). Without a grid it is 1, or 4 with
  // Shift, in 1/128 units unless Ctrl asks for screen pixels.
  if (g > 0) {
    a = Shift.Shift ? 2 * g : g;
    grid = true;
  } else {
    a = Shift.Shift ? 4 : 1;
    grid = !Shift.Ctrl;
  }
  switch (Key) {
    // Arrow keys return 2; any other key returns 0.
    case kKeyLeft:
      CSMoveKey(CS, -a, 0, grid);
      return 2;
    case kKeyUp:
      CSMoveKey(CS, 0, -a, grid);
      return 2;
    case kKeyRight:
      CSMoveKey(CS, a, 0, grid);
      return 2;
    case kKeyDown:
      CSMoveKey(CS, 0, a, grid);
      return 2;
    default:
      return 0;
  }
}

bool TScBase::EditRotate(TCS& CS, double degree) {
  // Rotates selected, non-RP points about the start frame's pivot. It starts from DP, so each
  // call's angle counts from the press state and is not added to earlier calls.
  const TDbl2D c = CS.R0.rp;
  const double a = degree * 0.017453292519943295;
  const double ca = std::cos(a), sa = std::sin(a);
  for (int i = 0; i < CS.CPMaxI; ++i)
    for (int j = 0; j < CS.CPMaxJ; ++j) {
      if (!CS.SP[i][j] || CS.RP[i][j]) continue;
      const TDbl3D& ref = CS.DP[i][j];
      const TDbl2D p = Sub2(Project(ref), c);
      const TDbl2D q{p[0] * ca - p[1] * sa + c[0], p[0] * sa + p[1] * ca + c[1]};
      CS.CP[i][j] = Unproject(q, ref);
    }
  CSEditAfter(CS, true);
  return true;
}

bool TScBase::EditAlign(TCS& CS, int vh) {
  // A nonzero vh sets each point's v to the pivot's v; zero sets u.
  vh = vh != 0 ? 1 : 0;
  for (int i = 0; i < CS.CPMaxI; ++i)
    for (int j = 0; j < CS.CPMaxJ; ++j) {
      if (!CS.SP[i][j] || CS.RP[i][j]) continue;
      const TDbl3D& ref = CS.DP[i][j];
      TDbl2D q = Project(ref);
      q[vh] = CS.R0.rp[vh];
      CS.CP[i][j] = Unproject(q, ref);
    }
  CSEditAfter(CS, true);
  return true;
}

QString TScBase::LBXYCaption(float x, float y) const {
  const TDbl2D q = FromScreen(x, y);
  auto fmt = [](double value) {
    // Shows each coordinate as 255 - round(128 - 128 * value), three digits with a separate minus:
    // 0 gives 127, 1 gives 255 and -1 gives -001.
    const long long n = 255 - (long long)std::nearbyint(128 - 128 * value);
    QString s = QString::number(n < 0 ? -n : n).rightJustified(3, QLatin1Char('0'));
    return n < 0 ? QStringLiteral("-") + s : s;
  };
  return fmt(q[0]) + QLatin1Char(',') + fmt(q[1]);
}

// ---------------------------------------------------------------- background

bool TScBase::ViewLoadBkImg(const QString& fn) {
  // The flags change only after a successful load.
  if (!LoadBackgroundPicture(fn, bgBitmap)) return false;
  isBitmap = true;
  bkLoaded = true;
  return true;
}

// ---------------------------------------------------------------- rings

void TScBase::ShapeI(TCS& CS, int columns, bool isAll) {
  // n intervals: ring indices 0..n-1 are placed, and index n repeats index 0.
  const int n = CS.CPMaxI - 1;
  // CrSide picks the ring whose selection decides which columns change; it is clamped into range.
  const int side = std::clamp(CrSide, 0, CS.CPMaxI - 1);
  if (n >= 1) {
    for (int j = 0; j < CS.CPMaxJ; ++j) {
      // A column is reshaped when isAll is set, when nothing is counted, or when its point on the
      // side ring is selected.
      if (!(isAll || CS.Count == 0 || CS.SP[side][j])) continue;
      const TDbl3D& p0 = CS.CP[0][j];
      // Radius and height come from ring 0, so that point sets the whole column.
      const double r = std::sqrt(p0[0] * p0[0] + p0[1] * p0[1]);
      const double z = p0[2];
      if (columns == 0) {
        for (int i = 0; i < n; ++i) {
          if (CS.RP[i][j]) continue;
          // n = 4 places points at 0, pi/2, pi and 3pi/2; RP points keep their place.
          const double a = 2 * kPi * i / n;
          CS.CP[i][j] = {r * std::cos(a), r * std::sin(a), z};
        }
      } else {
        // Polygon corners lie on the same circle, with corner c repeating corner 0 so the last
        // side closes.
        const int c = std::clamp(columns, 3, 8);
        double cx[9], cy[9];
        for (int k = 0; k <= c; ++k) {
          const double a = 2 * kPi * k / c;
          cx[k] = r * std::cos(a);
          cy[k] = r * std::sin(a);
        }
        polygonRing(c, n, cx, cy, ringCorners(Options), [&](int i, double x, double y) {
          if (!CS.RP[i][j]) CS.CP[i][j] = {x, y, z};
        });
      }
      CS.CP[n][j] = CS.CP[0][j];
    }
  }
  CSEditAfter(CS, false);
}

void TScBase::ShapeITorus(TCS& CS, int columns) {
  const int I = CS.CPMaxI, J = CS.CPMaxJ;
  const int n = J - 1;
  // The tube's section is the circle with A = CP[0][0] and B = CP[0][CenterJ] as a diameter: t is
  // half their distance and R the distance of their midpoint from the origin.
  const TDbl3D A = CS.CP[0][0], B = CS.CP[0][CS.CenterJ];
  const TDbl3D d{B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  const TDbl3D m{(A[0] + B[0]) / 2, (A[1] + B[1]) / 2, (A[2] + B[2]) / 2};
  const double t = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / 2;
  const double R = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  if (n >= 1 && I >= 2) {
    for (int i = 0; i < I; ++i) {
      // Ring i sits at angle 2 pi i / (I - 1), so ring I - 1 lands on ring 0's angle.
      const double w = 2 * kPi * i / (I - 1);
      const double cw = std::cos(w), sw = std::sin(w);
      if (columns == 0) {
        for (int j = 0; j < J; ++j) {
          if (CS.RP[i][j]) continue;
          // Section angle s: j = 0 starts at radial R - t and height 0, and j = J - 1 reaches 2
          // pi, j = 0's place up to rounding.
          const double s = 2 * kPi * j / n;
          const double e = R - t * std::cos(s);
          CS.CP[i][j] = {e * cw, e * sw, -t * std::sin(s)};
        }
      } else {
        // The section polygon: corner k at radial R - t cos, height -t sin.
        const int c = std::clamp(columns, 3, 8);
        double ce[9], cz[9];
        for (int k = 0; k <= c; ++k) {
          const double a = 2 * kPi * k / c;
          ce[k] = R - t * std::cos(a);
          cz[k] = -t * std::sin(a);
        }
        polygonRing(c, n, ce, cz, ringCorners(Options), [&](int j, double e, double z) {
          if (!CS.RP[i][j]) CS.CP[i][j] = {e * cw, e * sw, z};
        });
        // Closes the polygon section by copying its first point.
        CS.CP[i][J - 1] = CS.CP[i][0];
      }
    }
  }
  CSEditAfter(CS, false);
}

// ---------------------------------------------------------------- mouse protocol

int TScBase::PressCode(const TCS& CS, TShiftState Shift, float X, float Y) const {
  int c;
  // Shift+Ctrl turns corner hits 1..4 into corner pulls 201..204 and keeps other hits. Shift alone
  // gives -1, so the press selects; Alt forces 0, a move; Ctrl adds 100 to hits 0..9.
  if (Shift.Shift && Shift.Ctrl) {
    c = RgChk0(CS, X, Y);
    if (c >= 1 && c <= 4) c += 200;
  } else if (Shift.Shift) {
    c = -1;
  } else if (Shift.Alt) {
    c = 0;
  } else {
    c = RgChk0(CS, X, Y);
    if (Shift.Ctrl && c >= 0 && c <= 9) c += 100;
  }
  return c;
}

int TScBase::HoverCode(const TCS& CS, TShiftState Shift, float X, float Y) const {
  if (RgMode != 0) {
    // -2 means no handle: in Warp mode when Shift is held or no handle is under the pointer.
    if (Shift.Shift) return -2;
    const int c = RgChk1(CS, X, Y);
    return c == -1 ? -2 : c;
  }
  const int c = PressCode(CS, Shift, X, Y);
  if (c != -1) return c;
  // 12 marks a point under the pointer when no frame code applies.
  return HitAny(CS, X, Y) ? 12 : -2;
}

bool TScBase::EditDown(TCS& CS, TShiftState Shift, float X, float Y) {
  if (RgMode != 0) {
    // In Warp mode a handle hit copies R1 into R2, the base for RgWarpDrag; Shift or a miss starts
    // a band.
    if (!Shift.Shift) {
      const int c = RgChk1(CS, X, Y);
      if (c != -1) {
        R2 = CS.R1;
        RangeMode = c;
        return true;
      }
    }
    RangeMode = kRangeBand;
    return false;
  }
  const int c = PressCode(CS, Shift, X, Y);
  // dragAtStart_ tells whether the pointer is at the press point; EditDrag updates it on every
  // move.
  dragAtStart_ = true;
  GestureBegin();
  if (c != -1) {
    // Every Normal-mode path snapshots before RangeMode is set, so EditMove, EditRotate and
    // RestoreSnapshot work from the press state.
    CSSnapshot(CS);
    RangeMode = c;
    return true;
  }
  if (CheckOne(CS, X, Y, Shift.Shift)) {
    CSSnapshot(CS);
    // A picked point starts a move. RgSet with isSetRP rebuilds the frame, its pivot and R0 around
    // the new selection.
    RgSet(CS, true);
    RangeMode = 0;
    return true;
  }
  CSSnapshot(CS);
  RangeMode = kRangeBand;
  return false;
}

void TScBase::EditHover(TCS& CS, TShiftState Shift, float X, float Y) {
  Cursor.CursorSet(CursorForCode(HoverCode(CS, Shift, X, Y)));
}

bool TScBase::EditDrag(TCS& CS, bool ShiftHeld, float X, float Y) {
  const int code = RangeMode;
  dragAtStart_ = X == mx0 && Y == my0;
  if (code == 0) {
    // A move shifts the points from the snapshot, rebuilds the frame around them without touching
    // R0, and moves the pivot by the same drag.
    CSMove(CS, mx0, my0, X, Y);
    RgSet(CS, false);
    RgMove(CS, mx0, my0, X, Y);
    return true;
  }
  if (code == 10) {
    // Code 10 moves the pivot alone.
    RgMove(CS, mx0, my0, X, Y);
    return true;
  }
  if (code >= kWarpCodeFirst && code <= kWarpCodeLast) {
    RgWarpDrag(CS, code, mx0, my0, X, Y);
    return true;
  }
  // Frame drags use the op of their code; any code without one returns false.
  const TFrameOp op = FrameOpFor(code);
  if (op.FTrans) {
    RgModify0(CS, mx0, my0, X, Y, op.FTrans, op.RTrans, ShiftHeld);
    return true;
  }
  return false;
}

bool TScBase::EditUp(TCS& CS, bool ShiftHeld, float X, float Y) {
  const int code = RangeMode;
  if (code == kRangeBand) {
    // (mx1, my1) closes the band; the frame, its pivot and R0 are then rebuilt around the new
    // selection.
    CheckM(CS, mx0, my0, mx1, my1, ShiftHeld);
    RgSet(CS, true);
    Setup(CS);
    return true;
  }
  // A move or frame drag released where it was pressed changes nothing, whatever the
  // rearrangement left in between (the in-between levels are not a function of the pointer
  // alone): the points and the pivot go back to the press.
  const bool edits = code == 0 || (code >= 1 && code <= 299 && code != 10);
  if (edits && dragAtStart_) {
    RestoreSnapshot(CS);
    RgSet(CS, false);
    // RgSet without isSetRP leaves the pivot in Normal mode, so the pivot is set back from R0.
    CS.R1.rp = CS.R0.rp;
    Setup(CS);
    return true;
  }
  if (code == 0 || code == 10) {
    Setup(CS);
    return true;
  }
  if (code >= 1 && code <= 299) {
    // Frame drags keep their result; R1 is rebuilt as the bounds of the edited points, and R0
    // keeps the press frame.
    RgSet(CS, false);
    Setup(CS);
    return true;
  }
  return false;
}

}  // namespace turnel
