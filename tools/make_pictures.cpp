// Draws the program's pictures: the sixteen 32 x 32 edit-view cursors, the program icon
// in several sizes and the 512 x 256 splash picture. Everything is plain QPainter work,
// so the pictures can be redrawn at any time:
//   make_pictures <resources folder>
// writes <folder>/cursors/<NAME>.png and <folder>/pictures/{splash,icon_<size>}.png.
// The PNGs are committed; the program only reads them back through the resource file.
//   make_pictures --hicolor <folder> <name>
// writes the desktop icon theme's copies of the icon, drawn by the build for installation:
// <folder>/<N>x<N>/apps/<name>.png at the usual sizes and <folder>/scalable/apps/<name>.svg.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

// A shape drawn as a cursor: `body` filled, with an outline around it wide enough that
// slanted edges keep a solid pixel of contrast on any background.
void drawCursorShape(QPainter& p, const QPainterPath& body, const QColor& fill, const QColor& edge) {
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPathStroker stroker;
  stroker.setWidth(2.8);
  stroker.setJoinStyle(Qt::MiterJoin);
  stroker.setMiterLimit(3.0);
  const QPainterPath outline = stroker.createStroke(body).united(body);
  p.fillPath(outline, edge);
  p.fillPath(body, fill);
}

// Double-headed arrow along +x, centred at the origin: half length `half`, arrow heads
// `head` long and `wing` wide each side, shaft `shaft` wide each side.
QPainterPath doubleArrow(double half, double head, double wing, double shaft) {
  QPolygonF poly;
  poly << QPointF(-half, 0) << QPointF(-half + head, -wing) << QPointF(-half + head, -shaft)
       << QPointF(half - head, -shaft) << QPointF(half - head, -wing) << QPointF(half, 0)
       << QPointF(half - head, wing) << QPointF(half - head, shaft) << QPointF(-half + head, shaft)
       << QPointF(-half + head, wing) << QPointF(-half, 0);
  QPainterPath path;
  path.addPolygon(poly);
  path.closeSubpath();
  return path;
}

QPainterPath placed(const QPainterPath& path, double angleDeg, QPointF centre) {
  QTransform t;
  t.translate(centre.x(), centre.y());
  t.rotate(angleDeg);
  return t.map(path);
}

// The ordinary pointer with its tip on pixel (0, 0), drawn pixel by pixel so that it
// stays crisp: 'B' edge, 'F' body.
QImage arrowCursor(const QColor& fill, const QColor& edge) {
  static const char* const rows[] = {
      "B",           "BB",          "BFB",         "BFFB",        "BFFFB",
      "BFFFFB",      "BFFFFFB",     "BFFFFFFB",    "BFFFFFFFB",   "BFFFFFFFFB",
      "BFFFFFFFFFB", "BFFFFFFBBBBB", "BFFFBFFB",   "BFFBBFFB",    "BFB BFFB",
      "BB   BFFB",   "B     BFFB",  "      BFFB",  "       BB",
  };
  QImage img = blank(32, 32);
  for (int y = 0; y < int(std::size(rows)); ++y)
    for (int x = 0; rows[y][x] != 0; ++x) {
      if (rows[y][x] == 'B') img.setPixelColor(x, y, edge);
      if (rows[y][x] == 'F') img.setPixelColor(x, y, fill);
    }
  return img;
}

// Straight double arrows of the range frame (black, white edge), centred on (11, 11).
QImage frameArrowCursor(double angleDeg) {
  QImage img = blank(32, 32);
  QPainter p(&img);
  const bool diagonal = std::fmod(std::abs(angleDeg), 90.0) != 0.0;
  const double half = diagonal ? 12.0 : 10.5;
  drawCursorShape(p, placed(doubleArrow(half, 5.0, 4.6, 1.2), angleDeg, QPointF(11.5, 11.5)),
                  Qt::black, Qt::white);
  return img;
}

// Move cursor: a four-way arrow centred on (11, 11).
QImage moveCursor() {
  QImage img = blank(32, 32);
  QPainter p(&img);
  const QPainterPath arrow = doubleArrow(10.5, 4.5, 4.0, 1.2);
  const QPainterPath body = placed(arrow, 0, QPointF(11.5, 11.5)).united(placed(arrow, 90, QPointF(11.5, 11.5)));
  drawCursorShape(p, body, Qt::black, Qt::white);
  return img;
}

// Warp handle cursors: white double arrows with a black edge and a small square handle
// at the centre, so that they read differently from the frame's own arrows.
QImage warpArrowCursor(double angleDeg) {
  QImage img = blank(32, 32);
  QPainter p(&img);
  const bool diagonal = std::fmod(std::abs(angleDeg), 90.0) != 0.0;
  const double half = diagonal ? 12.0 : 10.5;
  drawCursorShape(p, placed(doubleArrow(half, 5.0, 4.6, 1.2), angleDeg, QPointF(11.5, 11.5)),
                  Qt::white, Qt::black);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::black);
  p.setBrush(QColor(0, 120, 255));
  p.drawRect(QRect(9, 9, 4, 4));
  return img;
}

// A thick arc from angle a0 to a1 (degrees, screen orientation: y down) around `c`,
// with an arrow head at the a1 end and, when `both`, at the a0 end too.
QPainterPath arcArrow(QPointF c, double r, double a0, double a1, bool both, double width,
                      double head, double wing) {
  auto at = [&](double deg) {
    const double a = deg * kPi / 180.0;
    return QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
  };
  // Tangent of increasing angle at `deg` (unit length).
  auto tangent = [&](double deg) {
    const double a = deg * kPi / 180.0;
    return QPointF(-std::sin(a), std::cos(a));
  };
  const double sweepSign = a1 > a0 ? 1.0 : -1.0;
  // Shorten the arc under the heads so the heads' tips end where the arc would.
  const double headDeg = head / r * 180.0 / kPi;
  const double s0 = both ? a0 + sweepSign * headDeg * 0.8 : a0;
  const double s1 = a1 - sweepSign * headDeg * 0.8;

  QPainterPath arc;
  arc.moveTo(at(s0));
  const int steps = 48;
  for (int k = 1; k <= steps; ++k) arc.lineTo(at(s0 + (s1 - s0) * k / steps));
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::FlatCap);
  QPainterPath body = stroker.createStroke(arc);

  auto addHead = [&](double base, double dirSign) {
    const QPointF b = at(base);
    const QPointF t = tangent(base) * dirSign;
    const QPointF n(-t.y(), t.x());
    QPolygonF tri;
    tri << b + n * wing << b + t * head << b - n * wing << b + n * wing;
    QPainterPath hp;
    hp.addPolygon(tri);
    hp.closeSubpath();
    body = body.united(hp);
  };
  addHead(s1, sweepSign);
  if (both) addHead(s0, -sweepSign);
  return body.simplified();
}

// Rotation handle: a circular arrow round (14, 14).
QImage turnCursor() {
  QImage img = blank(32, 32);
  QPainter p(&img);
  const QPainterPath body = arcArrow(QPointF(14.5, 14.5), 8.0, -60, 215, false, 2.6, 6.5, 4.6);
  drawCursorShape(p, body, Qt::black, Qt::white);
  // A dot marks the turning centre, the hot spot.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(13, 13, 3, 3), Qt::white);
  p.fillRect(QRect(14, 14, 1, 1), Qt::black);
  return img;
}

// Rotation at a corner of the frame: a curved double arrow through (16, 16), bulging
// towards the corner; `mirrored` gives the other diagonal.
QImage cornerTurnCursor(bool mirrored) {
  QImage img = blank(32, 32);
  QPainter p(&img);
  const double r = 15.0;
  const double d = r / std::sqrt(2.0);
  // Centre lies south-east of the hot spot, so the arc's middle (at 225 degrees) is it.
  QPainterPath body = arcArrow(QPointF(16.5 + d, 16.5 + d), r, 225 - 48, 225 + 48, true, 2.6, 6.0, 4.6);
  if (mirrored) {
    QTransform m;
    m.translate(33.0, 0);
    m.scale(-1, 1);
    body = m.map(body);
  }
  drawCursorShape(p, body, Qt::black, Qt::white);
  return img;
}

// Capsule (stadium) from a to b, `w` wide.
QPainterPath capsule(QPointF a, QPointF b, double w) {
  QPainterPath line;
  line.moveTo(a);
  line.lineTo(b);
  QPainterPathStroker s;
  s.setWidth(w);
  s.setCapStyle(Qt::RoundCap);
  return s.createStroke(line);
}

// Open hand, fingers spread, ready to grab.
QImage openHandCursor() {
  QImage img = blank(32, 32);
  QPainter p(&img);
  QPainterPath body;
  body.addRoundedRect(QRectF(7.5, 13.5, 17.0, 15.0), 5.5, 5.5);
  // Fingers 3.5 wide with a one-pixel gap, so that their edges draw a line between them.
  body = body.united(capsule(QPointF(10.0, 16.0), QPointF(9.0, 5.8), 3.5));
  body = body.united(capsule(QPointF(14.4, 15.0), QPointF(14.0, 3.3), 3.5));
  body = body.united(capsule(QPointF(18.6, 15.0), QPointF(19.0, 4.0), 3.5));
  body = body.united(capsule(QPointF(22.4, 17.0), QPointF(23.6, 8.0), 3.3));
  body = body.united(capsule(QPointF(10.5, 23.0), QPointF(2.8, 9.0), 3.6));
  drawCursorShape(p, body.simplified(), Qt::white, Qt::black);
  return img;
}

// Closed hand, holding on while the view is dragged.
QImage closedHandCursor() {
  QImage img = blank(32, 32);
  QPainter p(&img);
  QPainterPath body;
  body.addRoundedRect(QRectF(7.5, 5.5, 17.0, 18.0), 5.5, 5.5);
  // Curled fingers: four knuckles along the top edge, the hot spot above the second gap.
  for (int k = 0; k < 4; ++k) {
    const double x = 9.6 + k * 4.5;
    body = body.united(capsule(QPointF(x, 3.6), QPointF(x, 8.0), 3.5));
  }
  drawCursorShape(p, body.simplified(), Qt::white, Qt::black);
  // The thumb folded over the fingers.
  drawCursorShape(p, capsule(QPointF(6.0, 12.0), QPointF(17.0, 12.5), 3.6), Qt::white, Qt::black);
  return img;
}

// Height-to-radius profile of the vase drawn on the icon and the splash picture.
double vaseRadius(double t) {
  // t = 0 at the foot, 1 at the lip.
  const double belly = 0.62 * std::exp(-std::pow((t - 0.36) / 0.30, 2.0));
  const double lip = 0.26 * std::exp(-std::pow((t - 1.0) / 0.10, 2.0));
  return 0.20 + belly + lip - 0.06 * t;
}

// A turned vase as a wire grid: `rings` levels, `meridians` columns, each line its own path;
// the far half apart, so that it can be drawn first and fainter.
struct VaseWire {
  std::vector<QPainterPath> back;
  std::vector<QPainterPath> front;
};

VaseWire vaseWire(QPointF foot, double height, double width, int rings, int meridians) {
  const double tilt = 0.22;  // ellipse height / width: seen from slightly above
  auto point = [&](double t, double angle) {
    const double r = vaseRadius(t) * width * 0.5;
    return QPointF(foot.x() + r * std::cos(angle), foot.y() - t * height + r * std::sin(angle) * tilt);
  };
  const int steps = 72;
  auto ring = [&](double t, bool far) {
    QPainterPath path;
    const double a0 = far ? kPi : 0.0;
    for (int k = 0; k <= steps / 2; ++k) {
      const QPointF q = point(t, a0 + kPi * k / (steps / 2));
      if (k == 0) path.moveTo(q); else path.lineTo(q);
    }
    return path;
  };
  auto meridian = [&](double angle) {
    QPainterPath path;
    for (int k = 0; k <= steps; ++k) {
      const QPointF q = point(double(k) / steps, angle);
      if (k == 0) path.moveTo(q); else path.lineTo(q);
    }
    return path;
  };
  VaseWire wire;
  for (int r = 0; r <= rings; ++r) wire.back.push_back(ring(double(r) / rings, true));
  for (int m = 0; m < meridians; ++m) {
    const double a = 2 * kPi * m / meridians;
    if (std::sin(a) < 0) wire.back.push_back(meridian(a));
  }
  for (int r = 0; r <= rings; ++r) wire.front.push_back(ring(double(r) / rings, false));
  for (int m = 0; m < meridians; ++m) {
    const double a = 2 * kPi * m / meridians;
    if (std::sin(a) >= 0) wire.front.push_back(meridian(a));
  }
  return wire;
}

void drawVase(QPainter& p, QPointF foot, double height, double width, int rings, int meridians,
              const QColor& front, const QColor& back, double penWidth) {
  const VaseWire wire = vaseWire(foot, height, width, rings, meridians);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(Qt::NoBrush);
  // Far half first, fainter, so the near lines cover it.
  p.setPen(QPen(back, penWidth));
  for (const QPainterPath& path : wire.back) p.drawPath(path);
  p.setPen(QPen(front, penWidth));
  for (const QPainterPath& path : wire.front) p.drawPath(path);
}

// The vase's outline, for a shaded fill.
QPainterPath vaseOutline(QPointF foot, double height, double width) {
  const int steps = 96;
  QPainterPath outline;
  for (int k = 0; k <= steps; ++k) {
    const double t = double(k) / steps;
    const QPointF q(foot.x() + vaseRadius(t) * width * 0.5, foot.y() - t * height);
    if (k == 0) outline.moveTo(q); else outline.lineTo(q);
  }
  for (int k = steps; k >= 0; --k) {
    const double t = double(k) / steps;
    outline.lineTo(QPointF(foot.x() - vaseRadius(t) * width * 0.5, foot.y() - t * height));
  }
  outline.closeSubpath();
  return outline;
}

// Light in the middle-left, dark at both edges: the vase looks round.
QLinearGradient vaseShade(QPointF foot, double width, const QColor& light, const QColor& dark) {
  QLinearGradient g(foot.x() - width * 0.5, 0, foot.x() + width * 0.5, 0);
  g.setColorAt(0.0, dark);
  g.setColorAt(0.35, light);
  g.setColorAt(1.0, dark);
  return g;
}

// The vase as a shaded solid: a horizontal gradient fill of its outline.
void fillVase(QPainter& p, QPointF foot, double height, double width, const QColor& light,
              const QColor& dark) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillPath(vaseOutline(foot, height, width), vaseShade(foot, width, light, dark));
}

// The icon's parts, in the 256 x 256 frame, shared by the bitmaps and the scalable picture.
namespace icon {
const QPointF kVaseFoot(128, 206);
constexpr double kVaseHeight = 176;
constexpr double kVaseWidth = 150;
const QColor kVaseLight(250, 196, 120);
const QColor kVaseDark(168, 84, 36);
const QColor kWire(255, 255, 255, 230);
constexpr double kWirePen = 3.0;
constexpr int kRings = 8;
constexpr int kMeridians = 12;

QPainterPath tile() {
  QPainterPath path;
  path.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
  return path;
}
QLinearGradient tileShade() {
  QLinearGradient bg(0, 8, 0, 248);
  bg.setColorAt(0.0, QColor(44, 92, 160));
  bg.setColorAt(1.0, QColor(14, 30, 66));
  return bg;
}
const QColor kTileEdge(255, 255, 255, 70);
constexpr double kTileEdgePen = 4;

// The wheel under the vase.
const QPointF kWheelCentre(128, 212);
constexpr double kWheelRx = 96;
constexpr double kWheelRy = 20;
QPainterPath wheel() {
  QPainterPath path;
  path.addEllipse(kWheelCentre, kWheelRx, kWheelRy);
  return path;
}
QRadialGradient wheelShade() {
  QRadialGradient g(QPointF(128, 214), 100);
  g.setColorAt(0.0, QColor(200, 200, 210));
  g.setColorAt(1.0, QColor(110, 110, 125));
  return g;
}
const QColor kWheelEdge(40, 40, 50);
constexpr double kWheelEdgePen = 3;
}  // namespace icon

QImage iconPicture(int size) {
  // Drawn at 256 and scaled down, so that every size has the same proportions; larger
  // sizes are drawn at their own size.
  const int canvas = std::max(size, 256);
  QImage big = blank(canvas, canvas);
  {
    QPainter p(&big);
    p.scale(canvas / 256.0, canvas / 256.0);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath tile = icon::tile();
    p.fillPath(tile, icon::tileShade());
    p.setPen(QPen(icon::kTileEdge, icon::kTileEdgePen));
    p.drawPath(tile);
    p.setPen(QPen(icon::kWheelEdge, icon::kWheelEdgePen));
    p.setBrush(icon::wheelShade());
    p.drawEllipse(icon::kWheelCentre, icon::kWheelRx, icon::kWheelRy);
    fillVase(p, icon::kVaseFoot, icon::kVaseHeight, icon::kVaseWidth, icon::kVaseLight,
             icon::kVaseDark);
    drawVase(p, icon::kVaseFoot, icon::kVaseHeight, icon::kVaseWidth, icon::kRings,
             icon::kMeridians, icon::kWire, QColor(255, 255, 255, 0), icon::kWirePen);
  }
  if (size == canvas) return big;
  return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// --- The icon as SVG ------------------------------------------------------------------------
// The same parts as iconPicture(), written as SVG elements: the scalable icon of the desktop.

QString svgNumber(double v) {
  QString text = QString::number(v, 'f', 2);
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// A subpath that ends where it began is closed (as closeSubpath() leaves it), so that the
// stroke joins there instead of ending in two caps.
QString svgPathData(const QPainterPath& path) {
  QString d;
  QPointF start;
  for (int k = 0; k < path.elementCount(); ++k) {
    const QPainterPath::Element e = path.elementAt(k);
    const bool subpathEnds = k + 1 == path.elementCount() || path.elementAt(k + 1).isMoveTo();
    if (e.isMoveTo()) {
      start = QPointF(e.x, e.y);
      d += QStringLiteral("M%1 %2").arg(svgNumber(e.x), svgNumber(e.y));
    } else if (e.isLineTo() && subpathEnds && QPointF(e.x, e.y) == start) {
      d += u'Z';
    } else if (e.isLineTo()) {
      d += QStringLiteral("L%1 %2").arg(svgNumber(e.x), svgNumber(e.y));
    } else if (e.isCurveTo() && k + 2 < path.elementCount()) {
      const QPainterPath::Element c2 = path.elementAt(k + 1);
      const QPainterPath::Element to = path.elementAt(k + 2);
      d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
               .arg(svgNumber(e.x), svgNumber(e.y), svgNumber(c2.x), svgNumber(c2.y),
                    svgNumber(to.x), svgNumber(to.y));
      k += 2;
    }
  }
  return d;
}

// Colour and opacity attributes for `what` ("fill" or "stroke").
QString svgPaint(const char* what, const QColor& c) {
  QString text = QStringLiteral("%1=\"%2\"").arg(QLatin1String(what), c.name(QColor::HexRgb));
  if (c.alpha() != 255)
    text += QStringLiteral(" %1-opacity=\"%2\"").arg(QLatin1String(what), svgNumber(c.alphaF()));
  return text;
}

QString svgStops(const QGradient& g) {
  QString text;
  for (const auto& [at, colour] : g.stops()) {
    text += QStringLiteral("      <stop offset=\"%1\" stop-color=\"%2\"")
                .arg(svgNumber(at), colour.name(QColor::HexRgb));
    if (colour.alpha() != 255)
      text += QStringLiteral(" stop-opacity=\"%1\"").arg(svgNumber(colour.alphaF()));
    text += QStringLiteral("/>\n");
  }
  return text;
}

QString svgLinear(const char* id, const QLinearGradient& g) {
  return QStringLiteral(
             "    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" x1=\"%2\" "
             "y1=\"%3\" x2=\"%4\" y2=\"%5\">\n%6    </linearGradient>\n")
      .arg(QLatin1String(id), svgNumber(g.start().x()), svgNumber(g.start().y()),
           svgNumber(g.finalStop().x()), svgNumber(g.finalStop().y()), svgStops(g));
}

QString svgRadial(const char* id, const QRadialGradient& g) {
  return QStringLiteral(
             "    <radialGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" cx=\"%2\" "
             "cy=\"%3\" r=\"%4\">\n%5    </radialGradient>\n")
      .arg(QLatin1String(id), svgNumber(g.center().x()), svgNumber(g.center().y()),
           svgNumber(g.radius()), svgStops(g));
}

QByteArray iconSvg() {
  // QPen's default ends and joins: square caps, bevel joins.
  const QString stroke = QStringLiteral(" stroke-linecap=\"square\" stroke-linejoin=\"bevel\"");
  QString svg = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 256 256\">\n"
      "  <defs>\n");
  svg += svgLinear("tile", icon::tileShade());
  svg += svgRadial("wheel", icon::wheelShade());
  svg += svgLinear("vase", vaseShade(icon::kVaseFoot, icon::kVaseWidth, icon::kVaseLight,
                                     icon::kVaseDark));
  svg += QStringLiteral("  </defs>\n");
  const QString tile = svgPathData(icon::tile());
  svg += QStringLiteral("  <path d=\"%1\" fill=\"url(#tile)\"/>\n").arg(tile);
  svg += QStringLiteral("  <path d=\"%1\" fill=\"none\" %2 stroke-width=\"%3\"%4/>\n")
             .arg(tile, svgPaint("stroke", icon::kTileEdge), svgNumber(icon::kTileEdgePen), stroke);
  svg += QStringLiteral("  <path d=\"%1\" fill=\"url(#wheel)\" %2 stroke-width=\"%3\"%4/>\n")
             .arg(svgPathData(icon::wheel()), svgPaint("stroke", icon::kWheelEdge),
                  svgNumber(icon::kWheelEdgePen), stroke);
  svg += QStringLiteral("  <path d=\"%1\" fill=\"url(#vase)\"/>\n")
             .arg(svgPathData(vaseOutline(icon::kVaseFoot, icon::kVaseHeight, icon::kVaseWidth)));
  // The far half of the wire is fully transparent on the icon: only the near half is drawn,
  // each line on its own as the painter draws it.
  const VaseWire wire = vaseWire(icon::kVaseFoot, icon::kVaseHeight, icon::kVaseWidth,
                                 icon::kRings, icon::kMeridians);
  svg += QStringLiteral("  <g fill=\"none\" %1 stroke-width=\"%2\"%3>\n")
             .arg(svgPaint("stroke", icon::kWire), svgNumber(icon::kWirePen), stroke);
  for (const QPainterPath& path : wire.front)
    svg += QStringLiteral("    <path d=\"%1\"/>\n").arg(svgPathData(path));
  svg += QStringLiteral("  </g>\n</svg>\n");
  return svg.toUtf8();
}

QImage splashPicture() {
  QImage img(512, 256, QImage::Format_ARGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  QLinearGradient bg(0, 0, 512, 256);
  bg.setColorAt(0.0, QColor(26, 54, 104));
  bg.setColorAt(1.0, QColor(8, 16, 36));
  p.fillRect(img.rect(), bg);
  // A faint floor grid in perspective.
  p.setPen(QPen(QColor(120, 170, 255, 40), 1));
  for (int k = 0; k <= 16; ++k) {
    const double x = -256 + k * 64.0;
    p.drawLine(QPointF(256 + x * 0.25, 170), QPointF(256 + x * 1.6, 256));
  }
  for (int k = 0; k < 6; ++k) {
    const double y = 170 + 86 * std::pow(k / 5.0, 1.6);
    p.drawLine(QPointF(0, y), QPointF(512, y));
  }
  // The turned vase, half solid, half wire, on its wheel.
  QRadialGradient wheel(QPointF(118, 222), 90);
  wheel.setColorAt(0.0, QColor(190, 190, 200));
  wheel.setColorAt(1.0, QColor(90, 90, 105));
  p.setPen(QPen(QColor(20, 20, 30), 2));
  p.setBrush(wheel);
  p.drawEllipse(QPointF(118, 222), 84, 16);
  fillVase(p, QPointF(118, 216), 190, 130, QColor(245, 190, 115), QColor(150, 72, 30));
  drawVase(p, QPointF(118, 216), 190, 130, 12, 16, QColor(255, 255, 255, 200),
           QColor(255, 255, 255, 60), 1.2);

  p.setPen(Qt::white);
  QFont title("DejaVu Sans", 10, QFont::Bold);
  title.setPixelSize(56);
  title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  p.setFont(title);
  p.drawText(QRectF(220, 40, 290, 80), Qt::AlignLeft | Qt::AlignVCenter, "TURNEL");
  QFont sub("DejaVu Sans", 10);
  sub.setPixelSize(17);
  p.setFont(sub);
  p.setPen(QColor(255, 214, 150));
  p.drawText(QRectF(222, 116, 290, 28), Qt::AlignLeft | Qt::AlignVCenter,
             "- Sculpted Prim / Mesh Maker -");
  QFont small("DejaVu Sans", 10);
  small.setPixelSize(13);
  p.setFont(small);
  p.setPen(QColor(200, 215, 240));
  p.drawText(QRectF(222, 150, 280, 20), Qt::AlignLeft | Qt::AlignVCenter, "Version 4");
  QFont maker("DejaVu Sans", 10, QFont::Bold);
  maker.setPixelSize(14);
  maker.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  p.setFont(maker);
  p.setPen(QColor(230, 235, 245));
  p.drawText(QRectF(222, 214, 280, 24), Qt::AlignLeft | Qt::AlignVCenter, "ORVAE PROJECT");
  // A thin frame keeps the borderless window's edge visible on light desktops.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 90), 1));
  p.drawRect(QRectF(0.5, 0.5, 511, 255));
  return img;
}

bool save(const QImage& img, const QString& path) {
  if (!img.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// The icon at the sizes desktops look for, and as SVG.
int writeHicolor(const char* folder, const char* name) {
  const QDir out(QString::fromLocal8Bit(folder));
  const QString base = QString::fromLocal8Bit(name);
  bool ok = true;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const QString dir = QStringLiteral("%1x%1/apps").arg(size);
    ok &= out.mkpath(dir) && save(iconPicture(size), out.filePath(dir + u'/' + base + ".png"));
  }
  QFile svg(out.filePath(QStringLiteral("scalable/apps/") + base + ".svg"));
  if (!out.mkpath("scalable/apps") || !svg.open(QIODevice::WriteOnly) ||
      svg.write(iconSvg()) < 0 || !svg.flush()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc == 4 && QByteArray(argv[1]) == "--hicolor") return writeHicolor(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: make_pictures <resources folder>\n"
                 "       make_pictures --hicolor <icon theme folder> <icon name>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath("cursors") || !out.mkpath("pictures")) {
    std::fprintf(stderr, "cannot create folders under %s\n", argv[1]);
    return 1;
  }
  struct Entry {
    const char* name;
    std::function<QImage()> draw;
  };
  const Entry cursors[] = {
      {"ARROWW", [] { return arrowCursor(Qt::white, Qt::black); }},
      {"ARROWB", [] { return arrowCursor(Qt::black, Qt::white); }},
      {"ROTURN", [] { return turnCursor(); }},
      {"RONWSE", [] { return cornerTurnCursor(false); }},
      {"RONESW", [] { return cornerTurnCursor(true); }},
      {"HANDO", [] { return openHandCursor(); }},
      {"HANDC", [] { return closedHandCursor(); }},
      {"BTNWSE", [] { return warpArrowCursor(45); }},
      {"BTNESW", [] { return warpArrowCursor(-45); }},
      {"BTNS", [] { return warpArrowCursor(90); }},
      {"BTEW", [] { return warpArrowCursor(0); }},
      {"CRALL", [] { return moveCursor(); }},
      {"CRNWSE", [] { return frameArrowCursor(45); }},
      {"CRNESW", [] { return frameArrowCursor(-45); }},
      {"CRNS", [] { return frameArrowCursor(90); }},
      {"CREW", [] { return frameArrowCursor(0); }},
  };
  bool ok = true;
  for (const Entry& e : cursors)
    ok &= save(e.draw(), out.filePath(QString("cursors/%1.png").arg(e.name)));
  for (int size : {16, 32, 48, 64, 256})
    ok &= save(iconPicture(size), out.filePath(QString("pictures/icon_%1.png").arg(size)));
  ok &= save(splashPicture(), out.filePath("pictures/splash.png"));
  return ok ? 0 : 1;
}
