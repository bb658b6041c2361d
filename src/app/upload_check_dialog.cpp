#include "app/upload_check_dialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_placement.h"

namespace turnel {

TUploadCheckDlg::TUploadCheckDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Check for Upload"));
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The report is a table: columns line up only in a fixed-pitch font.
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  close_ = new QPushButton(QStringLiteral("Close"), this);
  close_->setDefault(true);
  text_->setToolTip(
      QStringLiteral("The meshes the export would write and what the uploader would say."));
  close_->setToolTip(QStringLiteral("Closes the report."));
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addLayout(buttons);
  resize(820, 420);
}

void TUploadCheckDlg::setReport(const QString& text) { text_->setPlainText(text); }

void TUploadCheckDlg::Execute() {
  CentreOverWindow(this, parentWidget() ? parentWidget()->window() : nullptr);
  exec();
}

}  // namespace turnel
