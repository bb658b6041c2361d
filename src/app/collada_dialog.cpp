/*
 * Edits the export options of a Settings record through two spin boxes, five check boxes and an
 * optimisation choice, with a live weight figure below them. Execute copies the record into the
 * controls with showValues, asks for a first figure, runs modally, and on OK copies the controls
 * back with storeValues. Changes to scale, hard angle, optimisation, LoD, cube physics or Fit
 * Levels call weighOptions. It rebuilds a Settings from the controls and hands it to the weight
 * view. The fit error has no control: fitError_ carries it unchanged from showValues to
 * storeValues.
 */
#include "app/collada_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/collada_weight_view.h"
#include "app/dialog_placement.h"

namespace turnel {

TColladaDlg::TColladaDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Collada Option"));
  setModal(true);
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

  scale_ = new QDoubleSpinBox(this);
  // QDoubleSpinBox clamps values set outside this range, so a stored scale of 100 shows and is
  // stored back as 64.
  scale_->setRange(1, 64);
  scale_->setSingleStep(0.01);
  scale_->setDecimals(2);
  hardAngle_ = new QDoubleSpinBox(this);
  hardAngle_->setRange(0, 180);
  hardAngle_->setSingleStep(0.001);
  hardAngle_->setDecimals(3);
  saveObj2_ = new QCheckBox(QStringLiteral("Save .dae and .obj File"), this);
  saveLod_ = new QCheckBox(QStringLiteral("Save lowest/low/medium/high LoD"), this);
  saveCube_ = new QCheckBox(QStringLiteral("Save Cube Phisics Shape"), this);
  uploaderNames_ = new QCheckBox(QStringLiteral("Name Files for the Uploader"), this);
  fitLevels_ = new QCheckBox(QStringLiteral("Fit Levels"), this);
  optimize_ = new QComboBox(this);
  optimize_->addItems(
      {"Not optimize vertices", "Optimize vertices - Keep UVMap", "Optimize vertices"});
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  default_ = new QPushButton(QStringLiteral("Default"), this);
  // Without this, the Default button would become the default when focused, and Enter would reset
  // the options instead of pressing OK.
  default_->setAutoDefault(false);
  scale_->setToolTip(QStringLiteral("Metres per unit of the object's box in the mesh written."));
  hardAngle_->setToolTip(
      QStringLiteral("Edges whose faces meet at more than this angle (degrees) stay sharp."));
  saveObj2_->setToolTip(QStringLiteral("Also writes every level of detail as an OBJ file."));
  saveLod_->setToolTip(QStringLiteral(
      "Writes your own lower levels of detail instead of leaving them to the uploader."));
  saveCube_->setToolTip(
      QStringLiteral("Writes a box as the physics shape, which keeps its cost low."));
  uploaderNames_->setToolTip(
      QStringLiteral("Names the files NAME.dae, NAME_LOD2 ... NAME_PHYS.dae: the uploader loads "
                     "them all from one."));
  fitLevels_->setToolTip(
      QStringLiteral("Makes each lower level the cheapest mesh as close to the high level as the "
                     "grid's level; the high level stays as it is."));
  optimize_->setToolTip(QStringLiteral(
      "Merges flat, regular areas into fewer triangles, keeping the texture layout or not."));
  ok_->setToolTip(QStringLiteral("Writes the files with these options."));
  cancel_->setToolTip(QStringLiteral("Writes nothing."));
  default_->setToolTip(QStringLiteral("Puts the built-in options back into the dialog."));
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Default only resets the controls; the caller's settings change only through storeValues on OK.
  connect(default_, &QPushButton::clicked, this, &TColladaDlg::loadDefaults);

  // Every option that changes the written set asks for its figure again.
  weightView_ = new TColladaWeightView(this);
  // The OBJ and uploader-name boxes are not connected, so toggling them asks for no new figure.
  connect(scale_, &QDoubleSpinBox::valueChanged, this, &TColladaDlg::weighOptions);
  connect(hardAngle_, &QDoubleSpinBox::valueChanged, this, &TColladaDlg::weighOptions);
  connect(optimize_, &QComboBox::currentIndexChanged, this, &TColladaDlg::weighOptions);
  connect(saveLod_, &QCheckBox::toggled, this, &TColladaDlg::weighOptions);
  connect(saveCube_, &QCheckBox::toggled, this, &TColladaDlg::weighOptions);
  connect(fitLevels_, &QCheckBox::toggled, this, &TColladaDlg::weighOptions);

  auto* numbers = new QGridLayout;
  numbers->addWidget(new QLabel(QStringLiteral("Scale"), this), 0, 0);
  numbers->addWidget(scale_, 0, 1);
  numbers->addWidget(new QLabel(QStringLiteral("Hard Angle"), this), 1, 0);
  numbers->addWidget(hardAngle_, 1, 1);
  numbers->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(default_);
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  outer->setSpacing(5);
  outer->addLayout(numbers);
  outer->addWidget(saveObj2_);
  outer->addWidget(saveLod_);
  outer->addWidget(saveCube_);
  outer->addWidget(uploaderNames_);
  outer->addWidget(optimize_);
  outer->addWidget(fitLevels_);
  outer->addWidget(weightView_);
  outer->addStretch(1);
  outer->addLayout(buttons);

  // Controls hold built-in values before any Execute. The fixed size grows past 284 x 176 only
  // where the layout's minimum needs it.
  showValues(Settings{});
  setFixedSize(QSize(284, 176).expandedTo(minimumSizeHint()));
}

void TColladaDlg::setShape(std::shared_ptr<const TCS> cs, const TDbl3D& objectSize) {
  // With a null shape, the view's request returns without work, so the following weighOptions only
  // leaves the labels cleared.
  weightView_->setShape(std::move(cs), objectSize);
  weighOptions();
}

void TColladaDlg::weighOptions() {
  Settings s;
  // Fields storeValues does not set keep their Settings defaults in the copy sent to the view.
  storeValues(s);
  weightView_->request(s);
}

void TColladaDlg::setGltf(bool gltf) {
  setWindowTitle(gltf ? QStringLiteral("glTF Option") : QStringLiteral("Collada Option"));
  // A disabled box keeps its check state, so storeValues still returns whatever was last checked.
  saveObj2_->setEnabled(!gltf);
}

void TColladaDlg::showValues(const Settings& s) {
  scale_->setValue(s.Scale);
  hardAngle_->setValue(s.HardAngle);
  // Keeps the index within the combo's three entries: a stored 5 shows the last entry, a negative
  // value the first.
  optimize_->setCurrentIndex(std::clamp(s.OptimizeMesh, 0, 2));
  saveObj2_->setChecked(s.SaveOBJ2);
  saveLod_->setChecked(s.SaveLOD);
  saveCube_->setChecked(s.SaveCubePhisics);
  uploaderNames_->setChecked(s.UploaderNames);
  fitLevels_->setChecked(s.FitLevels);
  fitError_ = s.FitError;
}

// fitError_ is not touched, so Default keeps the fit error from the settings. Each control whose
// value actually changes emits its signal and asks for a figure.
void TColladaDlg::loadDefaults() {
  scale_->setValue(1);
  hardAngle_->setValue(75);
  optimize_->setCurrentIndex(0);
  saveLod_->setChecked(true);
  saveObj2_->setChecked(false);
  saveCube_->setChecked(true);
  uploaderNames_->setChecked(false);
  fitLevels_->setChecked(false);
}

void TColladaDlg::storeValues(Settings& s) const {
  // The round trip through float keeps single precision: 1.1 is stored as
  // 1.10000002384185791015625.
  s.Scale = double(float(scale_->value()));
  s.HardAngle = double(float(hardAngle_->value()));
  // currentIndex is -1 only with no current item; that case is stored as 0.
  s.OptimizeMesh = std::max(optimize_->currentIndex(), 0);
  s.SaveOBJ2 = saveObj2_->isChecked();
  s.SaveLOD = saveLod_->isChecked();
  s.SaveCubePhisics = saveCube_->isChecked();
  s.UploaderNames = uploaderNames_->isChecked();
  s.FitLevels = fitLevels_->isChecked();
  s.FitError = fitError_;  // set in Setup.ini only
}

bool TColladaDlg::Execute(Settings& settings) {
  showValues(settings);
  // showValues emits signals only for controls whose value changed, so a figure is asked for
  // explicitly here as well.
  weighOptions();
  CentreOverWindow(this, parentWidget() ? parentWidget()->window() : nullptr);
  const bool accepted = exec() == QDialog::Accepted;
  // The levels kept for the live figure are large: let them go with the dialog.
  setShape(nullptr, {1, 1, 1});
  if (!accepted) return false;
  storeValues(settings);
  return true;
}

}  // namespace turnel
