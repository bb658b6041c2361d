// The main window: its panes, actions and menus, built from the command table, and the
// running of a command.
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
#include "app/help_window.h"
#include "app/preview_panel.h"
#include "app/preview_view.h"
#include "app/window_tips.h"
#include "model/object_size.h"
#include "settings/settings.h"

namespace turnel {

namespace {

// Whether this display can run the 3-D view. A window that holds a GL widget on a platform
// without GL (the offscreen one, a display without GLX) cannot even be painted, so the
// preview is then left out rather than shown broken.
bool openGLAvailable() {
  // The static local runs the probe once per process; every later call, from any window, returns
  // the cached answer without creating another context.
  static const bool available = [] {
    QOpenGLContext probe;
    return probe.create();
  }();
  return available;
}

}  // namespace

// --- building ---

void TMainFrm::buildUi() {
  // The order matters. The panes create menuBar_, which buildMenus fills. The menus fill popup_
  // and the actions_ that menus and tips use. wireControls runs last because it connects widgets
  // from all earlier steps.
  buildPanes();
  buildStatusBar();
  buildActions();
  buildMenus();
  ApplyWindowTips(*this);

  // The minimum size is also the starting size.
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kMinWidth, kMinHeight);

  wireControls();
}

// The preview and its panel on the left; the menu bar, the edit view with its scroll bars
// and the row of edit controls on the right.
void TMainFrm::buildPanes() {
  splitter_ = new QSplitter(Qt::Horizontal, this);
  // Neither pane can be dragged down to nothing; the left pane also keeps at least 20 pixels.
  splitter_->setChildrenCollapsible(false);
  // The edit view is redrawn once when the splitter is released, not at every step.
  splitter_->setOpaqueResize(false);
  setCentralWidget(splitter_);

  leftPane_ = new QWidget(splitter_);
  auto* left = new QVBoxLayout(leftPane_);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(2);
  // Without GL, preview_ stays null. Every use of preview_ in both window files checks it first.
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
    // The label takes the preview's background colour so the pane looks the same with or without
    // GL.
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
  // The menu bar belongs to the right pane's layout, not the window, so it spans only the edit
  // side.
  right->setMenuBar(menuBar_);
  editView_ = new EditView(rightPane_);
  vBar_ = new QScrollBar(Qt::Vertical, rightPane_);
  hBar_ = new QScrollBar(Qt::Horizontal, rightPane_);
  // The edit view sits at the top left, the vertical bar to its right and the horizontal bar under
  // it. The row of controls below spans both columns.
  right->addWidget(editView_, 0, 0);
  right->addWidget(vBar_, 0, 1);
  right->addWidget(hBar_, 1, 0);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(6, 4, 6, 4);
  bottom->setSpacing(6);
  bottom->addWidget(new QLabel(QStringLiteral("Edit Level"), rightPane_));
  editLevel_ = new QComboBox(rightPane_);
  // The item order must match kLevels in the activated handler and the mapping in refreshControls:
  // index 0, 1, 2 for levels 1, 2, 4.
  editLevel_->addItems({QStringLiteral("Near"), QStringLiteral("Middle"), QStringLiteral("Far")});
  bottom->addWidget(editLevel_);
  bottom->addSpacing(12);
  bottom->addWidget(new QLabel(QStringLiteral("Edit Mode"), rightPane_));
  editMode_ = new QComboBox(rightPane_);
  // Index 0 is Normal and index 1 is Warp; EditModeSet takes this index, and refreshControls maps
  // RgMode 1 back to it.
  editMode_->addItems({QStringLiteral("Normal"), QStringLiteral("Warp")});
  bottom->addWidget(editMode_);
  update_ = new QPushButton(QStringLiteral("Update"), rightPane_);
  // Hidden at start; refreshControls shows it only in Warp mode.
  update_->setVisible(false);
  bottom->addWidget(update_);
  bottom->addStretch(1);
  coord_ = new QLabel(QStringLiteral("---,---"), rightPane_);
  // The label is as wide as the widest expected coordinate, so it does not jump as the number of
  // digits changes.
  coord_->setMinimumWidth(coord_->fontMetrics().horizontalAdvance(QStringLiteral("0000,0000")));
  coord_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bottom->addWidget(coord_);
  right->addLayout(bottom, 2, 0, 1, 2);
  right->setRowStretch(0, 1);
  right->setColumnStretch(0, 1);

  splitter_->addWidget(leftPane_);
  splitter_->addWidget(rightPane_);
  // Extra width is shared 1:2, so the edit side gets two thirds of it.
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 2);
}

// Four status fields and the upload check's line.
void TMainFrm::buildStatusBar() {
  // Each field gets stretch 1, so the four share the bar's width equally; as normal widgets, a
  // temporary message may cover them.
  for (auto& field : status_) {
    field = new QLabel(this);
    field->setContentsMargins(4, 0, 4, 0);
    statusBar()->addWidget(field, 1);
  }
  uploadStatus_ = new QLabel(this);
  uploadStatus_->setContentsMargins(4, 0, 4, 0);
  statusBar()->addPermanentWidget(uploadStatus_);  // stays beside the "Saved ..." message
  statusBar()->setSizeGripEnabled(true);
}

// The edit view's input and the controls' signals.
void TMainFrm::wireControls() {
  connect(editView_, &EditView::leftPressed, this, &TMainFrm::viewPressed);
  connect(editView_, &EditView::moved, this, &TMainFrm::viewMoved);
  connect(editView_, &EditView::leftReleased, this, &TMainFrm::viewReleased);
  connect(editView_, &EditView::wheelTurned, this, &TMainFrm::viewWheel);
  connect(editView_, &EditView::keyReleased, this, &TMainFrm::viewKeyReleased);
  connect(editView_, &EditView::spaceChanged, this, &TMainFrm::viewSpaceChanged);
  connect(editView_, &EditView::filesDropped, this, &TMainFrm::viewFilesDropped);
  // The popup is not connected to aboutToShow like the top menus, so the command states are
  // refreshed here before it opens.
  connect(editView_, &EditView::popupRequested, this, [this](const QPoint& at) {
    if (isFirst_) return;
    updateActions();
    popup_->popup(at);
  });
  connect(editView_, &EditView::entered, this, [this] {
    if (isFirst_) return;
    // The cursor is first moved to where the pointer entered, so the soft cursor appears there and
    // not at its last position.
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
    // The session takes the new size at once; the repaint waits for the idle pass.
    session_->ResizeView(w, h);
    requestIdle();
  });
  // The edit view keeps this pointer and reads the page image through it when painting.
  editView_->setImageSource(&session_->Page().Image);

  connect(hBar_, &QScrollBar::valueChanged, this, [this](int v) {
    // A bar is ignored during startup, while scrollBarUpdate is setting it, and when smart scroll
    // bars are on.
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

  // activated fires only on a user choice, so refreshControls calling setCurrentIndex never runs a
  // command.
  connect(editLevel_, &QComboBox::activated, this, [this](int index) {
    if (isFirst_) return;
    // kLevels maps the list index to a level: "Middle", index 1, sets level 2. An index outside 0
    // to 2 changes nothing but still refocuses and refreshes.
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
    // The tag is 0, 1 or 2 for X, Y or Z. trackBarXYZSet(false) leaves the spin boxes as typed and
    // updates only the preview frame.
    session_->ObjectSizeChange(tag, value);
    trackBarXYZSet(false);
    focusEditView();
    afterCommand();
  });
  connect(panel_, &PreviewPanel::cubeDispChanged, this, [this](bool on) {
    // The whole settings are copied, one flag is changed, and the copy is handed to the session.
    // No afterCommand runs, so menus and idle are not refreshed here.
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
  // actions_ is indexed by the id's value. Slots of ids skipped below stay null, and updateActions
  // skips null entries.
  actions_.assign(table.size(), nullptr);
  for (const TActionDef& def : table) {
    // "Twist" and "Smooth" are sub-menus: their rule enables the menu, nothing runs.
    if (def.id == TAction::AEditTwist || def.id == TAction::AEditSmooth) continue;
    auto* a = new QAction(QString::fromLatin1(def.caption), this);
    a->setObjectName(QString::fromLatin1(def.name));
    // An empty shortcut string sets no shortcut; listFromString accepts several shortcuts in one
    // string.
    if (def.shortcut[0] != '\0') {
      a->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(def.shortcut)));
      // WindowShortcut makes the key work anywhere in this window, not only in the focused widget.
      a->setShortcutContext(Qt::WindowShortcut);
    }
    const TAction id = def.id;
    // The id is captured by value, and every trigger goes through runAction, which checks the
    // command's state again before running it.
    connect(a, &QAction::triggered, this, [this, id] { runAction(id); });
    addAction(a);  // shortcuts work while the menus are closed
    actions_[std::size_t(id)] = a;
  }
}

// ruleFrom counts only when hasRule is true; the menu is then kept in ruledMenus_ and enabled from
// that id's state.
QMenu* TMainFrm::addSubMenu(QMenu* parent, const QString& title, std::initializer_list<TAction> ids,
                            TAction ruleFrom, bool hasRule) {
  QMenu* m = parent->addMenu(title);
  for (TAction id : ids) m->addAction(action(id));
  if (hasRule) ruledMenus_.emplace_back(m, ruleFrom);
  return m;
}

// The menus as the user sees them, top to bottom: the function reads as the menu bar
// itself, so it stays whole.
void TMainFrm::buildMenus() {
  using A = TAction;
  QMenu* file = menuBar_->addMenu(QStringLiteral("File"));
  file->addAction(action(A::AFileNew));
  file->addAction(action(A::AFileLoad));
  recentMenu_ = file->addMenu(QStringLiteral("Open Recent"));
  connect(recentMenu_, &QMenu::aboutToShow, this, &TMainFrm::fillRecentMenu);
  file->addSeparator();
  file->addAction(action(A::AFileSaveLast));
  file->addAction(action(A::AFileSave));
  file->addAction(action(A::AFileExport));
  file->addAction(action(A::AFileExportAgain));
  file->addAction(action(A::AFileCheckUpload));
  file->addSeparator();
  file->addAction(action(A::AFileSetup));
  file->addSeparator();
  file->addAction(action(A::AFileExit));

  // Each lambda builds the same sub-menu into both Edit and the popup. The QActions are shared, so
  // one state change shows in both places.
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
  // Zoom, Grid and Level of Detail have no rule: the sub-menu stays enabled and only its items
  // follow their states.
  addSubMenu(view, QStringLiteral("Zoom"),
             {A::AViewZoom2, A::AViewZoom3, A::AViewZoom4, A::AViewZoom5, A::AViewZoom6,
              A::AViewZoom7, A::AViewZoom8});
  view->addAction(action(A::AViewFit));
  view->addAction(action(A::APopupResetZoom));
  view->addAction(action(A::APopupResetPosition));
  addSubMenu(view, QStringLiteral("Grid"),
             {A::AViewGridNone, A::AViewGrid1, A::AViewGrid4, A::AViewGrid8});
  view->addAction(action(A::AViewDispMesh));
  view->addSeparator();
  addSubMenu(view, QStringLiteral("Level of Detail"), {A::AViewLOD1, A::AViewLOD2, A::AViewLOD3});
  view->addSeparator();
  view->addAction(action(A::AViewBackgroundDisp));
  view->addAction(action(A::AViewBackgroundLoad));

  QMenu* help = menuBar_->addMenu(QStringLiteral("Help"));
  AddHelpCommands(this, help);
  help->addSeparator();
  help->addAction(action(A::AHelpAbout));

  // The popup reuses the menu bar's actions and is opened from the edit view's popupRequested.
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

  // Command states are refreshed just before each top menu opens.
  for (QMenu* m : {file, edit, shape, view, help})
    connect(m, &QMenu::aboutToShow, this, &TMainFrm::updateActions);
}

// --- actions ---

void TMainFrm::updateActions() {
  for (const TActionDef& def : ActionTable()) {
    QAction* a = actions_[std::size_t(def.id)];
    if (!a) continue;
    const TActionState st = ActionUpdate(*session_, def.id);
    QString caption = st.caption;
    // Qt treats "&" as a mnemonic marker, so a caption "R&D" is stored as "R&&D" and shown as
    // "R&D".
    caption.replace(u'&', QStringLiteral("&&"));  // a file name is not a mnemonic
    if (a->text() != caption) a->setText(caption);
    if (a->isCheckable() != st.checkable) a->setCheckable(st.checkable);
    // Checked is applied only to checkable actions.
    if (st.checkable && a->isChecked() != st.checked) a->setChecked(st.checked);
    if (a->isVisible() != st.visible) a->setVisible(st.visible);
    // A hidden or disabled command must not run from its shortcut either.
    const bool enabled = st.enabled && st.visible;
    if (a->isEnabled() != enabled) a->setEnabled(enabled);
  }
  // Holds four entries, Twist and Smooth in both Edit and the popup, each enabled from its own
  // rule.
  for (const auto& [menu, id] : ruledMenus_)
    menu->menuAction()->setEnabled(ActionUpdate(*session_, id).enabled);
}

void TMainFrm::runAction(TAction id) {
  if (isFirst_) return;
  using A = TAction;
  // The state may have changed since the menus were last refreshed.
  const TActionState st = ActionUpdate(*session_, id);
  // A stale menu item or shortcut fired for a command now off; the menus are refreshed so it shows
  // as disabled, and nothing runs.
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
    case A::AFileExport:
      fileExport();
      break;
    case A::AFileExportAgain:
      fileExportAgain();
      break;
    case A::AFileCheckUpload:
      fileCheckUpload();
      break;
    case A::AFileSetup:
      fileSetup();
      break;
    case A::AFileExit:
      close();
      // Returns without afterCommand, so nothing is refreshed after a close.
      return;
    case A::AViewBackgroundLoad:
      loadBackground();
      break;
    case A::AHelpAbout:
      about();
      break;
    default:
      // Every command without its own dialog or window step goes to ActionExecute.
      ActionExecute(*session_, id);
      break;
  }
  afterCommand();
}

void TMainFrm::afterCommand() {
  // When the command changed the object size, the spin boxes are rewritten and the frame is
  // resized.
  if (session_->TakeObjectSizeChanged()) trackBarXYZSet(true);
  updateActions();
  refreshControls();
  // The mesh, texture and view follow on the next idle pass, not inside the command.
  requestIdle();
}

}  // namespace turnel
