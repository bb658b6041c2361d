// "Check for Upload": the pre-upload check's report on the shape, in a window of its own:
// the verdict first (errors, warnings, land impact), then the report's tables, then the
// download weight by size: a table and a plot of the weight as the object is scaled in the
// world.
#pragma once

#include <QDialog>

#include "upload/upload_check.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace turnel {

class TUploadWeightPlot;

// The verdict of a report as the dialog shows it at its top (rich text): "1 error, 2
// warnings, 0 notes. Land impact 1.234 (estimated)." or "No problems found. ...", then each
// error and warning with what to do.
QString UploadVerdictHtml(const UploadReport& report);

class TUploadCheckDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TUploadCheckDlg(QWidget* parent = nullptr);

  // Shows the report (its text, and the weight by size when it is weighed).
  void setReport(const UploadReport& report, const QString& title);
  // Shows a report's text only.
  void setReport(const QString& text);
  // Centred over the parent window, modal.
  void Execute();

  QPlainTextEdit* reportView() const { return text_; }
  // The verdict above the report: counts, land impact, each error and warning.
  QLabel* verdictLabel() const { return verdict_; }
  QPushButton* closeButton() const { return close_; }
  QWidget* weightPanel() const { return weights_; }
  QTableWidget* weightTable() const { return table_; }
  TUploadWeightPlot* weightPlot() const { return plot_; }
  // The one line shown instead of the table and the plot when there is no curve.
  QLabel* weightReason() const { return reason_; }

 private:
  QLabel* verdict_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QPushButton* close_ = nullptr;
  QWidget* weights_ = nullptr;
  QTableWidget* table_ = nullptr;
  TUploadWeightPlot* plot_ = nullptr;
  QLabel* reason_ = nullptr;
};

}  // namespace turnel
