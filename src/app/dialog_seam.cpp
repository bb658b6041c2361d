/*
 * Wraps the program's file pickers, message boxes and dialog runs in TDialogSeam, whose methods
 * each run one dialog and return its answer. Filters arrive in "name|patterns|name|patterns" form;
 * ParseFileFilter and QtNameFilters turn them into Qt name filters, and filter indices count from
 * 1. Message texts get their line endings normalised and are shown as plain text.
 * DefaultDialogSeam hands out one shared instance.
 */
#include "app/dialog_seam.h"

#include <QFileDialog>
#include <QPushButton>

#include "app/about_dialog.h"
#include "app/collada_dialog.h"
#include "app/new_dialog.h"
#include "app/setup_dialog.h"
#include "app/upload_check_dialog.h"

namespace turnel {

// Parts are taken in pairs, and a trailing unpaired part is dropped. "Shapes|*.csv;*.xml|All|*.*"
// gives "Shapes" with "*.csv" and "*.xml", then "All" with "*.*". Empty patterns are skipped and
// the others trimmed.
QList<TFilterEntry> ParseFileFilter(const QString& filter) {
  QList<TFilterEntry> out;
  const QStringList parts = filter.split(u'|');
  for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
    TFilterEntry e;
    e.name = parts[k];
    for (const QString& p : parts[k + 1].split(u';', Qt::SkipEmptyParts))
      e.patterns.push_back(p.trimmed());
    out.push_back(e);
  }
  return out;
}

// The first entry of that example becomes "Shapes (*.csv *.xml)".
QStringList QtNameFilters(const QString& filter) {
  QStringList out;
  for (const TFilterEntry& e : ParseFileFilter(filter))
    out.push_back(e.name + QStringLiteral(" (") + e.patterns.join(u' ') + u')');
  return out;
}

QString DisplayText(const QString& text) {
  QString s = text;
  // "\r\n" is replaced first so the pair becomes one line break rather than two; lone "\r"
  // follows.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(u'\r', u'\n');
  return s;
}

TDialogSeam::~TDialogSeam() = default;

namespace {

// startPath: a folder and a file name to fill in (the file need not exist).
void startAt(QFileDialog& dialog, const QString& startPath) {
  // An empty start path leaves the dialog's own starting directory.
  if (startPath.isEmpty()) return;
  const QFileInfo info(startPath);
  dialog.setDirectory(info.absolutePath());
  dialog.selectFile(info.fileName());
}

}  // namespace

void SetUpOpenDialog(QFileDialog& dialog, const QString& title, const QString& startPath,
                     const QString& filter) {
  dialog.setWindowTitle(title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(QtNameFilters(filter));
  startAt(dialog, startPath);
}

void SetUpSaveDialog(QFileDialog& dialog, const QString& title, const QString& startPath,
                     const QString& filter, int filterIndex, bool confirmOverwrite) {
  dialog.setWindowTitle(title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Qt's option is negative, so the flag is inverted.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
  const QStringList names = QtNameFilters(filter);
  dialog.setNameFilters(names);
  // Index 0 or one past the list leaves Qt's default choice of filter.
  if (filterIndex >= 1 && filterIndex <= names.size())
    dialog.selectNameFilter(names[filterIndex - 1]);
  startAt(dialog, startPath);
}

int ChosenFilterIndex(const QFileDialog& dialog, const QString& filter) {
  // indexOf gives -1 when the chosen filter is not in the list, so the result is 0 then, else its
  // 1-based position.
  return int(QtNameFilters(filter).indexOf(dialog.selectedNameFilter())) + 1;
}

QString TDialogSeam::OpenFileName(QWidget* parent, const QString& title, const QString& startPath,
                                  const QString& filter) {
  QFileDialog dialog(parent);
  SetUpOpenDialog(dialog, title, startPath, filter);
  // Cancel or an empty selection gives an empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

QString TDialogSeam::SaveFileName(QWidget* parent, const QString& title, const QString& startPath,
                                  const QString& filter, int* filterIndex, bool confirmOverwrite) {
  QFileDialog dialog(parent);
  SetUpSaveDialog(dialog, title, startPath, filter, filterIndex ? *filterIndex : 0,
                  confirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  if (filterIndex) {
    const int chosen = ChosenFilterIndex(dialog, filter);
    // The caller's index changes only when the chosen filter was found.
    if (chosen > 0) *filterIndex = chosen;
  }
  return dialog.selectedFiles().front();
}

QMessageBox::StandardButton TDialogSeam::Message(QWidget* parent, QMessageBox::Icon icon,
                                                 const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, title, DisplayText(text), buttons, parent);
  // Plain text, so markup-like characters in messages show literally.
  box.setTextFormat(Qt::PlainText);
  return QMessageBox::StandardButton(box.exec());
}

bool TDialogSeam::RunNew(TNewDlg& dialog, const Settings& settings, int type, int faceWidth,
                         int faceHeight) {
  return dialog.Execute(settings, type, faceWidth, faceHeight);
}

void TDialogSeam::RunSetup(TSetupDlg& dialog, Settings& settings) { dialog.Execute(settings); }

bool TDialogSeam::RunCollada(TColladaDlg& dialog, Settings& settings) {
  return dialog.Execute(settings);
}

void TDialogSeam::RunAbout(TAboutDlg& dialog) { dialog.Execute(); }
void TDialogSeam::RunUploadCheck(TUploadCheckDlg& dialog) { dialog.Execute(); }

TDialogSeam::RecoveryAnswer TDialogSeam::AskRecovery(QWidget* parent, const QString& title,
                                                     const QString& text) {
  // No standard buttons, so only the two added below appear.
  QMessageBox box(QMessageBox::Question, title, DisplayText(text), QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  QPushButton* recover = box.addButton(QStringLiteral("Recover"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QStringLiteral("Discard All"), QMessageBox::DestructiveRole);
  box.setDefaultButton(recover);
  box.exec();
  if (box.clickedButton() == recover) return RecoveryAnswer::Recover;
  if (box.clickedButton() == discard) return RecoveryAnswer::Discard;
  // Any way out where clickedButton is neither added button gives Keep.
  return RecoveryAnswer::Keep;
}

TDialogSeam& DefaultDialogSeam() {
  // Built on first call and kept until the program ends.
  static TDialogSeam seam;
  return seam;
}

}  // namespace turnel
