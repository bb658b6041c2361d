/*
 * Shows an upload check in a dialog: a short rich-text verdict on top, the plain-text report in a
 * fixed-pitch pane, and, below a movable split, a table and plot of download weight and land
 * impact by object size. setReport fills the parts either from plain text, which hides everything
 * but the report, or from an UploadReport, which also shows the verdict and either the table and
 * plot or the reason no weight scale could be made. Execute fits the dialog to the screen, centres
 * it and runs it modally.
 */
#include "app/upload_check_dialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

#include "app/dialog_placement.h"
#include "app/upload_weight_plot.h"
#include "upload/upload_weight.h"

namespace turnel {

namespace {

// Always three decimals: 2 shows as 2.000.
QString Num(double v) { return QString::number(v, 'f', 3); }

QString countOf(int k, const char* thing) {
  // Adds the plural s unless k is 1: 0 errors, 1 error, 2 errors.
  return QStringLiteral("%1 %2%3").arg(k).arg(QLatin1String(thing)).arg(k == 1 ? "" : "s");
}

}  // namespace

QString UploadVerdictHtml(const UploadReport& report) {
  const int errors = report.count(UploadSeverity::Error);
  const int warnings = report.count(UploadSeverity::Warning);
  // With no findings the head says so; otherwise it counts all three severities, e.g. "1 error, 0
  // warnings, 2 notes."
  QString head = report.findings.empty()
                     ? QStringLiteral("No problems found.")
                     : countOf(errors, "error") + QStringLiteral(", ") +
                           countOf(warnings, "warning") + QStringLiteral(", ") +
                           countOf(report.count(UploadSeverity::Note), "note") + u'.';
  head += report.weighed
              ? QStringLiteral(" Land impact %1 (estimated).").arg(Num(report.landImpact))
              : QStringLiteral(" Land impact not estimated.");
  // Escaping keeps the texts from being read as markup by the rich-text label.
  QString html = QStringLiteral("<p><b>%1</b></p>").arg(head.toHtmlEscaped());
  // Notes count in the head but are not listed; the list appears only when there is an error or a
  // warning.
  if (errors + warnings > 0) {
    html += QStringLiteral("<ul style=\"margin-left:12px; -qt-list-indent:0\">");
    for (const UploadFinding& f : report.findings) {
      if (f.severity == UploadSeverity::Note) continue;
      const bool error = f.severity == UploadSeverity::Error;
      // Errors in dark red, warnings in orange, then the reason with the action on the next line.
      html += QStringLiteral("<li><span style=\"color:%1\"><b>%2</b></span> %3<br>%4</li>")
                  .arg(error ? QStringLiteral("#b00000") : QStringLiteral("#a05000"),
                       error ? QStringLiteral("Error") : QStringLiteral("Warning"),
                       f.reason.toHtmlEscaped(), f.action.toHtmlEscaped());
    }
    html += QStringLiteral("</ul>");
  }
  return html;
}

TUploadCheckDlg::TUploadCheckDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Check for Upload"));
  verdict_ = new QLabel(this);
  verdict_->setTextFormat(Qt::RichText);
  verdict_->setWordWrap(true);
  verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  verdict_->setToolTip(
      QStringLiteral("What the uploader would say, in short: the report below has the details."));
  // Hidden until a report with a verdict is set.
  verdict_->hide();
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

  // The weight by size: a table of a few sides beside the plot, a legend under them.
  weights_ = new QWidget(this);
  auto* heading = new QLabel(
      QStringLiteral("<b>Download weight by size</b> (the object scaled in the world)"), weights_);
  table_ = new QTableWidget(0, 3, weights_);
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Largest side"), QStringLiteral("Download"), QStringLiteral("Land impact")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setToolTip(QStringLiteral(
      "Download weight and estimated land impact with the object scaled to each largest side."));
  plot_ = new TUploadWeightPlot(weights_);
  auto* legend = new QLabel(
      QStringLiteral("Dashed lines: past that side the level named is seen only beyond the "
                     "region's 181 m and no longer counts. Dot: the exported size. Land impact: "
                     "the larger of the download and server weights (physics not included)."),
      weights_);
  legend->setWordWrap(true);
  auto* row = new QHBoxLayout;
  row->addWidget(table_, 0);
  row->addWidget(plot_, 1);
  auto* weightsLayout = new QVBoxLayout(weights_);
  weightsLayout->setContentsMargins(0, 0, 0, 0);
  weightsLayout->addWidget(heading);
  weightsLayout->addLayout(row, 1);
  weightsLayout->addWidget(legend);
  reason_ = new QLabel(this);
  reason_->setWordWrap(true);
  // Both start hidden; setReport shows one of them.
  weights_->hide();
  reason_->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close_);
  // The report above, the weight by size below; the line between them moves.
  auto* split = new QSplitter(Qt::Vertical, this);
  split->setChildrenCollapsible(false);
  split->addWidget(text_);
  split->addWidget(weights_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  // Starting heights of the report and the weight section; the 3:2 stretch factors share later
  // growth.
  split->setSizes({460, 320});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(verdict_);
  layout->addWidget(split, 1);
  layout->addWidget(reason_);
  layout->addLayout(buttons);
  resize(900, 840);
}

void TUploadCheckDlg::setReport(const QString& text) {
  // Plain text has no verdict or weights, so everything else is hidden, including what an earlier
  // report showed.
  verdict_->hide();
  text_->setPlainText(text);
  weights_->hide();
  reason_->hide();
}

void TUploadCheckDlg::setReport(const UploadReport& report, const QString& title) {
  verdict_->setText(UploadVerdictHtml(report));
  verdict_->show();
  text_->setPlainText(UploadReportText(report, title));
  const UploadWeightScale scale = UploadWeightScaleOf(report);
  plot_->setScale(scale);
  // Exactly one of the weight section and the reason is shown.
  weights_->setVisible(scale.valid);
  reason_->setVisible(!scale.valid);
  if (!scale.valid) {
    reason_->setText(QStringLiteral("No download weight by size: %1.").arg(scale.reason));
    // Empties the table so no rows of an earlier report remain behind the hidden section.
    table_->setRowCount(0);
    return;
  }
  // The table's sides, with the exported size in its place among them.
  std::vector<double> sides(kUploadTableSides.begin(), kUploadTableSides.end());
  std::size_t exported = sides.size();
  // Puts the exported side before the first larger side, or at the end; an equal side is marked
  // instead of added. Sides 1, 2, 4 with 3 become 1, 2, 3, 4 and exported is 2.
  for (std::size_t k = 0; k <= sides.size(); ++k) {
    if (k == sides.size() || scale.exportedSide < sides[k]) {
      sides.insert(sides.begin() + std::ptrdiff_t(k), scale.exportedSide);
      exported = k;
      break;
    }
    if (scale.exportedSide == sides[k]) {
      exported = k;
      break;
    }
  }
  const std::vector<UploadWeightAtSide> points = scale.at(sides);
  table_->setRowCount(int(points.size()));
  for (std::size_t k = 0; k < points.size(); ++k) {
    // The exported row shows three decimals and a marker; the others use the shortest number form,
    // such as "10 m".
    const QString side = k == exported
                             ? QStringLiteral("%1 m exported").arg(Num(points[k].side))
                             : QStringLiteral("%1 m").arg(QString::number(points[k].side));
    const QString cells[3] = {side, Num(points[k].download), Num(points[k].landImpact)};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (k == exported) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      table_->setItem(int(k), c, item);
    }
  }
  table_->resizeColumnsToContents();
  table_->resizeRowsToContents();
  // Frame, the three columns and room for a vertical scroll bar: the table is exactly as wide as
  // its content, and the plot, with stretch 1, takes the rest of the row.
  int w = table_->frameWidth() * 2;
  for (int c = 0; c < 3; ++c) w += table_->columnWidth(c);
  w += table_->verticalScrollBar()->sizeHint().width();
  table_->setFixedWidth(w);
}

void TUploadCheckDlg::Execute() {
  // No taller or wider than the screen leaves room for.
  if (const QScreen* s = QWidget::screen())
    resize(size().boundedTo(s->availableGeometry().size() - QSize(40, 60)));
  CentreOverWindow(this, parentWidget() ? parentWidget()->window() : nullptr);
  exec();
}

}  // namespace turnel
