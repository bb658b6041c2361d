// The Setup dialog: the program's options. It edits a working copy in its controls and
// writes the settings only on OK.
#pragma once

#include <QDialog>
#include <QRgb>

#include <array>

#include "settings/settings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace turnel {

class TSetupDlg : public QDialog {
  Q_OBJECT

 public:
  enum Check {
    CopyProtection,        // "Copy Protection by transparent" -> SculptTransparent
    SimplifiedDisplay,     // "Simplified Display"
    AutoRename,            // "Auto Rename" -> not FileOverWrite
    FixedToAxis,           // "Fixed to Axis"
    AutoMaximize,          // "Auto Maximize"
    MaximizeWithSymmetry,  // "Maximize with Symmetry"
    AutoSplitBkImage,      // "Auto Split Background Image" (hidden)
    IndependentBitmapTab,  // "The independent Bitmap tab" -> 3 Panes Display (hidden)
    SmartScroll,           // "Smart Scroll" (hidden)
    OutputTextForVASKO,    // "Output text for VASKO" (hidden)
    kCheckCount
  };

  explicit TSetupDlg(QWidget* parent = nullptr);

  // Shows `settings`, centred over the parent window, and waits; OK stores the controls
  // into `settings` (and recomputes ShiftRotateStep), Cancel stores nothing.
  void Execute(Settings& settings);

  // The parts of Execute, for callers and tests that do not run the dialog.
  void showValues(const Settings& s);
  void loadDefaults();  // what the "Default" button does
  // Stores every control into s, then recomputes s.ShiftRotateStep.
  void storeValues(Settings& s) const;

  // Combo boxes 1..5: "Rotation Degree", "Twist Degree", "Relocation to LOD",
  // "Shift Rotate Deg.", "TGA Save Size".
  QComboBox* comboBox(int number) const;
  QDoubleSpinBox* gaussBox() const { return gauss_; }
  QCheckBox* checkBox(Check which) const { return checks_[which]; }
  QRadioButton* horizontalButton() const { return horizontal_; }
  QRadioButton* verticalButton() const { return vertical_; }
  QRgb penColor(int k) const { return penColors_[std::size_t(k & 3)]; }
  void setPenColor(int k, QRgb colour);
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* defaultButton() const { return default_; }

 private:
  void showPenColors();

  QComboBox* rotation_ = nullptr;
  QComboBox* twist_ = nullptr;
  QComboBox* relocation_ = nullptr;
  QComboBox* shiftRotate_ = nullptr;
  QComboBox* tgaSize_ = nullptr;
  QDoubleSpinBox* gauss_ = nullptr;
  std::array<QCheckBox*, kCheckCount> checks_{};
  QLabel* splitLabel_ = nullptr;
  QRadioButton* horizontal_ = nullptr;
  QRadioButton* vertical_ = nullptr;
  QGroupBox* penGroup_ = nullptr;
  std::array<QPushButton*, 4> penBoxes_{};
  std::array<QRgb, 4> penColors_{};
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* default_ = nullptr;
};

}  // namespace turnel
