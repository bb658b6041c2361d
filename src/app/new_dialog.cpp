#include "app/new_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/dialog_placement.h"
#include "model/initial_shapes.h"
#include "settings/settings.h"

namespace turnel {

namespace {

QStringList numberItems(const std::vector<int>& values) {
  QStringList items;
  for (int v : values) items << QString::number(v);
  return items;
}

// Index of the last item whose text is `value`, or -1.
int findLast(const QComboBox* box, int value) {
  const QString text = QString::number(value);
  for (int k = box->count() - 1; k >= 0; --k)
    if (box->itemText(k) == text) return k;
  return -1;
}

// Every face count a side may have, as turnel4-cli makes them: the sizes the program always
// offered first, then the others.
QStringList sideItems(std::initializer_list<int> first) {
  std::vector<int> values(first);
  for (int v = 4; v <= 256; v *= 2)
    if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
  return numberItems(values);
}

// The face count an item shows; 32 when its text is not a number.
int facesOf(const QComboBox* box) {
  bool ok = false;
  const int v = box->currentText().toInt(&ok);
  return ok ? v : 32;
}

}  // namespace

TNewDlg::TNewDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("New"));
  setModal(true);

  typeBox_ = new QComboBox(this);
  typeBox_->addItems({"SPHERE", "TORUS", "PLANE", "CYLINDER"});
  // Both sides offer every size, each chosen on its own.
  widthBox_ = new QComboBox(this);
  widthBox_->addItems(sideItems({16, 32, 64}));
  heightBox_ = new QComboBox(this);
  heightBox_->addItems(sideItems({4, 8, 16, 32, 64, 128, 256}));
  sizeTypeBox_ = new QComboBox(this);
  sizeTypeBox_->addItems({"single prim", "single prim and multiple prims"});
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  typeBox_->setToolTip(
      QStringLiteral("The kind of shape: sphere, torus (ring), plane (sheet) or cylinder (tube)."));
  widthBox_->setToolTip(QStringLiteral("Faces around the shape; the grid has one point more."));
  heightBox_->setToolTip(QStringLiteral("Faces up the shape; the grid has one point more."));
  sizeTypeBox_->setToolTip(
      QStringLiteral("single prim: the first size sets the second to make one prim; "
                     "multiple prims: each side on its own."));
  ok_->setToolTip(QStringLiteral("Replaces the shape by a new one of this type and size."));
  cancel_->setToolTip(QStringLiteral("Closes the dialog and keeps the shape."));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);
  grid->addWidget(new QLabel(QStringLiteral("Sculpt Type"), this), 0, 0);
  grid->addWidget(typeBox_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Size"), this), 0, 2);
  grid->addWidget(widthBox_, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("X"), this), 0, 4, Qt::AlignCenter);
  grid->addWidget(heightBox_, 0, 5);
  grid->addWidget(new QLabel(QStringLiteral("You can select"), this), 1, 0);
  grid->addWidget(sizeTypeBox_, 1, 1, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  grid->addLayout(buttons, 1, 4, 1, 2);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(3, 1);
  grid->setColumnStretch(5, 1);

  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(widthBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_ && dividedHorizontal_) choiceChanged();
  });
  connect(heightBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_ && !dividedHorizontal_) choiceChanged();
  });
  connect(sizeTypeBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (filling_) return;
    // "single prim" makes the current choice one prim at once.
    meshSizeType_ = index == 0 ? 0 : (meshSizeType_ != 0 ? meshSizeType_ : 2);
    choiceChanged();
  });

  resize(QSize(400, 105).expandedTo(minimumSizeHint()));
}

void TNewDlg::choiceChanged() {
  filling_ = true;
  rebuildDependent();
  filling_ = false;
}

void TNewDlg::rebuildDependent() {
  // Only "single prim" ties the second size to the first: to the size that makes one prim.
  if (meshSizeType_ != 0) return;
  QComboBox* choice = dividedHorizontal_ ? widthBox_ : heightBox_;
  QComboBox* dependent = dividedHorizontal_ ? heightBox_ : widthBox_;
  const std::vector<int> onePrim = NewSizeDependentList(facesOf(choice), 0);
  if (onePrim.empty()) return;
  const int k = findLast(dependent, onePrim.front());
  if (k >= 0) dependent->setCurrentIndex(k);
}

void TNewDlg::prepare(const Settings& settings, int PType, int PWidth, int PHeight) {
  dividedHorizontal_ = settings.DividedHorizontal;
  meshSizeType_ = std::clamp(settings.MeshSizeType, 0, 2);
  filling_ = true;
  typeBox_->setCurrentIndex(std::clamp(PType, 0, typeBox_->count() - 1));
  // Types 1 and 2 both allow several prims; the list names only the two cases.
  sizeTypeBox_->setCurrentIndex(meshSizeType_ == 0 ? 0 : 1);

  // The current sizes; a size the lists do not offer (read from a file) starts from 32.
  for (auto [box, faces] : {std::pair{widthBox_, PWidth}, std::pair{heightBox_, PHeight}}) {
    int k = findLast(box, faces);
    if (k < 0) k = std::max(findLast(box, 32), 0);
    box->setCurrentIndex(k);
  }
  filling_ = false;
}

void TNewDlg::storeResult() {
  sType_ = typeBox_->currentIndex();
  sMeshSizeType_ = meshSizeType_;
  sWidth_ = facesOf(widthBox_) + 1;
  sHeight_ = facesOf(heightBox_) + 1;
}

bool TNewDlg::Execute(const Settings& settings, int PType, int PWidth, int PHeight) {
  prepare(settings, PType, PWidth, PHeight);
  CentreOverWindow(this, parentWidget() ? parentWidget()->window() : nullptr);
  if (exec() != QDialog::Accepted) return false;
  storeResult();
  return true;
}

}  // namespace turnel
