// The Collada export options: scale, crease angle, vertex optimisation and which extra
// files to write. Shows and edits the "Collada" settings of a record its caller hands it.
#pragma once

#include <QDialog>

#include <memory>

#include "model/cs_type.h"
#include "settings/settings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace turnel {

class TColladaWeightView;

class TColladaDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TColladaDlg(QWidget* parent = nullptr);

  // Shows the options of `settings` centred over the parent window and waits. On OK
  // stores them into `settings` and returns true; Cancel or closing changes nothing.
  bool Execute(Settings& settings);

  // The shape the export writes and its "ObjectSize": the dialog shows its triangles per
  // level and download weight as the options change (null: none).
  void setShape(std::shared_ptr<const TCS> cs, const TDbl3D& objectSize);
  TColladaWeightView* weightView() const { return weightView_; }

  // The export the options are for: a glTF set (title "glTF Option", no second OBJ) or a
  // Collada one ("Collada Option").
  void setGltf(bool gltf);

  void showValues(const Settings& s);
  void loadDefaults();  // what the "Default" button does
  // Stores the controls; the spin boxes' values are kept at single precision.
  void storeValues(Settings& s) const;

  QDoubleSpinBox* scaleBox() const { return scale_; }
  QDoubleSpinBox* hardAngleBox() const { return hardAngle_; }
  QCheckBox* saveObj2Box() const { return saveObj2_; }
  QCheckBox* saveLodBox() const { return saveLod_; }
  QCheckBox* saveCubeBox() const { return saveCube_; }
  QCheckBox* uploaderNamesBox() const { return uploaderNames_; }
  QCheckBox* fitLevelsBox() const { return fitLevels_; }
  QComboBox* optimizeBox() const { return optimize_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* defaultButton() const { return default_; }

 private:
  QDoubleSpinBox* scale_ = nullptr;
  QDoubleSpinBox* hardAngle_ = nullptr;
  QCheckBox* saveObj2_ = nullptr;
  QCheckBox* saveLod_ = nullptr;
  QCheckBox* saveCube_ = nullptr;
  QCheckBox* uploaderNames_ = nullptr;
  QCheckBox* fitLevels_ = nullptr;  // "Fit Levels"
  double fitError_ = 0;             // "Fit Error", kept as the settings had it
  QComboBox* optimize_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* default_ = nullptr;
  TColladaWeightView* weightView_ = nullptr;
  void weighOptions();  // asks the weight view for the options shown
};

}  // namespace turnel
