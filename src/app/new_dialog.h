// The New dialog: the sculpt type and grid size of a new shape. Each side offers every face
// count a shape may have (4 to 256, as turnel4-cli makes them), the program's first sizes
// first. "You can select" is "Mesh Size Type": with "single prim" a choice of the first side
// (the width, or the height when "Divided Horizontal" is off) sets the other to make one
// prim; otherwise each side is chosen on its own.
#pragma once

#include <QDialog>

#include "settings/settings.h"

class QComboBox;
class QPushButton;

namespace turnel {

class TNewDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TNewDlg(QWidget* parent = nullptr);

  // Shows the dialog with type PType preselected and the current face counts, with the sizes that
  // the settings offer, centred over the parent window, and waits. True on OK; the result is then
  // in SType, SWidth, SHeight.
  bool Execute(const Settings& settings, int PType, int PWidth, int PHeight);

  // The first half of Execute without showing anything: fills the lists from the
  // settings and preselects the entries equal to the given counts.
  void prepare(const Settings& settings, int PType, int PWidth, int PHeight);
  // The OK half: reads the result from the controls.
  void storeResult();

  int SType() const { return sType_; }
  int SWidth() const { return sWidth_; }    // points around: faces + 1
  int SHeight() const { return sHeight_; }  // points up: faces + 1
  // "Mesh Size Type" as "You can select" left it: 0, or the setting's 1 or 2 (2 when it
  // was 0).
  int SMeshSizeType() const { return sMeshSizeType_; }

  QComboBox* typeBox() const { return typeBox_; }
  QComboBox* widthBox() const { return widthBox_; }
  QComboBox* heightBox() const { return heightBox_; }
  QComboBox* sizeTypeBox() const { return sizeTypeBox_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void choiceChanged();
  void rebuildDependent();

  QComboBox* typeBox_ = nullptr;
  QComboBox* widthBox_ = nullptr;
  QComboBox* heightBox_ = nullptr;
  QComboBox* sizeTypeBox_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool dividedHorizontal_ = true;
  int meshSizeType_ = 0;
  bool filling_ = false;
  int sType_ = 0;
  int sWidth_ = 33;
  int sHeight_ = 33;
  int sMeshSizeType_ = 0;
};

}  // namespace turnel
