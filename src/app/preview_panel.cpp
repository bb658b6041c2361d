#include "app/preview_panel.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace turnel {

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent) {
  // Sizes on one row, the check box under them: the panel sits in a narrow column.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 2, 4, 2);
  column->setSpacing(2);
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  column->addLayout(row);
  static const char* const kNames[3] = {"X", "Y", "Z"};
  static const char* const kColours[3] = {"#ff0000", "#008000", "#0000ff"};
  for (int tag = 0; tag < 3; ++tag) {
    auto* label = new QLabel(QString::fromLatin1(kNames[tag]), this);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(kColours[tag]));
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(QStringLiteral("SpinBox%1").arg(kNames[tag]));
    box->setRange(0.001, 64);
    box->setSingleStep(0.01);
    box->setDecimals(3);
    box->setValue(1);
    // Report a typed value once it is complete (Enter or leaving the box), not at every
    // key: the main window hands the keyboard back to the edit view after a change.
    box->setKeyboardTracking(false);
    box->setToolTip(QStringLiteral("The object's size along %1; the shape is drawn to fit it.")
                        .arg(QLatin1String(kNames[tag])));
    label->setBuddy(box);
    connect(box, &QDoubleSpinBox::valueChanged, this,
            [this, tag](double v) { emit objectSizeChanged(tag, v); });
    spin_[tag] = box;
    row->addWidget(label);
    row->addWidget(box, 1);
  }
  cube_ = new QCheckBox(QStringLiteral("Disp Frame"), this);
  cube_->setObjectName(QStringLiteral("CBCubeDisp"));
  cube_->setChecked(true);
  cube_->setToolTip(QStringLiteral("Shows or hides the frame cube around the shape."));
  connect(cube_, &QCheckBox::toggled, this, &PreviewPanel::cubeDispChanged);
  column->addWidget(cube_);
}

void PreviewPanel::setObjectSize(const TDbl3D& size) {
  for (int tag = 0; tag < 3; ++tag) {
    const QSignalBlocker block(spin_[tag]);
    spin_[tag]->setValue(size[tag]);
  }
}

void PreviewPanel::setCubeDisp(bool on) {
  const QSignalBlocker block(cube_);
  cube_->setChecked(on);
}

TDbl3D PreviewPanel::objectSize() const {
  return {spin_[0]->value(), spin_[1]->value(), spin_[2]->value()};
}

bool PreviewPanel::cubeDisp() const { return cube_->isChecked(); }

}  // namespace turnel
