// The paint routine of the edit view and the lathe page's drawing: white sheet,
// background picture, section outline, grid or unit frame, axes, profile with its point
// markers, and the selection frame.
#include "editor/edit_draw.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "editor/sc_turnel.h"

namespace turnel {

namespace {

// Paints the edit view into the page's Image, in layers that each cover the ones before: a white
// sheet, the background picture, the section outline (mesh), the grid or unit frame, the axes, the
// current column's profile with its point markers, and the frame handles. PageDraw sets the order,
// and for the duration it treats the opaque picture as premultiplied so that the painter and the
// direct grid blend both write the same bytes. Grid lines drawn into Image skip QPainter and blend
// pixels straight into the scan lines. LevelColor and PointMarker give every point marker its
// colour, ring, fill and outline.
constexpr double kLineOpacity = 128.0 / 255.0;
constexpr double kAxisOpacity = 200.0 / 255.0;
constexpr double kMeshOpacity = 40.0 / 255.0;
constexpr double kWarpOutlineOpacity = 32.0 / 255.0;

// TColor is read as 0xAARRGGBB, so 0xFF00FF00 is opaque green.
QColor col(TColor c) { return QColor::fromRgba(c); }

void setPen(QPainter& c, TColor colour, double width = 1) {
  QPen pen(col(colour));
  pen.setWidthF(width);
  // The view has no transform, so a cosmetic pen looks the same; the raster engine draws
  // cosmetic lines directly instead of stroking them into polygons.
  pen.setCosmetic(true);
  c.setPen(pen);
}

// A square of side 2h centred on p; with h = 3 it spans from p - 3 to p + 3 on both axes.
QRectF box(const QPointF& p, double h) { return QRectF(p.x() - h, p.y() - h, 2 * h, 2 * h); }

// Clamped to at least 1, so loops that step by it always advance and divisions by it never divide
// by zero.
int viewLevel(const EditorOptions& o) { return std::max(1, o.ViewLevel); }

// Blends one channel: colour c over d at alpha a (0..255).
inline unsigned mixByte(unsigned c, unsigned d, unsigned a) {
  // Adding 127 rounds to the nearest value: c = 255, d = 0, a = 128 gives 32767 / 255 = 128.
  return (c * a + d * (255 - a) + 127) / 255;
}

inline void blendPixel(QRgb* px, QRgb colour, unsigned a) {
  // Alpha is always written as 255, so the picture stays opaque, which is what PageDraw's format
  // switch relies on.
  const QRgb d = *px;
  *px = qRgba(mixByte(qRed(colour), qRed(d), a), mixByte(qGreen(colour), qGreen(d), a),
              mixByte(qBlue(colour), qBlue(d), a), 255);
}

// Axis-parallel hairlines straight into the opaque view bitmap. The raster engine hands
// every tall line of a translucent pen to its thread pool, which makes a dense grid cost
// tens of milliseconds; a direct blend costs well under one.
void blendHLine(QImage& img, double x0, double x1, double y, QRgb colour, unsigned a) {
  // The line falls on the pixel row that contains y, and a row outside the image draws nothing.
  const int row = int(std::floor(y));
  if (row < 0 || row >= img.height()) return;
  // The endpoints are sorted, then clipped to the image; both end pixels are included.
  int a0 = int(std::floor(std::min(x0, x1))), a1 = int(std::floor(std::max(x0, x1)));
  a0 = std::max(a0, 0);
  a1 = std::min(a1, img.width() - 1);
  QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(row));
  for (int x = a0; x <= a1; ++x) blendPixel(line + x, colour, a);
}

void blendVLine(QImage& img, double x, double y0, double y1, QRgb colour, unsigned a) {
  // Works like blendHLine, but on one pixel column across the rows.
  const int col = int(std::floor(x));
  if (col < 0 || col >= img.width()) return;
  int b0 = int(std::floor(std::min(y0, y1))), b1 = int(std::floor(std::max(y0, y1)));
  b0 = std::max(b0, 0);
  b1 = std::min(b1, img.height() - 1);
  for (int y = b0; y <= b1; ++y)
    blendPixel(reinterpret_cast<QRgb*>(img.scanLine(y)) + col, colour, a);
}

}  // namespace

// The tests run in order of precedence. With PrimSpan 4, n = 17 and dividedHorizontal set, level 8
// is green, not red. The PrimSpan != n - 1 test skips prim marks when one prim spans the whole
// column.
TColor LevelColor(const TCS& CS, int j, int n, bool dividedHorizontal) {
  if (CS.PrimSpan > 0 && CS.PrimSpan != n - 1 && dividedHorizontal && j % CS.PrimSpan == 0)
    return 0xFF00FF00u;
  if (j == CS.TopCapRow) return 0xFFFF00FFu;
  if (j % 8 == 0) return 0xFFFF0000u;
  if (j % 4 == 0) return 0xFF0000FFu;
  if (j % 2 == 0) return 0xFF000000u;
  return 0xFF808080u;
}

void PointMarker(QPainter& c, TColor colour, bool locked, bool selected, int group,
                 const QPointF& p, bool square, double s) {
  // Opacity is reset because the frame and axis painters leave the painter translucent.
  c.setOpacity(1.0);
  // Group -1 means no ring; the ring sits one pixel outside the marker in the group's colour.
  if (group != -1) {
    setPen(c, GroupColor(group));
    c.setBrush(Qt::NoBrush);
    if (square)
      c.drawRect(box(p, s + 1));
    else
      c.drawEllipse(box(p, s + 1));
  }
  const QRectF r = box(p, s);
  if (locked || selected) {
    // Locking decides the fill: yellow when locked and selected, cyan when only locked, and the
    // marker's own colour when only selected.
    const TColor fill = locked ? (selected ? 0xFFFFFF00u : 0xFF00FFFFu) : colour;
    c.setPen(Qt::NoPen);
    c.setBrush(col(fill));
    if (square)
      c.drawRect(r);
    else
      c.drawEllipse(r);
  }
  // The outline is drawn last, so it stays visible over the fill.
  setPen(c, colour);
  c.setBrush(Qt::NoBrush);
  if (square)
    c.drawRect(r);
  else
    c.drawEllipse(r);
}

// ---------------------------------------------------------------- TScBase

void TScBase::PageDraw(const TCS& CS, bool full) {
  // An image with no size draws nothing and leaves isImageChanged untouched.
  if (Image.isNull()) return;
  // Everything is drawn over an opaque sheet, so the picture stays opaque and its
  // premultiplied and straight forms are the same bytes; the raster engine blends the
  // premultiplied form much faster.
  Image.fill(0xFFFFFFFFu);
  Image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  {
    // The painter ends with this block, before the format is switched back.
    QPainter c(&Image);
    c.setRenderHint(QPainter::Antialiasing, true);
    if (isBitmap) DrawBackground(c);
    if (full) DrawMesh(CS, c);
    // A positive grid replaces the unit frame; the two are never drawn together.
    if (_Grid > 0)
      DrawGrid(c);
    else
      DrawFrame(c);
    DrawAxes(c);
    DrawPoints(CS, c);
    // The frame handles are drawn last so they lie on top of the points.
    if (D2DRgDisp == TFramePainter::Warp)
      WarpFramePaint(CS, c);
    else
      NormalFramePaint(CS, c);
  }
  Image.reinterpretAsFormat(QImage::Format_ARGB32);
  isImageChanged = true;
}

void TScBase::DrawBackground(QPainter& c) {
  if (bgBitmap.isEmpty()) return;
  c.setOpacity(1.0);
  c.drawImage(ViewRect(), bgBitmap.Image);
}

void TScBase::DrawGrid(QPainter& c) {
  if (_Grid <= 0) return;
  // The -1..1 span is cut into n cells: _Grid 32 gives n = 8, step 0.25 and 9 lines each way. A
  // _Grid above 256 gives n = 0 and no grid.
  const int n = 256 / _Grid;
  if (n <= 0) return;
  const double step = 2.0 / n;
  const QRgb colour = 0xFFC0C0C0u;
  const unsigned a = 128;  // opacity 128/255
  const QPointF lo = ToScreen({-1, -1}), hi = ToScreen({1, 1});
  // Direct blending works only on Image in the premultiplied form PageDraw sets; any other canvas
  // or format goes through the painter.
  if (c.device() != &Image || Image.format() != QImage::Format_ARGB32_Premultiplied) {
    // Another canvas: let the painter draw the lines.
    c.save();
    c.setOpacity(a / 255.0);
    setPen(c, colour);
    for (int i = 0; i <= n; ++i) {
      // One value serves both axes, so the lines fall at the same model coordinates across and
      // down.
      const QPointF p = ToScreen({i * step - 1, i * step - 1});
      c.drawLine(QPointF(p.x(), lo.y()), QPointF(p.x(), hi.y()));
      c.drawLine(QPointF(lo.x(), p.y()), QPointF(hi.x(), p.y()));
    }
    c.restore();
    return;
  }
  QImage* img = &Image;
  for (int i = 0; i <= n; ++i) {
    const double w = i * step - 1;
    const QPointF p = ToScreen({w, w});
    // The blend path is not antialiased; each line snaps to the pixel column or row under it.
    blendVLine(*img, p.x(), lo.y(), hi.y(), colour, a);
    blendHLine(*img, lo.x(), hi.x(), p.y(), colour, a);
  }
}

void TScBase::NormalFramePaint(const TCS& CS, QPainter& c) {
  if (CS.Count < 2) return;
  const TRengeD& R = CS.R1;
  const QPointF p00 = ToScreen(R.r00), p01 = ToScreen(R.r01), p11 = ToScreen(R.r11),
                p10 = ToScreen(R.r10);
  // The first corner is repeated to close the outline, which goes r00, r01, r11, r10.
  const QPointF outline[5] = {p00, p01, p11, p10, p00};
  c.setOpacity(kLineOpacity);
  setPen(c, 0xFF000000u, 3);
  c.setBrush(Qt::NoBrush);
  c.drawPolyline(outline, 5);

  const double s = Options.PointerSize;
  c.setOpacity(1.0);
  setPen(c, 0xFF000000u, 1);
  // R.rp gets an unfilled square, drawn before the brush turns white.
  c.drawRect(box(ToScreen(R.rp), s));
  c.setBrush(QColor(Qt::white));
  // Four corners, then the midpoints of the edges r00-r10, r01-r11, r00-r01 and r10-r11.
  const QPointF handles[8] = {p00,
                              p01,
                              p10,
                              p11,
                              ToScreen(Mul2(Add2(R.r00, R.r10), 0.5)),
                              ToScreen(Mul2(Add2(R.r01, R.r11), 0.5)),
                              ToScreen(Mul2(Add2(R.r00, R.r01), 0.5)),
                              ToScreen(Mul2(Add2(R.r10, R.r11), 0.5))};
  for (const QPointF& h : handles) c.drawRect(box(h, s));
  c.setBrush(Qt::NoBrush);
}

void TScBase::WarpFramePaint(const TCS& CS, QPainter& c) {
  if (CS.Count < 2) return;
  const TRengeD& R = CS.R1;
  const QPointF outline[5] = {ToScreen(R.r00), ToScreen(R.r01), ToScreen(R.r11), ToScreen(R.r10),
                              ToScreen(R.r00)};
  c.setOpacity(kWarpOutlineOpacity);
  setPen(c, 0xFF808080u, 3);
  c.setBrush(Qt::NoBrush);
  c.drawPolyline(outline, 5);

  // Warp handles are twice the size of a point marker.
  const double h = 2.0 * Options.PointerSize;
  c.setOpacity(kLineOpacity);
  c.setBrush(col(0xFF404040u));
  struct Corner {
    const TDbl2D* corner;
    const TDbl2D* a;
    const TDbl2D* b;
  };
  // Each corner is tied by lines to two of the b points, and each b point gets a round handle.
  const Corner corners[4] = {{&R.r00, &R.b0, &R.b2},
                             {&R.r01, &R.b3, &R.b6},
                             {&R.r10, &R.b1, &R.b4},
                             {&R.r11, &R.b5, &R.b7}};
  for (const Corner& k : corners) {
    const QPointF p = ToScreen(*k.corner), pa = ToScreen(*k.a), pb = ToScreen(*k.b);
    setPen(c, 0xFF202020u, 2);
    c.drawLine(p, pa);
    c.drawLine(p, pb);
    setPen(c, 0xFF202020u, 1);
    c.drawRect(box(p, h));
    c.drawEllipse(box(pa, h));
    c.drawEllipse(box(pb, h));
  }
  setPen(c, 0xFF202020u, 1);
  c.setBrush(Qt::NoBrush);
  c.setOpacity(1.0);
}

// ---------------------------------------------------------------- lathe page

void TScTURNEL::DrawFrame(QPainter& c) {
  // The unit square at ±1 in view coordinates, drawn only when there is no grid.
  const QPointF sq[4] = {ToScreen({1, 1}), ToScreen({-1, 1}), ToScreen({-1, -1}),
                         ToScreen({1, -1})};
  c.setOpacity(kLineOpacity);
  setPen(c, 0xFFC0C0C0u);
  c.setBrush(Qt::NoBrush);
  c.drawPolygon(sq, 4);
}

void TScTURNEL::DrawAxes(QPainter& c) {
  c.setOpacity(kAxisOpacity);
  // The vertical axis goes through Project as 3D points; the horizontal pair is drawn straight in
  // 2D.
  const QPointF O = ToScreen(Project({0, 0, 0}));
  setPen(c, AxisColors[4]);
  c.drawLine(O, ToScreen(Project({0, 0, 2})));
  setPen(c, AxisColors[5]);
  c.drawLine(O, ToScreen(Project({0, 0, -2})));
  const long long k8 =
      (long long)std::nearbyint((TurnelRD + 6.243396571406612) / 3.141592653589793 * 4);
  // The double modulo keeps the result in 0..7 for negative values, e.g. -3 becomes 5. Only even
  // results colour the horizontal axes; odd ones leave both grey.
  const int k = int(((k8 % 8) + 8) % 8);
  TColor fwd = 0xFFC0C0C0u, back = 0xFFC0C0C0u;
  switch (k) {
    case 0:
      fwd = AxisColors[0];
      back = AxisColors[1];
      break;
    case 2:
      fwd = AxisColors[2];
      back = AxisColors[3];
      break;
    case 4:
      fwd = AxisColors[1];
      back = AxisColors[0];
      break;
    case 6:
      fwd = AxisColors[3];
      back = AxisColors[2];
      break;
    default:
      break;
  }
  setPen(c, fwd);
  c.drawLine(O, ToScreen({2, 0}));
  setPen(c, back);
  c.drawLine(O, ToScreen({-2, 0}));
}

void TScTURNEL::DrawPoints(const TCS& CS, QPainter& c) {
  const int J = CS.CPMaxJ;
  const int VL = viewLevel(Options);
  const auto& col = CS.CP[CrSide];
  QPointF pts[kGridMax + 1];
  int n = 0;
  // last is the largest multiple of VL not above J - 2, and the top level is then added. J = 9, VL
  // = 4 gives levels 0, 4 and 8; with VL = 1 it gives 0..8.
  const int last = ((J - 2) / VL) * VL;
  for (int j = 0; j <= last && j < J; j += VL) pts[n++] = ToScreen(Project(col[j]));
  if (last != J - 1) pts[n++] = ToScreen(Project(col[J - 1]));
  c.setOpacity(1.0);
  setPen(c, 0xFF000000u);
  c.setBrush(Qt::NoBrush);
  c.drawPolyline(pts, n);

  const double s = Options.PointerSize;
  // Every level gets a marker whatever ViewLevel is; squares mark even levels of even columns.
  for (int j = 0; j < J; ++j) {
    PointMarker(c, LevelColor(CS, j, J, Options.DividedHorizontal), CS.RP[CrSide][j],
                CS.SP[CrSide][j], CS.GP[CrSide][j], ToScreen(Project(col[j])),
                CrSide % 2 == 0 && j % 2 == 0, s);
  }
}

void TScTURNEL::DrawMesh(const TCS& CS, QPainter& c) {
  // A plane has no outline.
  if (CS.ScType == SCTYPE_PLANE) return;
  const int I = CS.CPMaxI, J = CS.CPMaxJ;
  int b = viewLevel(Options);
  // The step shrinks so that at least four segments are drawn; fewer than four levels give 0 here,
  // which the next line raises to 1.
  if ((J - 1) / b < 4) b = (J - 1) / 4;
  if (b < 1) b = 1;
  // The column half a turn away among the I - 1 distinct columns: I = 17 and CrSide 3 give (3 + 8)
  // % 16 = 11.
  const int o = (CrSide + (I - 1) / 2) % (I - 1);
  const auto& cur = CS.CP[CrSide];
  const auto& opp = CS.CP[o];
  // The opposite column's profile with x negated, drawn on the other side of the axis.
  auto mirrored = [&](int j) {
    const TDbl2D q = Project(opp[j]);
    return ToScreen({-q[0], q[1]});
  };
  QPointF pts[2 * kGridMax + 2];
  int n = 0;
  c.setOpacity(kMeshOpacity);
  setPen(c, 0xFF000000u);
  c.setBrush(Qt::NoBrush);
  // nb is the largest multiple of b not above J - 1.
  const int nb = ((J - 1) / b) * b;
  switch (CS.ScType) {
    case SCTYPE_SPHERE:
      for (int j = 0; j <= J - 2; j += b) pts[n++] = ToScreen(Project(cur[j]));
      // Runs down the mirrored side and stops at b; drawPolygon closes the outline back to level
      // 0.
      for (int j = nb; j >= b; j -= b) pts[n++] = mirrored(j);
      c.drawPolygon(pts, n);
      break;
    case SCTYPE_CYLINDER:
      for (int j = 0; j <= nb; j += b) pts[n++] = ToScreen(Project(cur[j]));
      for (int j = nb; j >= 0; j -= b) pts[n++] = mirrored(j);
      c.drawPolygon(pts, n);
      break;
    case SCTYPE_TORUS: {
      // A torus gives two separate closed loops, one for each side of the axis, each with m
      // points.
      const int m = (J - 1) / b;
      for (int k = 0; k < m; ++k) pts[n++] = ToScreen(Project(cur[k * b]));
      c.drawPolygon(pts, n);
      n = 0;
      for (int k = 0; k < m; ++k) pts[n++] = mirrored(k * b);
      c.drawPolygon(pts, n);
      break;
    }
    default:
      break;
  }
}

}  // namespace turnel
