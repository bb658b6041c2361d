// The download weight of the checked set against the object's largest side, as the object
// is scaled in the world: a log-scaled side axis from 0.25 m to 64 m, the curve, the
// server weight's floor, the sides past which a lower level no longer counts, and the
// exported size.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include "upload/upload_weight.h"

namespace turnel {

class TUploadWeightPlot : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMinSide = 0.25;
  static constexpr double kMaxSide = 64;

  explicit TUploadWeightPlot(QWidget* parent = nullptr);

  void setScale(const UploadWeightScale& scale);
  const UploadWeightScale& scale() const { return scale_; }

  // Where the curve is drawn, in widget pixels, and the x of a side within it.
  QRect plotArea() const;
  double xOf(double side) const;
  // The colours of the curve and of the switch marks (they follow the palette).
  QColor curveColor() const;
  QColor markColor() const;

  QSize sizeHint() const override { return {480, 260}; }
  QSize minimumSizeHint() const override { return {320, 200}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  UploadWeightScale scale_;
};

}  // namespace turnel
