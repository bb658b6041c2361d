// The main window "TURNEL4": the 3-D preview with its size boxes on the left, the menus,
// the edit view with its scroll bars and the bottom row on the right, the status bar below.
// It owns the session and holds no editing logic: input goes to the session, commands run
// from the action table, and one deferred pass shows whatever the session redrew.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

#include "session/commands.h"
#include "session/session.h"

class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollBar;
class QSplitter;

namespace turnel {

class EditView;
class PreviewPanel;
class PreviewView;
class TAboutDlg;
class TColladaDlg;
class TDialogSeam;
class TNewDlg;
class TRecentFiles;
class TRecovery;
class TSetupDlg;
class TUploadCheckDlg;

struct TMainFrmOptions {
  // A shape file to open at start (ignored when it does not name an existing file).
  QString fileArgument;
  // Where dialogs and message boxes go; null: the real ones.
  TDialogSeam* dialogs = nullptr;
  // Keep a recovery copy of unsaved changes (the program does; tests that do not look at
  // recovery leave it off), written this long after an edit.
  bool recovery = false;
  int recoveryIntervalMs = 30000;
};

class TMainFrm : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kMinWidth = 1024;
  static constexpr int kMinHeight = 710;
  // How long the status bar names the files a save wrote.
  static constexpr int kSavedMessageMs = 10000;
  // The preview's angles for a new or opened plane, which the start angles see edge-on.
  static constexpr double kPlaneRotationX = -20;
  static constexpr double kPlaneRotationY = 60;

  // The dialogs' texts.
  static const char* const kOpenTitle;
  static const char* const kSaveTitle;
  static const char* const kExportTitle;
  static const char* const kBackgroundFilter;
  static const char* const kViewLevelWarning;
  static const char* const kRestartQuestion;
  // The unsaved-changes question: its title, and the name of a document never saved.
  static const char* const kSaveChangesTitle;
  static const char* const kUntitled;
  // The offer of a recovery copy at start, and the notices about recovery and recent files.
  static const char* const kRecoverQuestion;
  static const char* const kRecoveryUnreadable;
  static const char* const kRecoveryMore;
  static const char* const kRecoveryChoice;
  static const char* const kRecentMissing;

  // Reads the settings, builds the start shape (or opens options.fileArgument), the
  // preview and the first undo state.
  explicit TMainFrm(const TMainFrmOptions& options = {}, QWidget* parent = nullptr);
  ~TMainFrm() override;

  // The four dialogs, created once in this order (the start-up creates them right after
  // the window; otherwise they are created when first needed).
  void CreateDialogs();

  TSession& session() { return *session_; }
  // The settings in force: the session's record.
  const Settings& settings() const { return session_->SettingsRecord(); }
  QAction* action(TAction id) const { return actions_[std::size_t(id)]; }
  // Refreshes enabled, checked, visible and caption of every action from the session.
  void updateActions();

  // --- commands that need the window ---
  void fileNew();
  void fileOpen();
  void fileSaveLast();
  void fileSave();
  // "Export ...": a Collada or glTF set, in the folder and of the type the last one had;
  // the document, its title and its unsaved mark stay as they were.
  void fileExport();
  void fileSetup();
  void fileExportAgain();
  void fileCheckUpload();
  void loadBackground();
  void about();
  // Opens a file as "Open ..." does (drops and the command line come here too).
  void openFile(const QString& path);
  // Before the shape is replaced or the window closes: with unsaved changes, asks "Save
  // changes to NAME?" (Save, Discard, Cancel). True when the action may go on: nothing to
  // save, Discard, or Save and the save succeeded.
  bool maybeSave();
  // File > Open Recent: opens path, or takes a file that is gone off the list.
  void openRecent(const QString& path);
  // At start: offers the recovery copies left by windows that are gone, in one question
  // that lists the newest few (Recover the first, Discard All, or keep them for later);
  // copies that cannot be read are listed with the reason and kept unless discarded.
  void offerRecovery();

  // Runs the pending deferred pass now (tests); false when nothing was scheduled.
  bool runIdleNow();
  bool idleScheduled() const { return idleTimer_.isActive(); }
  // While a drag moves points the preview shows the shape at most every
  // kDragPreviewIntervalMs, from a timer of its own: mouse moves and the edit view's
  // repaints go first, and the preview frames that have no time are dropped.
  static constexpr int kDragPreviewIntervalMs = 33;
  bool dragPreviewScheduled() const { return dragPreviewTimer_.isActive(); }
  // Shows the dragged shape in the preview now when a frame is waiting (tests, benchmarks);
  // false when none was.
  bool runDragPreviewNow();
  // True from creation until the window is first shown.
  bool isFirst() const { return isFirst_; }
  // How many deferred passes have run.
  int idlePasses() const { return idlePasses_; }

  // --- parts, for start-up and tests ---
  EditView* editView() const { return editView_; }
  // Null when the display offers no OpenGL (the preview is then left out).
  PreviewView* previewView() const { return preview_; }
  PreviewPanel* previewPanel() const { return panel_; }
  QSplitter* splitter() const { return splitter_; }
  QWidget* leftPane() const { return leftPane_; }
  QWidget* rightPane() const { return rightPane_; }
  QMenuBar* mainMenu() const { return menuBar_; }
  QMenu* popupMenu() const { return popup_; }
  QMenu* recentMenu() const { return recentMenu_; }
  // The files of Open Recent, newest first.
  QStringList recentFiles() const;
  // Null unless the options asked for recovery copies.
  TRecovery* recovery() const { return recovery_.get(); }
  QScrollBar* horizontalBar() const { return hBar_; }
  QScrollBar* verticalBar() const { return vBar_; }
  QComboBox* editLevelBox() const { return editLevel_; }
  QComboBox* editModeBox() const { return editMode_; }
  QPushButton* updateButton() const { return update_; }
  QLabel* coordLabel() const { return coord_; }
  QLabel* statusField(int k) const { return status_[std::size_t(k & 3)]; }
  TNewDlg* newDialog() const { return newDlg_; }
  TSetupDlg* setupDialog() const { return setupDlg_; }
  TAboutDlg* aboutDialog() const { return aboutDlg_; }
  TColladaDlg* colladaDialog() const { return colladaDlg_; }
  TUploadCheckDlg* uploadCheckDialog() const { return uploadCheckDlg_; }
  // The upload check's line after a Collada save.
  QLabel* uploadStatusField() const { return uploadStatus_; }

 signals:
  // A deferred pass has run and its pictures are handed to the views.
  void idleDone();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Prompt;

  // main_window_menus.cpp: the panes, the actions and the menus.
  void buildUi();
  void buildPanes();
  void buildStatusBar();
  void wireControls();
  void buildActions();
  void buildMenus();
  QMenu* addSubMenu(QMenu* parent, const QString& title, std::initializer_list<TAction> ids,
                    TAction ruleFrom = TAction::AFileNew, bool hasRule = false);
  void runAction(TAction id);

  // Refresh operations of the window.
  void requestIdle();
  void appIdle();
  void scrollBarSet();
  void scrollBarUpdate();
  void trackBarXYZSet(bool showValues);
  void refreshControls();
  void showCursor();
  void focusEditView();
  void afterCommand();
  void scheduleDragPreview();
  void showDragPreview();

  // Edit view input.
  void viewPressed(const TEditMouse& m);
  void viewMoved(const TEditMouse& m);
  void viewReleased(const TEditMouse& m);
  void viewWheel(int delta, double x, double y);
  void viewKeyReleased(int qtKey, bool keypad, const TShiftState& shift);
  void viewSpaceChanged(bool down);
  void viewFilesDropped(const QStringList& paths);

  // True when the file was written.
  bool saveFile(const QString& path, int type);
  // "Save ..." returning whether a file was written (false: cancelled or failed); the
  // dialog preselects the document's type, XML for a shape without a document.
  bool saveAs();
  // What a save or export dialog offers: the document's name without extension, or for an
  // untitled shape the name of the picture it came from or "untitled", in `folder` (empty:
  // the document's or that picture's folder, else the last file's).
  QString offeredName(const QString& folder = QString()) const;
  // "Save Last": the document file in its format, or the save dialog (XML preselected)
  // when there is none. True when the document was written.
  bool saveDocument();
  void fillRecentMenu();
  // Turns the preview to show a plane's face when it looks along the sheet.
  void showPlaneFace();
  // Title "NAME[*] — TURNEL4" and its modified marker from the session.
  void updateTitle();
  void notice(const QString& text);
  // Writes Setup.ini once; a failure is shown when `report` (not while destroying).
  void writeSettings(bool report);

  std::unique_ptr<TSession> session_;
  TDialogSeam* dialogs_;
  std::unique_ptr<Prompt> prompt_;

  bool isFirst_ = true;
  bool isScrollBarChange_ = true;
  bool settingsWritten_ = false;
  int idlePasses_ = 0;
  QTimer idleTimer_;
  QTimer dragPreviewTimer_;
  QElapsedTimer sinceDragPreview_;

  QSplitter* splitter_ = nullptr;
  QWidget* leftPane_ = nullptr;
  QWidget* rightPane_ = nullptr;
  PreviewView* preview_ = nullptr;
  PreviewPanel* panel_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QMenu* popup_ = nullptr;
  EditView* editView_ = nullptr;
  QScrollBar* hBar_ = nullptr;
  QScrollBar* vBar_ = nullptr;
  QComboBox* editLevel_ = nullptr;
  QComboBox* editMode_ = nullptr;
  QPushButton* update_ = nullptr;
  QLabel* coord_ = nullptr;
  std::array<QLabel*, 4> status_{};
  std::vector<QAction*> actions_;
  // Sub-menus that follow an action's enabling rule (Twist, Smooth), with that action.
  std::vector<std::pair<QMenu*, TAction>> ruledMenus_;
  QMenu* recentMenu_ = nullptr;
  std::unique_ptr<TRecentFiles> recent_;
  std::unique_ptr<TRecovery> recovery_;

  TColladaDlg* colladaDlg_ = nullptr;
  TNewDlg* newDlg_ = nullptr;
  TAboutDlg* aboutDlg_ = nullptr;
  TSetupDlg* setupDlg_ = nullptr;
  TUploadCheckDlg* uploadCheckDlg_ = nullptr;
  QLabel* uploadStatus_ = nullptr;
};

}  // namespace turnel
