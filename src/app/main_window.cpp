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

#include "app/about_dialog.h"
#include "app/collada_dialog.h"
#include "app/dialog_seam.h"
#include "app/edit_view.h"
#include "app/new_dialog.h"
#include "app/preview_panel.h"
#include "app/preview_view.h"
#include "app/setup_dialog.h"
#include "app/upload_check_dialog.h"
#include "model/object_size.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

namespace turnel {

const char* const TMainFrm::kOpenTitle = "Load Sculped Prim Texture";
const char* const TMainFrm::kSaveTitle = "Save Sclpted Prims";
const char* const TMainFrm::kBackgroundFilter = "All File|*.jpg;*.png;*.bmp;*.gif;*.psd";
const char* const TMainFrm::kViewLevelWarning =
    "View Level is not Near.\rPlease set View Level to Near and check the global image of a "
    "sculpted Prim saved.";
const char* const TMainFrm::kRestartQuestion =
    "A setup of the tab display was updated.\r\nA reboot is required.";
const char* const TMainFrm::kSaveChangesTitle = "TURNEL4";
const char* const TMainFrm::kUntitled = "Untitled";

namespace {

// The name the lathe page goes by in dialog titles.
const char* const kPageName = "TURNEL";
const char* const kWarningTitle = "Warning";
const char* const kConfirmTitle = "Confirm";

QString lit(const char* s) { return QString::fromLatin1(s); }

// Whether this display can run the 3-D view. A window that holds a GL widget on a platform
// without GL (the offscreen one, a display without GLX) cannot even be painted, so the
// preview is then left out rather than shown broken.
bool openGLAvailable() {
  static const bool available = [] {
    QOpenGLContext probe;
    return probe.create();
  }();
  return available;
}

}  // namespace

// The file layer's questions and notices, answered with message boxes.
class TMainFrm::Prompt final : public UserPrompt {
 public:
  explicit Prompt(TMainFrm* window) : w_(window) {}
  bool AskYesNo(const QString& title, const QString& text) override {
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
  Settings loaded = settings();
  SettingsLoad(loaded);
  session_->SetSettings(loaded);
  // The file named on the command line is read while the widgets and the OpenGL context
  // are made; Start below takes it.
  session_->PrefetchStart(options.fileArgument);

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
  scrollBarSet();
  if (settings().MaximizedWindow) setWindowState(windowState() | Qt::WindowMaximized);

  idleTimer_.setSingleShot(true);
  idleTimer_.setInterval(0);
  connect(&idleTimer_, &QTimer::timeout, this, &TMainFrm::appIdle);
  refreshControls();
  updateActions();
}

TMainFrm::~TMainFrm() {
  qApp->removeEventFilter(this);
  writeSettings(false);
}

void TMainFrm::writeSettings(bool report) {
  if (settingsWritten_) return;
  settingsWritten_ = true;
  std::string error;
  // What the session holds is what is kept.
  if (!SettingsSave(settings(), isMaximized(), &error) && report && !error.empty())
    notice(QString::fromStdString(error));
}

// --- building ---

void TMainFrm::buildUi() {
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setChildrenCollapsible(false);
  // The edit view is redrawn once when the splitter is released, not at every step.
  splitter_->setOpaqueResize(false);
  setCentralWidget(splitter_);

  leftPane_ = new QWidget(splitter_);
  auto* left = new QVBoxLayout(leftPane_);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(2);
  if (openGLAvailable()) {
    preview_ = new PreviewView(leftPane_);
    left->addWidget(preview_, 1);
  } else {
    auto* none =
        new QLabel(QStringLiteral("No 3-D preview:\nthis display offers no OpenGL."), leftPane_);
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    none->setAutoFillBackground(true);
    QPalette pal = none->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(PreviewView::kBackground));
    none->setPalette(pal);
    left->addWidget(none, 1);
  }
  panel_ = new PreviewPanel(leftPane_);
  left->addWidget(panel_);
  leftPane_->setMinimumWidth(20);

  rightPane_ = new QWidget(splitter_);
  auto* right = new QGridLayout(rightPane_);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  menuBar_ = new QMenuBar(rightPane_);
  right->setMenuBar(menuBar_);
  editView_ = new EditView(rightPane_);
  vBar_ = new QScrollBar(Qt::Vertical, rightPane_);
  hBar_ = new QScrollBar(Qt::Horizontal, rightPane_);
  right->addWidget(editView_, 0, 0);
  right->addWidget(vBar_, 0, 1);
  right->addWidget(hBar_, 1, 0);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(6, 4, 6, 4);
  bottom->setSpacing(6);
  bottom->addWidget(new QLabel(QStringLiteral("Edit Level"), rightPane_));
  editLevel_ = new QComboBox(rightPane_);
  editLevel_->addItems({QStringLiteral("Near"), QStringLiteral("Middle"), QStringLiteral("Far")});
  bottom->addWidget(editLevel_);
  bottom->addSpacing(12);
  bottom->addWidget(new QLabel(QStringLiteral("Edit Mode"), rightPane_));
  editMode_ = new QComboBox(rightPane_);
  editMode_->addItems({QStringLiteral("Normal"), QStringLiteral("Warp")});
  bottom->addWidget(editMode_);
  update_ = new QPushButton(QStringLiteral("Update"), rightPane_);
  update_->setVisible(false);
  bottom->addWidget(update_);
  bottom->addStretch(1);
  coord_ = new QLabel(QStringLiteral("---,---"), rightPane_);
  coord_->setMinimumWidth(coord_->fontMetrics().horizontalAdvance(QStringLiteral("0000,0000")));
  coord_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bottom->addWidget(coord_);
  right->addLayout(bottom, 2, 0, 1, 2);
  right->setRowStretch(0, 1);
  right->setColumnStretch(0, 1);

  splitter_->addWidget(leftPane_);
  splitter_->addWidget(rightPane_);
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 2);

  for (auto& field : status_) {
    field = new QLabel(this);
    field->setContentsMargins(4, 0, 4, 0);
    statusBar()->addWidget(field, 1);
  }
  uploadStatus_ = new QLabel(this);
  uploadStatus_->setContentsMargins(4, 0, 4, 0);
  statusBar()->addPermanentWidget(uploadStatus_);  // stays beside the "Saved ..." message
  statusBar()->setSizeGripEnabled(true);

  buildActions();
  buildMenus();

  setMinimumSize(kMinWidth, kMinHeight);
  resize(kMinWidth, kMinHeight);

  // --- wiring ---
  connect(editView_, &EditView::leftPressed, this, &TMainFrm::viewPressed);
  connect(editView_, &EditView::moved, this, &TMainFrm::viewMoved);
  connect(editView_, &EditView::leftReleased, this, &TMainFrm::viewReleased);
  connect(editView_, &EditView::wheelTurned, this, &TMainFrm::viewWheel);
  connect(editView_, &EditView::keyReleased, this, &TMainFrm::viewKeyReleased);
  connect(editView_, &EditView::spaceChanged, this, &TMainFrm::viewSpaceChanged);
  connect(editView_, &EditView::filesDropped, this, &TMainFrm::viewFilesDropped);
  connect(editView_, &EditView::popupRequested, this, [this](const QPoint& at) {
    if (isFirst_) return;
    updateActions();
    popup_->popup(at);
  });
  connect(editView_, &EditView::entered, this, [this] {
    if (isFirst_) return;
    const QPoint p = editView_->lastPointer();
    session_->Page().Cursor.MoveTo(p.x(), p.y());
    session_->MouseEnter(true);
    showCursor();
  });
  connect(editView_, &EditView::left, this, [this] {
    session_->MouseEnter(false);
    showCursor();
  });
  connect(editView_, &EditView::resized, this, [this](int w, int h) {
    session_->ResizeView(w, h);
    requestIdle();
  });
  editView_->setImageSource(&session_->Page().Image);

  connect(hBar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (isFirst_ || !isScrollBarChange_ || settings().SmartScrollBar) return;
    session_->Page().Scroll1W(v);
    session_->Image1Update();
    requestIdle();
  });
  connect(vBar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (isFirst_ || !isScrollBarChange_ || settings().SmartScrollBar) return;
    session_->Page().Scroll1H(v);
    session_->Image1Update();
    requestIdle();
  });

  connect(editLevel_, &QComboBox::activated, this, [this](int index) {
    if (isFirst_) return;
    static constexpr int kLevels[3] = {1, 2, 4};
    if (index >= 0 && index < 3) session_->EditLevelSet(kLevels[index]);
    focusEditView();
    afterCommand();
  });
  connect(editMode_, &QComboBox::activated, this, [this](int index) {
    if (isFirst_) return;
    session_->EditModeSet(index);
    afterCommand();
  });
  connect(update_, &QPushButton::clicked, this, [this] {
    if (isFirst_) return;
    session_->WarpUpdate();
    focusEditView();
    afterCommand();
  });
  connect(panel_, &PreviewPanel::objectSizeChanged, this, [this](int tag, double value) {
    if (isFirst_) return;
    session_->ObjectSizeChange(tag, value);
    trackBarXYZSet(false);
    focusEditView();
    afterCommand();
  });
  connect(panel_, &PreviewPanel::cubeDispChanged, this, [this](bool on) {
    Settings next = settings();
    next.CubeOfPreview = on;
    session_->SetSettings(next);
    if (preview_) preview_->setFrameVisible(on);
  });

  // Wheel turns over the rest of the right pane zoom the edit view about its centre.
  rightPane_->installEventFilter(this);
  // The pointer over any other widget hides the software cursor, also where the platform
  // sends the edit view no leave (e.g. right after a modal dialog or a menu closed).
  qApp->installEventFilter(this);
}

void TMainFrm::buildActions() {
  const auto table = ActionTable();
  actions_.assign(table.size(), nullptr);
  for (const TActionDef& def : table) {
    // "Twist" and "Smooth" are sub-menus: their rule enables the menu, nothing runs.
    if (def.id == TAction::AEditTwist || def.id == TAction::AEditSmooth) continue;
    auto* a = new QAction(QString::fromLatin1(def.caption), this);
    a->setObjectName(QString::fromLatin1(def.name));
    if (def.shortcut[0] != '\0') {
      a->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
      a->setShortcutContext(Qt::WindowShortcut);
    }
    const TAction id = def.id;
    connect(a, &QAction::triggered, this, [this, id] { runAction(id); });
    addAction(a);  // shortcuts work while the menus are closed
    actions_[std::size_t(id)] = a;
  }
}

QMenu* TMainFrm::addSubMenu(QMenu* parent, const QString& title, std::initializer_list<TAction> ids,
                            TAction ruleFrom, bool hasRule) {
  QMenu* m = parent->addMenu(title);
  for (TAction id : ids) m->addAction(action(id));
  if (hasRule) ruledMenus_.emplace_back(m, ruleFrom);
  return m;
}

void TMainFrm::buildMenus() {
  using A = TAction;
  QMenu* file = menuBar_->addMenu(QStringLiteral("File"));
  file->addAction(action(A::AFileNew));
  file->addAction(action(A::AFileLoad));
  file->addSeparator();
  file->addAction(action(A::AFileSaveLast));
  file->addAction(action(A::AFileSave));
  file->addAction(action(A::AFileCheckUpload));
  file->addSeparator();
  file->addAction(action(A::AFileSetup));
  file->addSeparator();
  file->addAction(action(A::AFileExit));

  auto lockMenu = [this](QMenu* m) {
    addSubMenu(m, QStringLiteral("Lock / Unlock"),
               {A::AEditLock, A::AEditUnlock, A::AEditUnlockAll, A::AEditLockReverse});
  };
  auto selectMenu = [this](QMenu* m) {
    addSubMenu(m, QStringLiteral("Select"),
               {A::AEditSelectAll, A::AEditSelectNone, A::AEditSelectReverse});
  };
  auto groupMenu = [this](QMenu* m) {
    addSubMenu(m, QStringLiteral("Grouping"), {A::AEditGroup, A::AEditUngroup, A::AEditUngroupAll});
  };
  auto rotateMenu = [this](QMenu* m) {
    addSubMenu(m, QStringLiteral("Rotate"), {A::AEditRotate0, A::AEditRotate1});
  };
  auto alignMenu = [this](QMenu* m) {
    addSubMenu(m, QStringLiteral("Align"), {A::AEditAlignH, A::AEditAlignV});
  };
  auto twistMenu = [this](QMenu* m) {
    addSubMenu(m, QStringLiteral("Twist"), {A::AEditTwist0, A::AEditTwist1}, A::AEditTwist, true);
  };
  auto smoothMenu = [this](QMenu* m) {
    addSubMenu(m, QStringLiteral("Smooth"),
               {A::AEditSmoothGauss, A::AEditSmoothMAv, A::AEditSmoothMAvH, A::AEditSmoothMAvV},
               A::AEditSmooth, true);
  };

  QMenu* edit = menuBar_->addMenu(QStringLiteral("Edit"));
  edit->addAction(action(A::AEditUndo));
  edit->addAction(action(A::AEditRedo));
  edit->addSeparator();
  alignMenu(edit);
  rotateMenu(edit);
  edit->addAction(action(A::AEditEqIntervals));
  edit->addAction(action(A::AEditEqDistance));
  twistMenu(edit);
  edit->addAction(action(A::AEditMaximize));
  lockMenu(edit);
  selectMenu(edit);
  groupMenu(edit);
  smoothMenu(edit);
  edit->addAction(action(A::AEditMagnet));

  QMenu* shape = menuBar_->addMenu(QStringLiteral("Shape"));
  for (A id : {A::AShapeCylinder, A::AShapePrism, A::AShapePillar, A::AShapePentagon,
               A::AShapeHexagon, A::AShapeHeptagon, A::AShapeOctagon})
    shape->addAction(action(id));
  shape->addSeparator();
  shape->addAction(action(A::AShapeCrystallized));
  shape->addSeparator();
  for (A id : {A::AShapeFillPillar, A::AShapeCushion, A::AShapeBevel, A::AShapeBall, A::AShapeCap,
               A::AShapeCone})
    shape->addAction(action(id));

  QMenu* view = menuBar_->addMenu(QStringLiteral("View"));
  addSubMenu(view, QStringLiteral("Zoom"),
             {A::AViewZoom2, A::AViewZoom3, A::AViewZoom4, A::AViewZoom5, A::AViewZoom6,
              A::AViewZoom7, A::AViewZoom8});
  addSubMenu(view, QStringLiteral("Grid"),
             {A::AViewGridNone, A::AViewGrid1, A::AViewGrid4, A::AViewGrid8});
  view->addAction(action(A::AViewDispMesh));
  view->addSeparator();
  addSubMenu(view, QStringLiteral("Level of Detail"), {A::AViewLOD1, A::AViewLOD2, A::AViewLOD3});
  view->addSeparator();
  view->addAction(action(A::AViewBackgroundDisp));
  view->addAction(action(A::AViewBackgroundLoad));

  QMenu* help = menuBar_->addMenu(QStringLiteral("Help"));
  help->addAction(action(A::AHelpAbout));

  popup_ = new QMenu(this);
  lockMenu(popup_);
  selectMenu(popup_);
  groupMenu(popup_);
  rotateMenu(popup_);
  alignMenu(popup_);
  popup_->addAction(action(A::AEditEqIntervals));
  popup_->addAction(action(A::AEditEqDistance));
  popup_->addAction(action(A::AEditEqCurves));
  twistMenu(popup_);
  smoothMenu(popup_);
  popup_->addAction(action(A::AEditMagnet));
  popup_->addSeparator();
  popup_->addAction(action(A::APopupResetPosition));
  popup_->addAction(action(A::APopupResetZoom));

  for (QMenu* m : {file, edit, shape, view, help})
    connect(m, &QMenu::aboutToShow, this, &TMainFrm::updateActions);
}

void TMainFrm::CreateDialogs() {
  if (!colladaDlg_) colladaDlg_ = new TColladaDlg(this);
  if (!newDlg_) newDlg_ = new TNewDlg(this);
  if (!aboutDlg_) aboutDlg_ = new TAboutDlg(this);
  if (!setupDlg_) setupDlg_ = new TSetupDlg(this);
}

// --- actions ---

void TMainFrm::updateActions() {
  for (const TActionDef& def : ActionTable()) {
    QAction* a = actions_[std::size_t(def.id)];
    if (!a) continue;
    const TActionState st = ActionUpdate(*session_, def.id);
    QString caption = st.caption;
    caption.replace(u'&', QStringLiteral("&&"));  // a file name is not a mnemonic
    if (a->text() != caption) a->setText(caption);
    if (a->isCheckable() != st.checkable) a->setCheckable(st.checkable);
    if (st.checkable && a->isChecked() != st.checked) a->setChecked(st.checked);
    if (a->isVisible() != st.visible) a->setVisible(st.visible);
    // A hidden or disabled command must not run from its shortcut either.
    const bool enabled = st.enabled && st.visible;
    if (a->isEnabled() != enabled) a->setEnabled(enabled);
  }
  for (const auto& [menu, id] : ruledMenus_)
    menu->menuAction()->setEnabled(ActionUpdate(*session_, id).enabled);
}

void TMainFrm::runAction(TAction id) {
  if (isFirst_) return;
  using A = TAction;
  // The state may have changed since the menus were last refreshed.
  const TActionState st = ActionUpdate(*session_, id);
  if (!st.enabled || !st.visible) {
    updateActions();
    return;
  }
  switch (id) {
    case A::AFileNew:
      fileNew();
      break;
    case A::AFileLoad:
      fileOpen();
      break;
    case A::AFileSaveLast:
      fileSaveLast();
      break;
    case A::AFileSave:
      fileSave();
      break;
    case A::AFileCheckUpload:
      fileCheckUpload();
      break;
    case A::AFileSetup:
      fileSetup();
      break;
    case A::AFileExit:
      close();
      return;
    case A::AViewBackgroundLoad:
      loadBackground();
      break;
    case A::AHelpAbout:
      about();
      break;
    default:
      ActionExecute(*session_, id);
      break;
  }
  afterCommand();
}

void TMainFrm::afterCommand() {
  if (session_->TakeObjectSizeChanged()) trackBarXYZSet(true);
  updateActions();
  refreshControls();
  requestIdle();
}

// --- refresh ---

void TMainFrm::requestIdle() {
  if (!idleTimer_.isActive()) idleTimer_.start();
}

bool TMainFrm::runIdleNow() {
  if (!idleTimer_.isActive()) return false;
  idleTimer_.stop();
  appIdle();
  return true;
}

void TMainFrm::appIdle() {
  if (isFirst_) return;
  ++idlePasses_;
  // The preview texture is kept at the size the 3-D view shows it; without a view, at the
  // smallest, since nothing shows it.
  session_->SetPreviewMaxSide(preview_ ? preview_->textureMaxSide() : 1);
  const TIdleResult r = session_->Idle();
  if (preview_ && r.meshRebuilt) preview_->setMesh(session_->Mesh());
  if (preview_ && r.textureChanged) preview_->setTexture(session_->PreviewTexture());
  if (r.viewPainted || session_->Page().isImageChanged) {
    session_->Page().isImageChanged = false;
    editView_->imageChanged();
  }
  scrollBarUpdate();
  refreshControls();
  if (!session_->Page().isDrag && (r.meshRebuilt || r.viewPainted)) updateActions();
  emit idleDone();
}

void TMainFrm::scrollBarSet() {
  if (settings().SmartScrollBar) return;
  for (QScrollBar* bar : {hBar_, vBar_}) {
    bar->setRange(0, 100);
    bar->setSingleStep(10);
  }
  scrollBarUpdate();
}

void TMainFrm::scrollBarUpdate() {
  if (settings().SmartScrollBar) return;
  isScrollBarChange_ = false;
  int x = 0, y = 0;
  session_->Page().Scroll1Update(x, y);
  hBar_->setValue(x);
  vBar_->setValue(y);
  isScrollBarChange_ = true;
}

void TMainFrm::trackBarXYZSet(bool showValues) {
  const TObjectSize& size = session_->ObjectSize();
  if (showValues) panel_->setObjectSize(size.ObjectSize);
  if (preview_) preview_->setFrameSize(size.SizeToMax);
}

void TMainFrm::refreshControls() {
  for (int k = 0; k < 4; ++k) {
    const QString& text = session_->Status()[std::size_t(k)];
    if (status_[std::size_t(k)]->text() != text) status_[std::size_t(k)]->setText(text);
  }
  if (coord_->text() != session_->CoordLabel()) coord_->setText(session_->CoordLabel());
  if (uploadStatus_->text() != session_->UploadStatus())
    uploadStatus_->setText(session_->UploadStatus());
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
  const int mode = session_->Page().RgMode == 1 ? 1 : 0;
  if (editMode_->currentIndex() != mode) editMode_->setCurrentIndex(mode);
  update_->setVisible(mode == 1);
  updateTitle();
}

void TMainFrm::updateTitle() {
  const QString path = session_->DocumentPath();
  const QString name = path.isEmpty() ? lit(kUntitled) : QFileInfo(path).fileName();
  const QString title = name + QStringLiteral("[*] \u2014 TURNEL4");
  if (windowTitle() != title) setWindowTitle(title);
  setWindowModified(session_->IsModified());
}

void TMainFrm::showCursor() {
  const TCursorState& c = session_->Page().Cursor;
  editView_->setSoftCursor(c.Current(), QPoint(c.PictureX(), c.PictureY()), c.Visible());
}

void TMainFrm::focusEditView() { editView_->setFocus(Qt::OtherFocusReason); }

// --- window events ---

void TMainFrm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (isFirst_) {
    isFirst_ = false;
    focusEditView();
  }
  resizeEvent(nullptr);
}

void TMainFrm::resizeEvent(QResizeEvent* event) {
  if (event) QMainWindow::resizeEvent(event);
  if (isFirst_) return;
  if (width() < kMinWidth || height() < kMinHeight) {
    resize(std::max(width(), kMinWidth), std::max(height(), kMinHeight));
    return;
  }
  scrollBarUpdate();
  session_->RequestView(ViewRedraw::All);
  const int w = splitter_->width();
  splitter_->setSizes({w / 3, w - w / 3});
  requestIdle();
}

void TMainFrm::closeEvent(QCloseEvent* event) {
  if (!maybeSave()) {
    event->ignore();
    return;
  }
  writeSettings(true);
  QMainWindow::closeEvent(event);
}

void TMainFrm::keyReleaseEvent(QKeyEvent* event) {
  // Releases that the edit view did not take: only when no text or number field had them.
  QWidget* f = QApplication::focusWidget();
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
  if ((type == QEvent::MouseMove || type == QEvent::Enter) && watched != editView_ &&
      session_->Page().Cursor.Visible() && !session_->Page().isDrag && watched->isWidgetType()) {
    session_->MouseEnter(false);
    showCursor();
  }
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
  if (session_->IdlePending() || session_->Page().isImageChanged) requestIdle();
}

void TMainFrm::viewReleased(const TEditMouse& m) {
  if (isFirst_) return;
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
  if (code == 0) return;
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
  m.Shift = ShiftStateFrom(QGuiApplication::queryKeyboardModifiers());
  m.Space = down;
  session_->MouseMove(m);
  showCursor();
  if (session_->IdlePending() || session_->Page().isImageChanged) requestIdle();
}

void TMainFrm::viewFilesDropped(const QStringList& paths) {
  if (isFirst_) return;
  if (paths.size() == 1 && !paths.front().isEmpty() && maybeSave()) openFile(paths.front());
}

// --- file commands ---

void TMainFrm::notice(const QString& text) {
  dialogs_->Message(this, QMessageBox::Warning, lit(kWarningTitle), text, QMessageBox::Ok);
}

void TMainFrm::openFile(const QString& path) {
  QString error;
  session_->OpenFile(path, &error);
  if (!error.isEmpty()) notice(error);
  trackBarXYZSet(session_->TakeObjectSizeChanged());
  scrollBarUpdate();
  afterCommand();
}

bool TMainFrm::maybeSave() {
  // A warp waiting for "Update" is part of the changes the question is about.
  session_->CommitPendingWarp();
  updateTitle();
  if (!session_->IsModified()) return true;
  const QString path = session_->DocumentPath();
  const QString name = path.isEmpty() ? lit(kUntitled) : QFileInfo(path).fileName();
  const auto answer =
      dialogs_->Message(this, QMessageBox::Warning, lit(kSaveChangesTitle),
                        QStringLiteral("Save changes to %1?").arg(name),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  bool goOn = false;
  if (answer == QMessageBox::Discard) {
    goOn = true;
  } else if (answer == QMessageBox::Save) {
    // As "Save Last" would, or the save dialog before the first save; a failed or
    // cancelled save cancels the action.
    goOn =
        session_->StType() >= 0 ? saveFile(session_->LastFileName(), session_->StType()) : saveAs();
  }
  afterCommand();
  return goOn;
}

void TMainFrm::fileNew() {
  if (!maybeSave()) return;
  CreateDialogs();
  const TCS& cs = session_->CS();
  if (!dialogs_->RunNew(*newDlg_, settings(), cs.ScType, cs.CPMaxI - 1, cs.CPMaxJ - 1)) return;
  const int type = std::clamp(newDlg_->SType(), 0, 3);
  session_->NewShape(TScType(type), newDlg_->SWidth() - 1, newDlg_->SHeight() - 1);
  scrollBarUpdate();
}

void TMainFrm::fileOpen() {
  if (!maybeSave()) return;
  const QString last = session_->LastFileName();
  const QString start = QFileInfo(last).isFile() ? last : QString();
  const QString name = dialogs_->OpenFileName(this, lit(kOpenTitle), start, ShapeOpenFilter());
  if (!name.isEmpty()) openFile(name);
}

void TMainFrm::fileSaveLast() {
  if (session_->StType() < 0) return;
  saveFile(session_->LastFileName(), session_->StType());
}

void TMainFrm::fileSave() { saveAs(); }

bool TMainFrm::saveAs() {
  if (settings().ViewLevel != 1) {
    dialogs_->Message(this, QMessageBox::Warning, lit(kWarningTitle), lit(kViewLevelWarning),
                      QMessageBox::Ok);
  }
  const QString last = session_->LastFileName();
  QString start;
  if (!last.isEmpty()) {
    const QFileInfo info(last);
    start = info.absolutePath() + u'/' + info.completeBaseName();
  }
  int index = std::clamp(settings().FilterIndex, 1, int(kSaveGltf));
  // The dialog asks nothing: the save's own question lists every file it would replace.
  const QString name =
      dialogs_->SaveFileName(this, lit(kSaveTitle), start, ShapeSaveFilter(), &index, false);
  if (name.isEmpty()) return false;
  index = std::clamp(index, 1, int(kSaveGltf));
  const bool saved = saveFile(name, index);
  Settings next = settings();
  next.FilterIndex = index;
  session_->SetSettings(next);
  return saved;
}

bool TMainFrm::saveFile(const QString& path, int type) {
  QString error;
  std::function<bool()> beforeWrite;
  if (type == kSaveCollada || type == kSaveGltf) {
    beforeWrite = [this, type] {
      CreateDialogs();
      // A glTF set has no second OBJ.
      colladaDlg_->saveObj2Box()->setEnabled(type == kSaveCollada);
      // The dialog edits a copy of the session's record; OK hands it back.
      Settings next = settings();
      if (!dialogs_->RunCollada(*colladaDlg_, next)) return false;
      session_->SetSettings(next);
      return true;
    };
  }
  const SaveStatus st = session_->SaveFile(path, type, &error, std::move(beforeWrite));
  if (st == SaveStatus::Failed || st == SaveStatus::Unsupported) {
    notice(error.isEmpty() ? QStringLiteral("Could not save %1.").arg(path) : error);
  }
  // Which files were written, a partial save's included.
  const QString saved = session_->LastSaveSummary();
  if (!saved.isEmpty()) statusBar()->showMessage(saved, kSavedMessageMs);
  return st == SaveStatus::Saved;
}

void TMainFrm::fileCheckUpload() {
  if (!uploadCheckDlg_) uploadCheckDlg_ = new TUploadCheckDlg(this);
  const UploadCheckRun run = session_->CheckForUpload();
  uploadCheckDlg_->setReport(UploadReportText(run.report, run.title));
  dialogs_->RunUploadCheck(*uploadCheckDlg_);
}

void TMainFrm::fileSetup() {
  CreateDialogs();
  // The dialog edits a copy of the session's record; OK hands the result to the session.
  const Settings before = settings();
  Settings next = before;
  dialogs_->RunSetup(*setupDlg_, next);
  if (next.ThreePanesDisplay != before.ThreePanesDisplay) {
    if (dialogs_->Message(this, QMessageBox::Question, lit(kConfirmTitle), lit(kRestartQuestion),
                          QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok) {
      session_->SetSettings(next);  // kept by the close
      close();
      return;
    }
    next.ThreePanesDisplay = before.ThreePanesDisplay;
  }
  session_->ChangeSettings(next);
  scrollBarSet();
}

void TMainFrm::loadBackground() {
  const QString last = QString::fromStdString(settings().BkgdFile);
  const QString start = QFileInfo(last).isFile() ? last : QString();
  const QString title =
      QStringLiteral("Load ") + lit(kPageName) + QStringLiteral(" Background Picture");
  const QString name = dialogs_->OpenFileName(this, title, start, lit(kBackgroundFilter));
  if (!name.isEmpty()) session_->LoadBackground(name);
}

void TMainFrm::about() {
  CreateDialogs();
  dialogs_->RunAbout(*aboutDlg_);
}

}  // namespace turnel
