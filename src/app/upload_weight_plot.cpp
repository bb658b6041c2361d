#include "app/upload_weight_plot.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <vector>

namespace turnel {

namespace {

constexpr int kSamples = 241;

// "0.25", "0.5", "1", "16", "10000": a side or a weight without trailing zeros.
QString Short(double v) {
  return v >= 1 ? QString::number(std::llround(v)) : QString::number(v, 'g', 4);
}

}  // namespace

TUploadWeightPlot::TUploadWeightPlot(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setToolTip(QStringLiteral(
      "Download weight if scaled in the world to this largest side; past a dashed line that "
      "level stops counting."));
}

void TUploadWeightPlot::setScale(const UploadWeightScale& scale) {
  scale_ = scale;
  update();
}

QRect TUploadWeightPlot::plotArea() const {
  const QFontMetrics fm(font());
  const int left = fm.height() + fm.horizontalAdvance(QStringLiteral("10000")) + 12;
  const int right = fm.horizontalAdvance(QStringLiteral("64 m")) / 2 + 8;
  const int top = 2 * fm.height() + 8;
  const int bottom = 2 * fm.height() + 10;
  return QRect(left, top, std::max(width() - left - right, 10),
               std::max(height() - top - bottom, 10));
}

double TUploadWeightPlot::xOf(double side) const {
  const QRect a = plotArea();
  const double t = std::log(side / kMinSide) / std::log(kMaxSide / kMinSide);
  return a.left() + t * (a.width() - 1);
}

QColor TUploadWeightPlot::curveColor() const { return palette().color(QPalette::Highlight); }

QColor TUploadWeightPlot::markColor() const {
  // An orange that reads on light and dark backgrounds alike.
  return palette().color(QPalette::Base).lightness() < 128 ? QColor(255, 160, 60)
                                                           : QColor(200, 90, 0);
}

void TUploadWeightPlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Base));
  const QColor text = pal.color(QPalette::Text);
  QColor grid = pal.color(QPalette::Mid);
  QColor faint = text;
  faint.setAlphaF(0.65f);
  const QRect a = plotArea();
  const QFontMetrics fm(font());
  if (!scale_.valid) return;

  // The curve, sampled evenly on the log axis, and the range of the weight axis.
  std::vector<UploadWeightAtSide> curve;
  curve.reserve(kSamples);
  double lo = 0, hi = 0;
  for (int k = 0; k < kSamples; ++k) {
    const double side = kMinSide * std::pow(kMaxSide / kMinSide, double(k) / (kSamples - 1));
    curve.push_back(scale_.at(side));
    const double w = curve.back().download;
    if (w > 0) {
      lo = lo > 0 ? std::min(lo, w) : w;
      hi = std::max(hi, w);
    }
  }
  if (!(lo > 0)) lo = hi = 1;
  // The server weight's floor is shown when the curve comes near it.
  const bool showServer = scale_.serverWeight > 0 && lo < 10 * scale_.serverWeight;
  if (showServer) {
    lo = std::min(lo, scale_.serverWeight);
    hi = std::max(hi, scale_.serverWeight);
  }
  const double decadeLo = std::floor(std::log10(lo));
  double decadeHi = std::ceil(std::log10(hi));
  if (decadeHi <= decadeLo) decadeHi = decadeLo + 1;
  // Half a line of room above and below, so that the weight labels stay clear of the
  // side labels and the curve of the frame.
  const int inset = fm.height() / 2;
  const auto yOf = [&](double w) {
    const double t = (std::log10(std::max(w, 1e-12)) - decadeLo) / (decadeHi - decadeLo);
    return a.bottom() - inset - t * (a.height() - 1 - 2 * inset);
  };

  // Grid and labels: the table's sides across, decades (and 2, 5 between) up.
  p.setPen(grid);
  for (const double side : kUploadTableSides) {
    const int x = int(std::lround(xOf(side)));
    p.drawLine(x, a.top(), x, a.bottom());
    const QString label = side == kMaxSide ? QStringLiteral("64 m") : Short(side);
    p.setPen(text);
    p.drawText(QRect(x - 30, a.bottom() + 3, 60, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               label);
    p.setPen(grid);
  }
  for (double d = decadeLo; d <= decadeHi; ++d) {
    for (const double m : {1.0, 2.0, 5.0}) {
      const double w = m * std::pow(10.0, d);
      if (d == decadeHi && m > 1) break;
      const int y = int(std::lround(yOf(w)));
      QColor c = grid;
      if (m > 1) c.setAlphaF(0.4f);
      p.setPen(c);
      p.drawLine(a.left(), y, a.right(), y);
      if (m == 1) {
        p.setPen(text);
        p.drawText(QRect(0, y - fm.height() / 2, a.left() - 5, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, Short(w));
      }
    }
  }
  p.setPen(text);
  p.drawText(QRect(a.left(), a.bottom() + 3 + fm.height(), a.width(), fm.height()),
             Qt::AlignHCenter | Qt::AlignTop,
             QStringLiteral("largest side (m), scaled in the world"));
  p.save();
  p.translate(2, a.center().y());
  p.rotate(-90);
  p.drawText(QRect(-a.height() / 2, 0, a.height(), fm.height()), Qt::AlignCenter,
             QStringLiteral("download weight"));
  p.restore();
  p.drawRect(a.adjusted(0, 0, -1, -1));

  // The server weight: the land impact never drops below it.
  if (showServer) {
    const int y = int(std::lround(yOf(scale_.serverWeight)));
    p.setPen(QPen(faint, 1, Qt::DotLine));
    p.drawLine(a.left(), y, a.right(), y);
    p.drawText(QRect(a.left() + 4, y - fm.height() - 1, a.width() / 2, fm.height()),
               Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("server weight %1").arg(Short(scale_.serverWeight)));
  }

  // The switch sides, labelled over the plot on two rows so that neighbours never meet.
  static const char* const kSwitchLabel[3] = {"medium off", "low off", "lowest off"};
  for (std::size_t k = 0; k < 3; ++k) {
    const double side = scale_.switchSides[k];
    if (side < kMinSide || side > kMaxSide) continue;
    const int x = int(std::lround(xOf(side)));
    p.setPen(QPen(markColor(), 1, Qt::DashLine));
    p.drawLine(x, a.top(), x, a.bottom());
    p.setPen(markColor());
    const int row = k == 1 ? 1 : 0;
    const QString label = QString::fromLatin1(kSwitchLabel[k]);
    const int w = fm.horizontalAdvance(label);
    const int left = std::clamp(x - w / 2, 0, width() - w);
    p.drawText(QRect(left, 2 + row * fm.height(), w, fm.height()), Qt::AlignCenter, label);
  }

  // The curve.
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath path;
  for (std::size_t k = 0; k < curve.size(); ++k) {
    const QPointF pt(xOf(curve[k].side), yOf(curve[k].download));
    if (k == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  p.setPen(QPen(curveColor(), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);

  // The exported size: a dot on the curve.
  if (scale_.exportedSide >= kMinSide && scale_.exportedSide <= kMaxSide) {
    const QPointF pt(xOf(scale_.exportedSide), yOf(scale_.at(scale_.exportedSide).download));
    p.setPen(QPen(pal.color(QPalette::Base), 1.5));
    p.setBrush(text);
    p.drawEllipse(pt, 4.5, 4.5);
    p.setPen(text);
    const QString label =
        QStringLiteral("exported %1 m").arg(QString::number(scale_.exportedSide, 'g', 3));
    const int w = fm.horizontalAdvance(label);
    // Beside the dot, away from the rising curve: below it to the right, else above it to
    // the left.
    const bool right = pt.x() + 8 + w < a.right() && pt.y() + 4 + fm.height() < a.bottom();
    const int x = right ? int(pt.x()) + 8 : int(pt.x()) - 8 - w;
    const int y = right ? int(pt.y()) + 4 : int(pt.y()) - fm.height() - 4;
    p.drawText(QRect(x, y, w, fm.height()), Qt::AlignLeft, label);
  }
}

}  // namespace turnel
