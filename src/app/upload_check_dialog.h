// "Check for Upload": the pre-upload check's report on the shape, in a window of its own.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace turnel {

class TUploadCheckDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TUploadCheckDlg(QWidget* parent = nullptr);

  // Shows the report text; centred over the parent window, modal.
  void setReport(const QString& text);
  void Execute();

  QPlainTextEdit* reportView() const { return text_; }
  QPushButton* closeButton() const { return close_; }

 private:
  QPlainTextEdit* text_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace turnel
