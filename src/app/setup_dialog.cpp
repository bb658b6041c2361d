/*
 * Builds the modal Setup dialog and moves Settings values into and out of its controls. Execute
 * loads the controls with showValues, runs the dialog, and only on OK writes them back with
 * storeValues. The Default button's loadDefaults changes only the controls, so Cancel still
 * discards it. Numbers are shown and parsed with the same locale, so an item's text reads back as
 * the value it shows. Some checkboxes, the split radio buttons and the pen colours stay hidden but
 * are still loaded, reset and stored.
 */
#include "app/setup_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/dialog_placement.h"

namespace turnel {

namespace {

// The items of Rotation and Twist Degree; the second list also fills Shift Rotate Deg., whose item
// is found through 360 / GridRad.
constexpr double kRotationDegrees[] = {15, 22.5, 30, 36, 45, 60, 72, 90, 180};
constexpr double kTwistDegrees[] = {1, 5, 5.625, 7.5, 10, 11.25, 15, 22.5, 30, 36, 45, 60, 72};
// Shown when 360 / GridRad matches no item of the Shift Rotate list, as for GridRad 0 or 7 (about
// 51.43).
constexpr int kShiftRotateFallbackItem = 4;  // "10"

// Numbers are shown and read in the user's locale, the list items included, so that
// what the dialog shows it can also read back.
QLocale numberLocale() {
  QLocale loc;
  // Without group separators a large value shows as plain digits, e.g. 1000 rather than 1,000.
  loc.setNumberOptions(QLocale::OmitGroupSeparator);
  return loc;
}

QString numberText(double v) {
  // The shortest text that reads back to the same double: 22.5 stays 22.5 and 30 shows as 30, so
  // findText can match an item exactly.
  return numberLocale().toString(v, 'g', QLocale::FloatingPointShortest);
}

double parseOr(const QString& text, double fallback) {
  bool ok = false;
  const double v = numberLocale().toDouble(text, &ok);
  // Text that does not parse, such as an empty item, gives the fallback instead of 0.
  return ok ? v : fallback;
}

template <std::size_t N>
void addNumberItems(QComboBox* box, const double (&values)[N]) {
  for (double v : values) box->addItem(numberText(v));
}

// Selects the item showing `value`; an unlisted value is appended and selected.
void selectOrAppend(QComboBox* box, double value) {
  // Matching is on text, so the value must be formatted by numberText as the items were; 25 is not
  // listed for rotation and becomes a new last item.
  const QString text = numberText(value);
  int k = box->findText(text, Qt::MatchExactly);
  if (k < 0) {
    box->addItem(text);
    k = box->count() - 1;
  }
  box->setCurrentIndex(k);
}

QPixmap swatch(QRgb colour) {
  // 24x14, the icon size the pen buttons are given.
  QPixmap px(24, 14);
  px.fill(QColor::fromRgba(colour));
  return px;
}

}  // namespace

TSetupDlg::TSetupDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Setup"));
  setModal(true);
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

  rotation_ = new QComboBox(this);
  addNumberItems(rotation_, kRotationDegrees);
  twist_ = new QComboBox(this);
  addNumberItems(twist_, kTwistDegrees);
  relocation_ = new QComboBox(this);
  relocation_->addItems({"None", "Linear", "Parent", "by Subdivision"});
  shiftRotate_ = new QComboBox(this);
  addNumberItems(shiftRotate_, kTwistDegrees);
  tgaSize_ = new QComboBox(this);
  tgaSize_->addItems({"64x64", "128x128"});
  gauss_ = new QDoubleSpinBox(this);
  gauss_->setRange(0, 2.5);
  gauss_->setSingleStep(0.01);
  gauss_->setDecimals(2);

  // Indexed by Check, so the order of these captions must follow the enum.
  static const char* const kCaptions[kCheckCount] = {"Copy Protection by transparent",
                                                     "Simplified Display",
                                                     "Auto Rename",
                                                     "Fixed to Axis",
                                                     "Auto Maximize",
                                                     "Maximize with Symmetry",
                                                     "Auto Split Background Image",
                                                     "The independent Bitmap tab",
                                                     "Smart Scroll",
                                                     "Output text for VASKO"};
  // Same order as kCaptions and the Check enum.
  static const char* const kCheckTips[kCheckCount] = {
      "Kept for old settings files: sculpt maps are always written opaque.",
      "Draws a lighter picture while you drag, for slow machines.",
      "Saves over an existing file under a numbered name instead of asking.",
      "Keeps the pole points of a sphere on the axis.",
      "Lets each prim of a multi-prim sculpt map use the full colour range.",
      "Keeps 0 at the exact centre of the sculpt map's range, so symmetric shapes stay so.",
      "Splits a large background picture into parts (kept for old settings files).",
      "Gives the bitmap page a tab of its own (kept for old settings files).",
      "Lets the scroll bars follow the view's own extent (kept for old settings files).",
      "Writes the placement list of a multi-prim save as a text file."};
  for (int k = 0; k < kCheckCount; ++k) {
    checks_[k] = new QCheckBox(QString::fromLatin1(kCaptions[k]), this);
    checks_[k]->setToolTip(QString::fromLatin1(kCheckTips[k]));
  }
  rotation_->setToolTip(QStringLiteral("The angle of Rotate+ and Rotate- in degrees."));
  twist_->setToolTip(QStringLiteral("The angle of Twist+ and Twist- in degrees."));
  relocation_->setToolTip(QStringLiteral(
      "How the levels between the editable ones follow at Edit Level Middle or Far."));
  shiftRotate_->setToolTip(
      QStringLiteral("The step in degrees of turning the frame with Shift held."));
  tgaSize_->setToolTip(QStringLiteral("The size in pixels of each prim of a saved sculpt map."));
  gauss_->setToolTip(QStringLiteral("How far Gauss Smooth reaches, in points."));
  // Options of pages this program does not show: kept, but not offered.
  for (Check hidden : {AutoSplitBkImage, IndependentBitmapTab, SmartScroll, OutputTextForVASKO})
    checks_[hidden]->setVisible(false);

  splitLabel_ = new QLabel(QStringLiteral("Split of object :"), this);
  horizontal_ = new QRadioButton(QStringLiteral("Horizontal"), this);
  vertical_ = new QRadioButton(QStringLiteral("Vertical"), this);
  horizontal_->setChecked(true);
  horizontal_->setToolTip(QStringLiteral("Cuts a grid of several prims into rows of prims."));
  vertical_->setToolTip(QStringLiteral("Cuts a grid of several prims into columns of prims."));
  // The split choice is hidden the same way, yet still loaded, reset and stored.
  splitLabel_->setVisible(false);
  horizontal_->setVisible(false);
  vertical_->setVisible(false);

  penGroup_ = new QGroupBox(QStringLiteral("Texture Pen Color"), this);
  auto* penRow = new QHBoxLayout(penGroup_);
  for (int k = 0; k < 4; ++k) {
    auto* box = new QPushButton(penGroup_);
    box->setIconSize(QSize(24, 14));
    box->setToolTip(QStringLiteral("Chooses this texture pen colour."));
    // Each button edits its own slot k; a cancelled colour dialog returns an invalid colour and
    // leaves the slot as it was.
    connect(box, &QPushButton::clicked, this, [this, k] {
      const QColor c = QColorDialog::getColor(QColor::fromRgba(penColors_[k]), this);
      // rgb() gives the colour fully opaque.
      if (c.isValid()) setPenColor(k, c.rgb());
    });
    penBoxes_[k] = box;
    penRow->addWidget(box);
  }
  penGroup_->setVisible(false);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  default_ = new QPushButton(QStringLiteral("Default"), this);
  // So that a focused Default button does not take the Enter key from OK.
  default_->setAutoDefault(false);
  ok_->setToolTip(QStringLiteral("Keeps these settings."));
  cancel_->setToolTip(QStringLiteral("Drops the changes made in the dialog."));
  default_->setToolTip(QStringLiteral("Puts the built-in settings back into the dialog."));
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(default_, &QPushButton::clicked, this, &TSetupDlg::loadDefaults);

  auto* left = new QGridLayout;
  left->setVerticalSpacing(8);
  int row = 0;
  // Puts a label and its control on the next grid row; row ends as the row count, used for the
  // stretch below.
  auto addRow = [&](const char* label, QWidget* w) {
    left->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    left->addWidget(w, row, 1);
    ++row;
  };
  addRow("Rotation Degree", rotation_);
  addRow("Twist Degree", twist_);
  addRow("Relocation to LOD", relocation_);
  addRow("Shift Rotate Deg.", shiftRotate_);
  addRow("TGA Save Size", tgaSize_);
  addRow("Smooth Gauss Raidus :", gauss_);
  left->setRowStretch(row, 1);

  auto* right = new QVBoxLayout;
  right->setSpacing(6);
  for (QCheckBox* c : checks_) right->addWidget(c);
  auto* split = new QHBoxLayout;
  split->addWidget(splitLabel_);
  split->addWidget(horizontal_);
  split->addWidget(vertical_);
  right->addLayout(split);
  right->addWidget(penGroup_);
  right->addStretch(1);

  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addSpacing(16);
  columns->addLayout(right, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(default_);
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(12, 12, 12, 12);
  outer->addLayout(columns, 1);
  outer->addLayout(buttons);

  // Fills the controls from a default Settings, then fixes the size at 490x311 or the layout's
  // minimum where that is larger.
  showValues(Settings{});
  setFixedSize(QSize(490, 311).expandedTo(minimumSizeHint()));
}

// Numbered 1..5 in layout order; any other number gives nullptr.
QComboBox* TSetupDlg::comboBox(int number) const {
  switch (number) {
    case 1:
      return rotation_;
    case 2:
      return twist_;
    case 3:
      return relocation_;
    case 4:
      return shiftRotate_;
    case 5:
      return tgaSize_;
    default:
      return nullptr;
  }
}

void TSetupDlg::setPenColor(int k, QRgb colour) {
  // k & 3 keeps the index in 0..3 for any int: 5 writes slot 1 and -1 writes slot 3.
  penColors_[std::size_t(k & 3)] = colour;
  showPenColors();
}

void TSetupDlg::showPenColors() {
  for (int k = 0; k < 4; ++k) penBoxes_[k]->setIcon(swatch(penColors_[k]));
}

void TSetupDlg::showValues(const Settings& s) {
  selectOrAppend(rotation_, s.RotateDegreeF);
  selectOrAppend(twist_, s.TwistDegreeF);
  // GridRad is the count of shift steps per turn: 36 gives 360/36 = 10, matched to item "10"; 0 or
  // less, or an unlisted step such as 360/7, falls back to item 4.
  int shift =
      s.GridRad > 0 ? shiftRotate_->findText(numberText(360.0 / s.GridRad), Qt::MatchExactly) : -1;
  shiftRotate_->setCurrentIndex(shift >= 0 ? shift : kShiftRotateFallbackItem);
  // Any size but 64 shows as 128x128.
  tgaSize_->setCurrentIndex(s.TgaSize == 64 ? 0 : 1);
  // An out-of-range type shows as None.
  relocation_->setCurrentIndex(
      s.RearrangeType >= 0 && s.RearrangeType < relocation_->count() ? s.RearrangeType : 0);
  gauss_->setValue(s.GaussRadius);
  checks_[CopyProtection]->setChecked(s.SculptTransparent);
  checks_[SimplifiedDisplay]->setChecked(s.SimplifiedDisplay);
  // Auto Rename is the inverse of FileOverWrite.
  checks_[AutoRename]->setChecked(!s.FileOverWrite);
  checks_[FixedToAxis]->setChecked(s.FixedToAxis);
  checks_[AutoMaximize]->setChecked(s.AutoMaximize);
  checks_[MaximizeWithSymmetry]->setChecked(s.MaximizeWithSymmetry);
  checks_[AutoSplitBkImage]->setChecked(s.AutoSplitBkImage);
  checks_[IndependentBitmapTab]->setChecked(s.ThreePanesDisplay);
  checks_[SmartScroll]->setChecked(s.SmartScrollBar);
  checks_[OutputTextForVASKO]->setChecked(s.OutputTextForVASKO);
  horizontal_->setChecked(s.DividedHorizontal);
  // An auto-exclusive radio button cannot be turned off directly, so it is checking the other
  // button that turns the first one off.
  vertical_->setChecked(!s.DividedHorizontal);
  for (int k = 0; k < 4; ++k) penColors_[k] = s.PenColors[k];
  showPenColors();
}

void TSetupDlg::loadDefaults() {
  // Only the controls change here; Settings changes only on OK.
  selectOrAppend(rotation_, 30);
  selectOrAppend(twist_, 60);
  relocation_->setCurrentIndex(1);  // "Linear"
  // max(..., 0) would pick the first item if 36 were missing; 36 is listed, so its item is
  // selected.
  shiftRotate_->setCurrentIndex(
      std::max(shiftRotate_->findText(numberText(36), Qt::MatchExactly), 0));
  tgaSize_->setCurrentIndex(0);  // "64x64"
  checks_[CopyProtection]->setChecked(false);
  checks_[AutoSplitBkImage]->setChecked(true);
  checks_[IndependentBitmapTab]->setChecked(false);
  checks_[SimplifiedDisplay]->setChecked(false);
  checks_[SmartScroll]->setChecked(false);
  checks_[AutoRename]->setChecked(false);
  checks_[FixedToAxis]->setChecked(true);
  checks_[AutoMaximize]->setChecked(true);
  checks_[MaximizeWithSymmetry]->setChecked(true);
  checks_[OutputTextForVASKO]->setChecked(true);
  horizontal_->setChecked(true);
  // Opaque black, red, blue and white, as 0xAARRGGBB.
  penColors_ = {0xFF000000u, 0xFFFF0000u, 0xFF0000FFu, 0xFFFFFFFFu};
  showPenColors();
  gauss_->setValue(1.5);
}

void TSetupDlg::storeValues(Settings& s) const {
  // The fallbacks 30 and 60 apply only to text that does not parse.
  s.RotateDegreeF = parseOr(rotation_->currentText(), 30);
  s.TwistDegreeF = parseOr(twist_->currentText(), 60);
  const double shift = parseOr(shiftRotate_->currentText(), 10);
  // The step becomes a whole count of steps per turn: 7.5 gives 48 and 36 gives 10; a step of 0 or
  // less, or unparsable, counts as 10, giving 36.
  s.GridRad = int(std::nearbyint(360.0 / (shift > 0 ? shift : 10)));
  s.TgaSize = tgaSize_->currentIndex() == 0 ? 64 : 128;
  // currentIndex is -1 for an empty box; that stores 0.
  s.RearrangeType = std::max(relocation_->currentIndex(), 0);
  s.GaussRadius = gauss_->value();
  s.SculptTransparent = checks_[CopyProtection]->isChecked();
  s.SimplifiedDisplay = checks_[SimplifiedDisplay]->isChecked();
  s.FileOverWrite = !checks_[AutoRename]->isChecked();
  s.FixedToAxis = checks_[FixedToAxis]->isChecked();
  s.AutoMaximize = checks_[AutoMaximize]->isChecked();
  s.MaximizeWithSymmetry = checks_[MaximizeWithSymmetry]->isChecked();
  s.AutoSplitBkImage = checks_[AutoSplitBkImage]->isChecked();
  s.ThreePanesDisplay = checks_[IndependentBitmapTab]->isChecked();
  s.SmartScrollBar = checks_[SmartScroll]->isChecked();
  s.OutputTextForVASKO = checks_[OutputTextForVASKO]->isChecked();
  s.DividedHorizontal = horizontal_->isChecked();
  for (int k = 0; k < 4; ++k) s.PenColors[k] = penColors_[k];
  // 2π over the step count, the step in radians: GridRad 36 gives about 0.1745.
  s.ShiftRotateStep = 6.283185307179586 / s.GridRad;
}

void TSetupDlg::Execute(Settings& settings) {
  showValues(settings);
  // Centred over the parent's top-level window, or over no window when there is no parent.
  CentreOverWindow(this, parentWidget() ? parentWidget()->window() : nullptr);
  // Any other result, such as Cancel or closing the window, leaves settings untouched.
  if (exec() == QDialog::Accepted) storeValues(settings);
}

}  // namespace turnel
