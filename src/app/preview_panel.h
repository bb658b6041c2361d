// The controls under the 3-D preview: the object size boxes X, Y, Z and "Disp Frame".
// The panel only reports changes; the main window applies them.
#pragma once

#include <QWidget>

#include "model/dbl3d.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;

namespace turnel {

class PreviewPanel : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewPanel(QWidget* parent = nullptr);

  // Shows values without emitting the change signals (start-up, a document read).
  void setObjectSize(const TDbl3D& size);
  void setCubeDisp(bool on);

  TDbl3D objectSize() const;
  bool cubeDisp() const;

  // The size box of tag 0 (x), 1 (y) or 2 (z), and the check box; for wiring and tests.
  QDoubleSpinBox* spinBox(int tag) const { return spin_[tag < 0 ? 0 : tag > 2 ? 2 : tag]; }
  QCheckBox* cubeDispBox() const { return cube_; }

 signals:
  // A size box was changed by the user: tag 0 x, 1 y, 2 z. The value is as entered
  // (0.001..64); ObjectSizeSet brings it into the object size's own range.
  void objectSizeChanged(int tag, double value);
  // "Disp Frame" was toggled by the user.
  void cubeDispChanged(bool on);

 private:
  QDoubleSpinBox* spin_[3] = {};
  QCheckBox* cube_ = nullptr;
};

}  // namespace turnel
