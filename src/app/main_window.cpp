/*
 * Runs the main window around one TSession that holds the document, settings and edit page: view
 * signals are forwarded to it, then the window redraws the cursor, updates controls and asks for
 * an idle pass. Until the first show, isFirst_ makes the input handlers return early; showEvent
 * clears it. File-layer questions reach the user through Prompt, and message boxes go through
 * dialogs_, so a TDialogSeam given in the options can answer them. Settings are written once, at
 * close or destruction, and the recovery copy is removed only after a close that maybeSave
 * allowed.
 */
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

#include <algorithm>

#include "app/dialog_seam.h"
#include "app/edit_view.h"
#include "app/preview_panel.h"
#include "app/preview_view.h"
#include "app/recent_files.h"
#include "app/recovery.h"
#include "model/object_size.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

namespace turnel {

const char* const TMainFrm::kOpenTitle = "Load Sculped Prim Texture";
const char* const TMainFrm::kSaveTitle = "Save Sclpted Prims";
const char* const TMainFrm::kExportTitle = "Export";
const char* const TMainFrm::kBackgroundFilter = "All File|*.jpg;*.png;*.bmp;*.gif;*.psd";
// Line ends are kept as \r and \r\n, the forms DisplayText turns into line breaks.
const char* const TMainFrm::kViewLevelWarning =
    "View Level is not Near.\rPlease set View Level to Near and check the global image of a "
    "sculpted Prim saved.";
const char* const TMainFrm::kRestartQuestion =
    "A setup of the tab display was updated.\r\nA reboot is required.";
const char* const TMainFrm::kSaveChangesTitle = "TURNEL4";
const char* const TMainFrm::kUntitled = kUntitledName;
const char* const TMainFrm::kRecoverQuestion =
    "TURNEL4 was not closed properly. Recover the shape you were editing?";
// %1 and %2 are filled in with QString::arg, as is %1 in the two texts below.
const char* const TMainFrm::kRecoveryUnreadable =
    "The recovery copy \"%1\" cannot be read: %2\rIt is kept where it is.";
const char* const TMainFrm::kRecoveryMore = "... and %1 more recovery copies.";
const char* const TMainFrm::kRecoveryChoice =
    "Recover opens the first; Discard All deletes every copy listed here.";
const char* const TMainFrm::kRecentMissing =
    "\"%1\" no longer exists. It was taken off the recent files.";

// The file layer's questions and notices, answered with message boxes.
class TMainFrm::Prompt final : public UserPrompt {
 public:
  explicit Prompt(TMainFrm* window) : w_(window) {}
  bool AskYesNo(const QString& title, const QString& text) override {
    // Closing the box without choosing counts as No, since only Yes returns true.
    return w_->dialogs_->Message(w_, QMessageBox::Warning, title, text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  void Notice(const QString& text) override { w_->notice(text); }

 private:
  TMainFrm* w_;
};

TMainFrm::TMainFrm(const TMainFrmOptions& options, QWidget* parent)
    : QMainWindow(parent),
      session_(std::make_unique<TSession>(SettingsDefaults())),
      dialogs_(options.dialogs ? options.dialogs : &DefaultDialogSeam()),
      prompt_(std::make_unique<Prompt>(this)) {
  // Saved settings are laid over the defaults before anything else reads them.
  Settings loaded = settings();
  SettingsLoad(loaded);
  session_->SetSettings(loaded);
  recent_ = std::make_unique<TRecentFiles>(SettingsDefaultPath());
  // The file named on the command line is read while the widgets and the OpenGL context
  // are made; Start below takes it.
  session_->PrefetchStart(options.fileArgument);

  // The widgets must exist before the lines below, which use editView_, panel_ and preview_.
  buildUi();
  session_->SetPrompt(prompt_.get());

  // The software cursor starts as the plain arrow, hidden until the pointer enters the view.
  session_->Page().Cursor.CursorSet(ARROWW);
  session_->Page().Cursor.SetVisible(false);
  showCursor();

  if (preview_) preview_->setFrameVisible(settings().CubeOfPreview);
  panel_->setCubeDisp(settings().CubeOfPreview);

  // The start sphere (or the file named on the command line), page, preview, undo ring.
  session_->ResizeView(editView_->width(), editView_->height());
  // The preview gets its mesh and texture from the first idle pass, which paints them once.
  session_->Start(options.fileArgument);
  trackBarXYZSet(true);
  session_->TakeObjectSizeChanged();
  // A file that was opened, or that has an origin, goes into the recent list under the name given
  // on the command line.
  if (!session_->DocumentPath().isEmpty() || !session_->DocumentOrigin().isEmpty())
    recent_->add(options.fileArgument);
  // Without recovery, recovery_ stays null and closeEvent has nothing to remove.
  if (options.recovery) {
    recovery_ = std::make_unique<TRecovery>(*session_, options.recoveryIntervalMs);
    connect(recovery_.get(), &TRecovery::failed, this,
            [this](const QString& message) { statusBar()->showMessage(message, kSavedMessageMs); });
  }
  scrollBarSet();
  // Maximizing is added to the current state, so its other flags stay.
  if (settings().MaximizedWindow) setWindowState(windowState() | Qt::WindowMaximized);

  // A single-shot 0 ms timer: appIdle runs once control returns to the event loop.
  idleTimer_.setSingleShot(true);
  idleTimer_.setInterval(0);
  connect(&idleTimer_, &QTimer::timeout, this, &TMainFrm::appIdle);
  dragPreviewTimer_.setSingleShot(true);
  connect(&dragPreviewTimer_, &QTimer::timeout, this, &TMainFrm::showDragPreview);
  refreshControls();
  updateActions();
}

TMainFrm::~TMainFrm() {
  // The filter is taken off the application first, so no later application event reaches this
  // window while it is being destroyed.
  qApp->removeEventFilter(this);
  // Does nothing when closeEvent already wrote; errors are not shown from here.
  writeSettings(false);
}

void TMainFrm::writeSettings(bool report) {
  // The flag makes this run at most once per window, whichever of close and destruction comes
  // first.
  if (settingsWritten_) return;
  settingsWritten_ = true;
  std::string error;
  // What the session holds is what is kept.
  if (!SettingsSave(settings(), isMaximized(), &error) && report && !error.empty())
    notice(QString::fromStdString(error));
}

// --- window events ---

void TMainFrm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The first show ends the start phase: from here on the input handlers stop ignoring events.
  if (isFirst_) {
    isFirst_ = false;
    focusEditView();
  }
  // With a null event, resizeEvent skips the base handler and only lays the view out, now that
  // isFirst_ is false.
  resizeEvent(nullptr);
}

void TMainFrm::resizeEvent(QResizeEvent* event) {
  if (event) QMainWindow::resizeEvent(event);
  if (isFirst_) return;
  if (width() < kMinWidth || height() < kMinHeight) {
    // The enlarged size comes back as a new resizeEvent, which then does the layout.
    resize(std::max(width(), kMinWidth), std::max(height(), kMinHeight));
    return;
  }
  scrollBarUpdate();
  session_->RequestView(ViewRedraw::All);
  const int w = splitter_->width();
  // One third goes to the first pane: a width of 1000 gives 333 and 667.
  splitter_->setSizes({w / 3, w - w / 3});
  requestIdle();
}

void TMainFrm::closeEvent(QCloseEvent* event) {
  // When maybeSave returns false the window stays open and nothing is written.
  if (!maybeSave()) {
    event->ignore();
    return;
  }
  writeSettings(true);
  // A clean end: nothing is left to recover.
  if (recovery_) recovery_->Remove();
  QMainWindow::closeEvent(event);
}

void TMainFrm::keyReleaseEvent(QKeyEvent* event) {
  // Releases that the edit view did not take: only when no text or number field had them.
  QWidget* f = QApplication::focusWidget();
  // With focus in a spin box, combo box or line edit, the key goes to normal handling, so typing
  // there does not drive the edit page.
  if (isFirst_ || event->isAutoRepeat() || qobject_cast<QAbstractSpinBox*>(f) ||
      qobject_cast<QComboBox*>(f) || qobject_cast<QLineEdit*>(f)) {
    QMainWindow::keyReleaseEvent(event);
    return;
  }
  viewKeyReleased(event->key(), event->modifiers().testFlag(Qt::KeypadModifier),
                  ShiftStateFrom(event->modifiers()));
  event->accept();
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Entering or moving over any other widget while the software cursor shows and no drag runs
  // calls MouseEnter(false), and the cursor is drawn again from the new state.
  if ((type == QEvent::MouseMove || type == QEvent::Enter) && watched != editView_ &&
      session_->Page().Cursor.Visible() && !session_->Page().isDrag && watched->isWidgetType()) {
    session_->MouseEnter(false);
    showCursor();
  }
  // Wheel turns over the right pane are mapped into edit-view coordinates and handled as if over
  // the view; the event is consumed even when it has no vertical part.
  if (watched == rightPane_ && event->type() == QEvent::Wheel && !isFirst_) {
    auto* we = static_cast<QWheelEvent*>(event);
    const QPointF at = editView_->mapFrom(rightPane_, we->position());
    if (we->angleDelta().y() != 0) viewWheel(we->angleDelta().y(), at.x(), at.y());
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- edit view input ---

void TMainFrm::viewPressed(const TEditMouse& m) {
  if (isFirst_) return;
  session_->MouseDown(m);
  showCursor();
  requestIdle();
}

void TMainFrm::viewMoved(const TEditMouse& m) {
  if (isFirst_) return;
  session_->MouseMove(m);
  showCursor();
  if (coord_->text() != session_->CoordLabel()) coord_->setText(session_->CoordLabel());
  // An idle pass is asked for only when the session has work or the picture changed, so plain
  // moves cost no pass.
  if (session_->IdlePending() || session_->Page().isImageChanged) requestIdle();
  scheduleDragPreview();
}

void TMainFrm::scheduleDragPreview() {
  if (!preview_ || !session_->DragMeshPending() || dragPreviewTimer_.isActive()) return;
  // The first frame of a drag comes at once (after the edit view's pass); later ones wait
  // out the rest of the interval.
  const qint64 since =
      sinceDragPreview_.isValid() ? sinceDragPreview_.elapsed() : kDragPreviewIntervalMs;
  dragPreviewTimer_.start(int(std::max<qint64>(0, kDragPreviewIntervalMs - since)));
}

void TMainFrm::showDragPreview() {
  // Drag and pending mesh are checked again when the timer fires.
  if (!preview_ || !session_->Page().isDrag || !session_->DragMeshPending()) return;
  sinceDragPreview_.start();
  // The mesh detail follows the preview's longest side in device pixels: 400 by 300 at ratio 2
  // gives 800.
  const int shown =
      int(std::max(preview_->width(), preview_->height()) * preview_->devicePixelRatioF());
  preview_->updateMesh(session_->DragMesh(shown));
}

bool TMainFrm::runDragPreviewNow() {
  // Returns false when no frame was waiting; otherwise the waiting frame is shown at once.
  if (!dragPreviewTimer_.isActive()) return false;
  dragPreviewTimer_.stop();
  showDragPreview();
  return true;
}

void TMainFrm::viewReleased(const TEditMouse& m) {
  if (isFirst_) return;
  dragPreviewTimer_.stop();
  // Invalidating makes the next drag's first frame come without delay.
  sinceDragPreview_.invalidate();
  session_->MouseUp(m);
  showCursor();
  focusEditView();
  updateActions();
  requestIdle();
}

void TMainFrm::viewWheel(int delta, double x, double y) {
  if (isFirst_) return;
  session_->Wheel(delta, x, y);
  requestIdle();
}

void TMainFrm::viewKeyReleased(int qtKey, bool keypad, const TShiftState& shift) {
  if (isFirst_) return;
  const int code = EditKeyCode(qtKey, keypad);
  // Keys that EditKeyCode does not map come back as 0 and are dropped.
  if (code == 0) return;
  // A nonzero answer from the page takes focus back to the edit view.
  if (session_->KeyUp(code, shift) != 0) focusEditView();
  updateActions();
  requestIdle();
}

void TMainFrm::viewSpaceChanged(bool down) {
  if (isFirst_ || session_->Page().isDrag || !session_->Page().Cursor.Visible()) return;
  // The hand cursor shows as soon as Space goes down, not only at the next move.
  TEditMouse m;
  const QPoint p = editView_->lastPointer();
  m.X = float(p.x());
  m.Y = float(p.y());
  // No mouse event carries the modifiers here, so they are read from the keyboard.
  m.Shift = ShiftStateFrom(QGuiApplication::queryKeyboardModifiers());
  m.Space = down;
  session_->MouseMove(m);
  showCursor();
  if (session_->IdlePending() || session_->Page().isImageChanged) requestIdle();
}

void TMainFrm::viewFilesDropped(const QStringList& paths) {
  if (isFirst_) return;
  // Only a single local file is opened, and only after maybeSave agrees; several files or a drop
  // of a non-file URL do nothing.
  if (paths.size() == 1 && !paths.front().isEmpty() && maybeSave()) openFile(paths.front());
}

}  // namespace turnel
