// The main window's file commands and dialogs: New, Open, Open Recent, Save, Export
// Again, recovery, Check for Upload, Setup, the background picture and About.
#include "app/main_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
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
#include <cmath>
#include <memory>
#include <string>

#include "app/about_dialog.h"
#include "app/collada_dialog.h"
#include "app/dialog_seam.h"
#include "app/new_dialog.h"
#include "app/preview_view.h"
#include "app/recent_files.h"
#include "app/recovery.h"
#include "app/setup_dialog.h"
#include "app/upload_check_dialog.h"
#include "model/object_size.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

namespace turnel {

namespace {

// The name the lathe page goes by in dialog titles.
const char* const kPageName = "TURNEL";
const char* const kWarningTitle = "Warning";
// The widest caption of an Open Recent item.
constexpr int kRecentCaptionPixels = 600;
const char* const kConfirmTitle = "Confirm";

QString lit(const char* s) { return QString::fromLatin1(s); }

}  // namespace

void TMainFrm::CreateDialogs() {
  if (!colladaDlg_) colladaDlg_ = new TColladaDlg(this);
  if (!newDlg_) newDlg_ = new TNewDlg(this);
  if (!aboutDlg_) aboutDlg_ = new TAboutDlg(this);
  if (!setupDlg_) setupDlg_ = new TSetupDlg(this);
}

// --- file commands ---

void TMainFrm::notice(const QString& text) {
  dialogs_->Message(this, QMessageBox::Warning, lit(kWarningTitle), text, QMessageBox::Ok);
}

void TMainFrm::openFile(const QString& path) {
  QString error;
  if (session_->OpenFile(path, &error)) {
    recent_->add(path);
    showPlaneFace();
  }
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
  const QString name = session_->DocumentTitle();
  const auto answer =
      dialogs_->Message(this, QMessageBox::Warning, lit(kSaveChangesTitle),
                        QStringLiteral("Save changes to %1?").arg(name),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  bool goOn = false;
  if (answer == QMessageBox::Discard) {
    goOn = true;
  } else if (answer == QMessageBox::Save) {
    // The document file, or the save dialog when there is none; a failed or cancelled
    // save, or an export chosen there, leaves the changes unsaved and cancels the action.
    goOn = saveDocument() && !session_->IsModified();
  }
  afterCommand();
  return goOn;
}

void TMainFrm::fileNew() {
  if (!maybeSave()) return;
  CreateDialogs();
  const TCS& cs = session_->CS();
  // The type chosen last, or the current shape's before the first choice.
  const int last = settings().NewSculptType;
  const int preselected = last >= 0 ? last : int(cs.ScType);
  if (!dialogs_->RunNew(*newDlg_, settings(), preselected, cs.CPMaxI - 1, cs.CPMaxJ - 1)) return;
  const int type = std::clamp(newDlg_->SType(), 0, 3);
  Settings next = settings();
  next.NewSculptType = type;
  next.MeshSizeType = newDlg_->SMeshSizeType();
  session_->SetSettings(next);
  session_->NewShape(TScType(type), newDlg_->SWidth() - 1, newDlg_->SHeight() - 1);
  showPlaneFace();
  scrollBarUpdate();
}

void TMainFrm::showPlaneFace() {
  // The start angles look along a plane's sheet; a sphere or a tube shows well from there.
  if (!preview_ || session_->CS().ScType != SCTYPE_PLANE || preview_->rotationX() != 0 ||
      std::fmod(preview_->rotationY(), 180.0) != 0)
    return;
  preview_->setView(kPlaneRotationX, kPlaneRotationY, preview_->cameraZ());
}

void TMainFrm::fileOpen() {
  if (!maybeSave()) return;
  const QString last = session_->LastFileName();
  const QString start = QFileInfo(last).isFile() ? last : QString();
  const QString name = dialogs_->OpenFileName(this, lit(kOpenTitle), start, ShapeOpenFilter());
  if (!name.isEmpty()) openFile(name);
}

void TMainFrm::fileSaveLast() { saveDocument(); }

bool TMainFrm::saveDocument() {
  if (session_->DocumentPath().isEmpty()) return saveAs();
  return saveFile(session_->DocumentPath(), session_->DocumentType());
}

void TMainFrm::fileSave() { saveAs(); }

QString TMainFrm::offeredName(const QString& folder) const {
  QString from = session_->DocumentPath();
  if (from.isEmpty()) from = session_->DocumentOrigin();
  const QString name = from.isEmpty() ? QStringLiteral("untitled") : QFileInfo(from).completeBaseName();
  QString where = folder;
  if (where.isEmpty()) {
    if (from.isEmpty()) from = session_->LastFileName();
    if (from.isEmpty()) return name;
    where = QFileInfo(from).absolutePath();
  }
  return where + u'/' + name;
}

namespace {

// "Export ..." remembers the folder and the type of its last set in Setup.ini, in a section
// of its own as Open Recent does: the main file's name ("File") and the dialog's entry
// ("Type": 1 Collada set, 2 glTF set).
const char* const kExportSection = "Export";

struct ExportMemory {
  QString file;
  int entry = 1;
};

ExportMemory readExportMemory() {
  ExportMemory m;
  IniFile ini;
  if (!ini.load(SettingsDefaultPath())) return m;
  if (const auto f = ini.value(kExportSection, "File")) m.file = QString::fromStdString(*f);
  if (const auto t = ini.value(kExportSection, "Type")) m.entry = *t == "2" ? 2 : 1;
  return m;
}

void writeExportMemory(const ExportMemory& m) {
  const std::string path = SettingsDefaultPath();
  IniFile ini;
  ini.load(path);  // a missing file starts empty; every other section is kept
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
  ini.setValue(kExportSection, "File", m.file.toStdString());
  ini.setValue(kExportSection, "Type", std::to_string(m.entry));
  // A convenience: a settings file that cannot be written loses only it.
  ini.save(path);
}

}  // namespace

void TMainFrm::fileExport() {
  ExportMemory last = readExportMemory();
  const QString folder = last.file.isEmpty() ? QString() : QFileInfo(last.file).absolutePath();
  int index = last.entry;
  const QString name = dialogs_->SaveFileName(
      this, lit(kExportTitle),
      offeredName(!folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString()),
      ShapeExportFilter(), &index, false);
  if (name.isEmpty()) return;
  index = std::clamp(index, 1, 2);
  if (!saveFile(name, ExportEntrySaveType(index))) return;
  writeExportMemory({session_->LastExportPath(), index});
}

void TMainFrm::fileExportAgain() {
  QString error;
  const SaveStatus st = session_->ExportAgain(&error);
  if (st == SaveStatus::Failed || st == SaveStatus::Unsupported) {
    notice(error.isEmpty() ? QStringLiteral("Could not export %1.").arg(session_->LastExportPath())
                           : error);
  }
  const QString saved = session_->LastSaveSummary();
  if (!saved.isEmpty()) statusBar()->showMessage(saved, kSavedMessageMs);
}

bool TMainFrm::saveAs() {
  if (settings().ViewLevel != 1) {
    dialogs_->Message(this, QMessageBox::Warning, lit(kWarningTitle), lit(kViewLevelWarning),
                      QMessageBox::Ok);
  }
  const QString start = offeredName();
  const int own = session_->DocumentType();
  int index = std::clamp(own > 0 ? own : int(kSaveXml), 1, int(kSaveGltf));
  // The dialog asks nothing: the save's own question lists every file it would replace.
  const QString name =
      dialogs_->SaveFileName(this, lit(kSaveTitle), start, ShapeSaveFilter(), &index, false);
  if (name.isEmpty()) return false;
  index = std::clamp(index, 1, int(kSaveGltf));
  const bool saved = saveFile(name, index);
  // A declined question or a failed save leaves the remembered choice as it was.
  if (saved) {
    Settings next = settings();
    next.FilterIndex = index;
    session_->SetSettings(next);
  }
  return saved;
}

bool TMainFrm::saveFile(const QString& path, int type) {
  QString error;
  std::function<bool()> beforeWrite;
  if (type == kSaveCollada || type == kSaveGltf) {
    beforeWrite = [this, type] {
      CreateDialogs();
      colladaDlg_->setGltf(type == kSaveGltf);
      // The dialog weighs a copy of the shape as its options change.
      colladaDlg_->setShape(std::make_shared<const TCS>(session_->CS()),
                            session_->ObjectSize().ObjectSize);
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
  if (st == SaveStatus::Saved && !IsExportType(type)) recent_->add(session_->DocumentPath());
  return st == SaveStatus::Saved;
}

QStringList TMainFrm::recentFiles() const { return recent_->files(); }

void TMainFrm::fillRecentMenu() {
  recentMenu_->clear();
  recent_->reload();
  int k = 0;
  for (const QString& path : recent_->files()) {
    // A long path gives way in the middle, so that the menu stays on the screen.
    QString caption = recentMenu_->fontMetrics().elidedText(path, Qt::ElideMiddle, kRecentCaptionPixels);
    caption.replace(u'&', QStringLiteral("&&"));
    if (++k < 10) caption = QStringLiteral("&%1 ").arg(k) + caption;
    QAction* a = recentMenu_->addAction(caption);
    connect(a, &QAction::triggered, this, [this, path] { openRecent(path); });
  }
  if (recent_->files().isEmpty())
    recentMenu_->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

void TMainFrm::openRecent(const QString& path) {
  if (isFirst_) return;
  if (!QFileInfo(path).isFile()) {
    recent_->remove(path);
    notice(lit(kRecentMissing).arg(path));
    return;
  }
  if (maybeSave()) openFile(path);
}

void TMainFrm::offerRecovery() {
  if (!recovery_) return;
  int more = 0;
  std::vector<TRecoveryCopy> found = TRecovery::Orphans(TRecovery::kMaxOffered, &more);
  if (found.empty()) return;
  std::vector<TRecoveryCopy*> readable;
  QStringList unreadable;
  for (TRecoveryCopy& c : found) {
    QString reason;
    if (TRecovery::Check(c, &reason))
      readable.push_back(&c);
    else
      unreadable << lit(kRecoveryUnreadable).arg(c.copy, reason);
  }
  if (more > 0) unreadable << lit(kRecoveryMore).arg(more);
  const auto discardAll = [&] {
    for (TRecoveryCopy& c : found) TRecovery::Delete(c);
    TRecovery::DeleteOrphans();
  };
  // Nothing to recover: one notice for all, which may discard them.
  if (readable.empty()) {
    if (dialogs_->Message(this, QMessageBox::Warning, lit(kWarningTitle),
                          unreadable.join(u'\r'), QMessageBox::Ok | QMessageBox::Discard) ==
        QMessageBox::Discard)
      discardAll();
    return;
  }
  QStringList titles;
  for (const TRecoveryCopy* c : readable) titles << c->Title();
  QString text = lit(kRecoverQuestion) + QStringLiteral("\r\n\r\n") + titles.join(QStringLiteral("\r\n"));
  if (!unreadable.isEmpty()) text += QStringLiteral("\r\n\r\n") + unreadable.join(QStringLiteral("\r\n"));
  if (found.size() > 1 || more > 0) text += QStringLiteral("\r\n\r\n") + lit(kRecoveryChoice);
  const auto answer = dialogs_->AskRecovery(this, lit(kSaveChangesTitle), text);
  if (answer == TDialogSeam::RecoveryAnswer::Discard) {
    discardAll();
    return;
  }
  if (answer != TDialogSeam::RecoveryAnswer::Recover) return;
  // One shape per window: the newest; the others wait for the next start.
  TRecoveryCopy& c = *readable.front();
  QString error;
  if (!session_->OpenRecovered(c.copy, c.documentPath, c.documentType, c.origin, &error)) {
    notice(lit(kRecoveryUnreadable).arg(c.copy, error));
    return;
  }
  // This window's own copy takes over before the old one goes.
  QString failure;
  if (recovery_->WriteNow(&failure))
    TRecovery::Delete(c);
  else
    statusBar()->showMessage(failure, kSavedMessageMs);
  trackBarXYZSet(session_->TakeObjectSizeChanged());
  scrollBarUpdate();
  afterCommand();
}

void TMainFrm::fileCheckUpload() {
  if (!uploadCheckDlg_) uploadCheckDlg_ = new TUploadCheckDlg(this);
  const UploadCheckRun run = session_->CheckForUpload();
  uploadCheckDlg_->setReport(run.report, run.title);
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
