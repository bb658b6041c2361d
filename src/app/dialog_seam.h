// Every file dialog, message box and modal dialog of the main window goes through one
// object, so that a test (or the screenshot run) can answer them from a script instead of
// waiting for a person.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace turnel {

struct Settings;
class TAboutDlg;
class TUploadCheckDlg;
class TColladaDlg;
class TNewDlg;
class TSetupDlg;

// One entry of a file filter.
struct TFilterEntry {
  QString name;          // "TGA File"
  QStringList patterns;  // "*.tga"
};

// Reads a filter written as "Name|*.a;*.b|Name|*.c" (name and pattern list alternating).
QList<TFilterEntry> ParseFileFilter(const QString& filter);
// The same filter as Qt's file dialogs take it: "Name (*.a *.b);;Name (*.c)".
QStringList QtNameFilters(const QString& filter);

// What the user sees of a message text: lone carriage returns and CR LF pairs become line
// breaks (the texts keep the program's own line ends).
QString DisplayText(const QString& text);

// How the real file dialogs are set up (title, filters, start folder and name, the
// preselected entry, the save dialog's own overwrite question).
void SetUpOpenDialog(QFileDialog& dialog, const QString& title, const QString& startPath,
                     const QString& filter);
void SetUpSaveDialog(QFileDialog& dialog, const QString& title, const QString& startPath,
                     const QString& filter, int filterIndex, bool confirmOverwrite);
// The 1-based entry of `filter` chosen in the dialog, 0 when none matches.
int ChosenFilterIndex(const QFileDialog& dialog, const QString& filter);

class TDialogSeam {
 public:
  virtual ~TDialogSeam();

  // Open dialog for an existing file; startPath names a folder and a file name to fill in
  // (empty: the dialog's own start). Returns the chosen file, or an empty string when cancelled.
  virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& startPath,
                               const QString& filter);
  // Save dialog, starting like the open dialog. *filterIndex (1-based) is preselected and receives
  // the chosen entry; confirmOverwrite switches on the dialog's own question about existing files.
  // Returns the chosen name, or an empty string when cancelled.
  virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& startPath,
                               const QString& filter, int* filterIndex, bool confirmOverwrite);
  // A message box; returns the button pressed (the escape button when closed).
  virtual QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons);

  // The program's own modal dialogs (each centres itself over its parent). Those that show
  // settings get the window's record; those that change them edit it, on OK only.
  // New: the sizes the settings offer, type and face counts to preselect; true on OK
  // (result in the dialog).
  virtual bool RunNew(TNewDlg& dialog, const Settings& settings, int type, int faceWidth,
                      int faceHeight);
  virtual void RunSetup(TSetupDlg& dialog, Settings& settings);
  // Collada options; true on OK (stored into `settings` by the dialog).
  virtual bool RunCollada(TColladaDlg& dialog, Settings& settings);
  virtual void RunAbout(TAboutDlg& dialog);
  // The upload check's report, already filled in.
  virtual void RunUploadCheck(TUploadCheckDlg& dialog);
  // The question about the recovery copies, with the buttons "Recover" and "Discard All".
  // Keep: no answer was given (the copies stay for the next start).
  enum class RecoveryAnswer { Recover, Discard, Keep };
  virtual RecoveryAnswer AskRecovery(QWidget* parent, const QString& title, const QString& text);
};

// The seam used when none is given: real dialogs.
TDialogSeam& DefaultDialogSeam();

}  // namespace turnel
