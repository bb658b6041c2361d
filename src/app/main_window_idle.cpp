// The main window's idle pass: what the session asks to show again, shown once per turn
// of the event loop, and the controls that follow the shape.
#include "app/main_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/edit_view.h"
#include "app/preview_panel.h"
#include "app/preview_view.h"
#include "app/recovery.h"
#include "model/object_size.h"
#include "settings/settings.h"

namespace turnel {

// --- refresh ---

void TMainFrm::requestIdle() {
  // Starts the idle timer only when it is not already running, so any number of requests made
  // before it fires lead to a single appIdle pass.
  if (!idleTimer_.isActive()) idleTimer_.start();
}

// Runs a pending pass at once instead of waiting for the timer. It returns false when no pass was
// pending, so a caller can tell whether anything ran. Stopping the timer first keeps it from
// firing the same pass a second time.
bool TMainFrm::runIdleNow() {
  if (!idleTimer_.isActive()) return false;
  idleTimer_.stop();
  appIdle();
  return true;
}

void TMainFrm::appIdle() {
  // While isFirst_ is set, no pass runs. The control handlers in the menus file check the same
  // flag.
  if (isFirst_) return;
  ++idlePasses_;
  // The preview texture is kept at the size the 3-D view shows it; without a view, at the
  // smallest, since nothing shows it.
  session_->SetPreviewMaxSide(preview_ ? preview_->textureMaxSide() : 1);
  // Idle reports what changed, and each flag reaches only the part that shows it: a rebuilt mesh
  // and a new texture go to the preview, a painted view goes to the edit view.
  const TIdleResult r = session_->Idle();
  if (preview_ && r.meshRebuilt) preview_->updateMesh(session_->Mesh());
  if (preview_ && r.textureChanged) preview_->setTexture(session_->PreviewTexture());
  if (r.viewPainted || session_->Page().isImageChanged) {
    // The flag is cleared before the edit view is told, so a change set by a command is shown on
    // this pass only and not on every later one.
    session_->Page().isImageChanged = false;
    editView_->imageChanged();
  }
  // Scroll bars, labels and title are refreshed on every pass, whatever changed; refreshControls
  // sets a widget only when its value differs.
  scrollBarUpdate();
  refreshControls();
  // Command states are rebuilt only when the shape or view changed and no drag is running, so a
  // drag does not re-evaluate every command at each step.
  if (!session_->Page().isDrag && (r.meshRebuilt || r.viewPainted)) updateActions();
  if (recovery_) recovery_->Changed();
  emit idleDone();
}

void TMainFrm::scrollBarSet() {
  // With SmartScrollBar set, the bars are left alone entirely; their valueChanged handlers check
  // the same setting.
  if (settings().SmartScrollBar) return;
  for (QScrollBar* bar : {hBar_, vBar_}) {
    // Both bars get the same fixed 0 to 100 range with ten units per arrow step; the range does
    // not follow the page size.
    bar->setRange(0, 100);
    bar->setSingleStep(10);
  }
  scrollBarUpdate();
}

void TMainFrm::scrollBarUpdate() {
  if (settings().SmartScrollBar) return;
  // The flag is cleared while the values are set so that the bars' valueChanged handlers ignore
  // this change; otherwise setting a bar would scroll the page again and request yet another idle
  // pass.
  isScrollBarChange_ = false;
  int x = 0, y = 0;
  session_->Page().Scroll1Update(x, y);
  hBar_->setValue(x);
  vBar_->setValue(y);
  isScrollBarChange_ = true;
}

void TMainFrm::trackBarXYZSet(bool showValues) {
  const TObjectSize& size = session_->ObjectSize();
  // showValues is false when the panel itself reported the change, so the spin box being edited is
  // not overwritten; the preview frame follows the size in either case.
  if (showValues) panel_->setObjectSize(size.ObjectSize);
  if (preview_) preview_->setFrameSize(size.SizeToMax);
}

void TMainFrm::refreshControls() {
  // Each of the four status labels is set only when its text differs, so an unchanged label is not
  // laid out again on every pass.
  for (int k = 0; k < 4; ++k) {
    const QString& text = session_->Status()[std::size_t(k)];
    if (status_[std::size_t(k)]->text() != text) status_[std::size_t(k)]->setText(text);
  }
  if (coord_->text() != session_->CoordLabel()) coord_->setText(session_->CoordLabel());
  if (uploadStatus_->text() != session_->UploadStatus())
    uploadStatus_->setText(session_->UploadStatus());
  // Maps the setting's levels 1, 2 and 4 to the list's Near, Middle and Far. This is the inverse
  // of kLevels in the list's handler; for example, EditLevel 4 selects index 2, "Far".
  int level = -1;
  switch (settings().EditLevel) {
    case 1:
      level = 0;
      break;
    case 2:
      level = 1;
      break;
    case 4:
      level = 2;
      break;
    default:
      break;  // other values leave the list as it is
  }
  if (level >= 0 && editLevel_->currentIndex() != level) editLevel_->setCurrentIndex(level);
  // RgMode 1 shows Warp and any other value shows Normal; the Update button is visible only in
  // Warp.
  const int mode = session_->Page().RgMode == 1 ? 1 : 0;
  if (editMode_->currentIndex() != mode) editMode_->setCurrentIndex(mode);
  update_->setVisible(mode == 1);
  updateTitle();
}

void TMainFrm::updateTitle() {
  // Qt replaces "[*]" with its modified marker while setWindowModified is true, and hides it
  // otherwise.
  const QString title = session_->DocumentTitle() + QStringLiteral("[*] \u2014 TURNEL4");
  if (windowTitle() != title) setWindowTitle(title);
  setWindowModified(session_->IsModified());
}

void TMainFrm::showCursor() {
  const TCursorState& c = session_->Page().Cursor;
  editView_->setSoftCursor(c.Current(), QPoint(c.PictureX(), c.PictureY()), c.Visible());
}

void TMainFrm::focusEditView() { editView_->setFocus(Qt::OtherFocusReason); }

}  // namespace turnel
