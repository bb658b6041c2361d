// The "Check for Upload" dialog: the report, and the download weight by size as a table and
// a plot, checked on the picture the dialog draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <cmath>
#include <vector>

#include "app/upload_check_dialog.h"
#include "app/upload_weight_plot.h"
#include "file_result_check.h"
#include "files/collada.h"
#include "model/cs_type.h"
#include "session/upload_check_run.h"
#include "settings/settings.h"

namespace turnel {
namespace {

// The check of a 33 x 33 sphere as the window runs it, at this object size.
UploadCheckRun SphereCheck(const TDbl3D& objectSize = {1, 1, 1}) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  return UploadCheckShape(*cs, Settings{}, objectSize, QStringLiteral("ball.xml"));
}

bool Near(QRgb a, const QColor& b, int tolerance) {
  return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
         std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The plot as the dialog shows it: the dialog grabbed, the plot's part cut out.
QImage PlotPicture(TUploadCheckDlg& dlg) {
  dlg.show();
  QApplication::processEvents();
  const QImage all = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect at(dlg.weightPlot()->mapTo(&dlg, QPoint(0, 0)), dlg.weightPlot()->size());
  if (const QByteArray dir = qgetenv("TURNEL_SCREENSHOT_DIR"); !dir.isEmpty())
    all.save(QDir(QString::fromLocal8Bit(dir)).filePath("upload_check.png"));
  return all.copy(at);
}

// Per column of the plot area, the mean row of the curve's pixels (-1 where there are none).
std::vector<double> CurveRows(const QImage& img, const TUploadWeightPlot& plot) {
  const QRect a = plot.plotArea();
  std::vector<double> rows;
  for (int x = a.left() + 1; x < a.right(); ++x) {
    double sum = 0;
    int n = 0;
    for (int y = a.top() + 1; y < a.bottom(); ++y)
      if (Near(img.pixel(x, y), plot.curveColor(), 24)) {
        sum += y;
        ++n;
      }
    rows.push_back(n ? sum / n : -1);
  }
  return rows;
}

// How many pixels of a column of the plot area have the mark's colour.
int MarkPixels(const QImage& img, const TUploadWeightPlot& plot, int x) {
  const QRect a = plot.plotArea();
  int n = 0;
  for (int y = a.top(); y <= a.bottom(); ++y) n += Near(img.pixel(x, y), plot.markColor(), 30);
  return n;
}

// The picture of a sphere's check, on the light palette and on a dark one: the curve runs
// across the whole plot and rises with the side, the switch marks stand at their sides
// and nowhere else, the exported size is in the table in its place.
TEST(UploadCheckDialog, PlotsTheWeightBySide) {
  const UploadCheckRun run = SphereCheck();
  ASSERT_TRUE(run.ok) << run.error.toStdString();
  ASSERT_TRUE(run.report.weighed);
  for (const bool dark : {false, true}) {
    TUploadCheckDlg dlg;
    if (dark) {
      QPalette p = dlg.palette();
      p.setColor(QPalette::Base, QColor(30, 30, 30));
      p.setColor(QPalette::Window, QColor(45, 45, 45));
      p.setColor(QPalette::Text, QColor(230, 230, 230));
      p.setColor(QPalette::WindowText, QColor(230, 230, 230));
      dlg.setPalette(p);
    }
    dlg.setReport(run.report, run.title);
    EXPECT_TRUE(dlg.reportView()->toPlainText().startsWith(run.title));
    const TUploadWeightPlot& plot = *dlg.weightPlot();
    const UploadWeightScale& scale = plot.scale();
    ASSERT_TRUE(scale.valid);
    const QImage img = PlotPicture(dlg);
    ASSERT_TRUE(dlg.weightPanel()->isVisible());
    EXPECT_FALSE(dlg.weightReason()->isVisible());
    const QRect a = plot.plotArea();
    ASSERT_GE(a.width(), 300);
    ASSERT_GE(a.height(), 150);
    EXPECT_EQ(QColor(img.pixel(a.left() + 3, a.top() + 3)).lightness() < 128, dark);

    // Drawn in every column (but under the exported size's dot), and higher (smaller row)
    // to the right.
    const std::vector<double> rows = CurveRows(img, plot);
    const double dot = plot.xOf(scale.exportedSide);
    int missing = 0;
    double previous = a.bottom();
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const double y = rows[k];
      if (std::abs(double(a.left() + 1 + int(k)) - dot) <= 7) continue;
      if (y < 0) {
        ++missing;
        continue;
      }
      EXPECT_LE(y, previous + 1.5);
      previous = y;
    }
    EXPECT_LE(missing, 2);
    EXPECT_GT(rows.front() - rows.back(), 0.5 * a.height());

    // A sphere's box is a cube: medium, low and lowest stop counting at 50.2, 12.5 and 6.27 m.
    const double cube = std::sqrt(3.0) / 2;
    for (std::size_t k = 0; k < 3; ++k) {
      const double side = std::array{0.24, 0.06, 0.03}[k] * 181.0196 / cube;
      EXPECT_NEAR(scale.switchSides[k], side, 0.01);
      const double t = std::log(side / 0.25) / std::log(64 / 0.25);
      const int x = int(std::lround(a.left() + t * (a.width() - 1)));
      EXPECT_GE(MarkPixels(img, plot, x), a.height() / 4) << side;
      for (const int off : {-4, 4}) EXPECT_LE(MarkPixels(img, plot, x + off), 6) << side;
    }
    // The curve bends at the marks: flat past medium, rising before low.
    const auto rowAt = [&](double side) {
      const double t = std::log(side / 0.25) / std::log(64 / 0.25);
      return rows[std::size_t(std::lround(t * (a.width() - 1))) - 1];
    };
    EXPECT_NEAR(rowAt(55), rowAt(63), 1.5);
    EXPECT_GT(rowAt(2) - rowAt(8), 10);

    // The table: the nine sides and the exported one (0.753 m) in its place among them.
    const QTableWidget& table = *dlg.weightTable();
    ASSERT_EQ(table.rowCount(), 10);
    EXPECT_EQ(table.item(0, 0)->text(), "0.25 m");
    EXPECT_EQ(table.item(9, 0)->text(), "64 m");
    EXPECT_EQ(table.item(2, 0)->text(), "0.753 m exported");
    EXPECT_EQ(table.item(2, 1)->text(), QString::number(run.report.downloadWeight, 'f', 3));
    EXPECT_TRUE(table.item(2, 1)->font().bold());
    for (int r = 0; r < 10; ++r) {
      if (r == 2) continue;
      const UploadWeightAtSide at = scale.at(kUploadTableSides[std::size_t(r < 2 ? r : r - 1)]);
      EXPECT_EQ(table.item(r, 1)->text(), QString::number(at.download, 'f', 3));
      EXPECT_EQ(table.item(r, 2)->text(), QString::number(at.landImpact, 'f', 3));
    }
    // Every column readable without scrolling sideways.
    EXPECT_GE(table.viewport()->width(), table.horizontalHeader()->length());
  }
}

// A set read back plots like the shape; an exported size between the table's sides gets a
// row of its own; a report without weights hides the table and the plot and says why.
TEST(UploadCheckDialog, SetsReadBackAndReportsWithoutWeights) {
  TUploadCheckDlg dlg;
  const UploadCheckRun shape = SphereCheck();
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(
      Check(ColladaSave(*cs, dir.filePath("s.dae"), dir.filePath("s-tx.png"), {}, {}), &error))
      << error.toStdString();
  const UploadCheckRun set = UploadCheckColladaSet(dir.filePath("s-high.dae"));
  ASSERT_TRUE(set.ok) << set.error.toStdString();
  dlg.setReport(set.report, set.title);
  dlg.show();
  QApplication::processEvents();
  EXPECT_TRUE(dlg.weightPanel()->isVisible());
  EXPECT_NEAR(dlg.weightPlot()->scale().exportedSide, 0.753, 1e-3);
  EXPECT_EQ(dlg.weightTable()->rowCount(), 10);
  // The same proportions as the shape: the same switch sides.
  UploadWeightScale fromShape = UploadWeightScaleOf(shape.report);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(dlg.weightPlot()->scale().switchSides[k], fromShape.switchSides[k], 1e-2);

  // An exported size on one of the table's sides takes its row.
  UploadReport two = shape.report;
  two.mesh[kUploadHigh].size = {2, 1, 2};
  two.weightRadius = 1.5;  // half the box's diagonal: the radius the weight is worked out at
  dlg.setReport(two, shape.title);
  const QTableWidget& table = *dlg.weightTable();
  ASSERT_EQ(table.rowCount(), 9);
  EXPECT_EQ(table.item(2, 0)->text(), "1 m");
  EXPECT_EQ(table.item(3, 0)->text(), "2.000 m exported");
  EXPECT_TRUE(table.item(3, 0)->font().bold());
  EXPECT_FALSE(table.item(4, 0)->font().bold());
  EXPECT_EQ(table.item(4, 0)->text(), "4 m");
  // Flatter than a cube: a smaller radius for the side, the switches further out.
  EXPECT_NEAR(dlg.weightPlot()->scale().switchSides[1], 0.06 * 181.0196 / 0.75, 0.01);

  UploadReport unweighed = shape.report;
  unweighed.weighed = false;
  dlg.setReport(unweighed, shape.title);
  QApplication::processEvents();
  EXPECT_FALSE(dlg.weightPanel()->isVisible());
  ASSERT_TRUE(dlg.weightReason()->isVisible());
  EXPECT_EQ(dlg.weightReason()->text(),
            "No download weight by size: a level has more than 8 faces.");
  EXPECT_TRUE(dlg.reportView()->toPlainText().contains("Download weight  not estimated"));
}

// The verdict stands above the report: the counts and the land impact, then each error
// and warning with what to do (notes only counted); a clean shape says so.
TEST(UploadCheckDialog, TheVerdictComesFirst) {
  TUploadCheckDlg dlg;
  const UploadCheckRun run = SphereCheck();
  ASSERT_TRUE(run.report.weighed);
  ASSERT_TRUE(run.report.findings.empty());
  dlg.setReport(run.report, run.title);
  dlg.show();
  QApplication::processEvents();
  ASSERT_TRUE(dlg.verdictLabel()->isVisible());
  const QString clean = QTextDocumentFragment::fromHtml(dlg.verdictLabel()->text()).toPlainText();
  EXPECT_EQ(clean, QStringLiteral("No problems found. Land impact %1 (estimated).")
                       .arg(QString::number(run.report.landImpact, 'f', 3)));
  // Above the report's tables.
  EXPECT_LT(dlg.verdictLabel()->mapTo(&dlg, QPoint(0, 0)).y(),
            dlg.reportView()->mapTo(&dlg, QPoint(0, 0)).y());

  UploadReport bad;
  bad.findings = {{UploadSeverity::Error, "empty-lod", 1, "The medium level has no triangles.",
                   "Save it with triangles."},
                  {UploadSeverity::Warning, "stretch", 2, "The low level is narrower.",
                   "Keep the levels the same size."},
                  {UploadSeverity::Note, "flat", -1, "The shape is flat.", "Nothing to do."}};
  dlg.setReport(bad, QStringLiteral("bad"));
  const QString text = QTextDocumentFragment::fromHtml(dlg.verdictLabel()->text()).toPlainText();
  EXPECT_TRUE(text.startsWith(
      QStringLiteral("1 error, 1 warning, 1 note. Land impact not estimated.")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Error The medium level has no triangles.")));
  EXPECT_TRUE(text.contains(QStringLiteral("Save it with triangles.")));
  EXPECT_TRUE(text.contains(QStringLiteral("Warning The low level is narrower.")));
  EXPECT_FALSE(text.contains(QStringLiteral("The shape is flat.")));

  // A report's text alone has no verdict.
  dlg.setReport(QStringLiteral("just text"));
  EXPECT_FALSE(dlg.verdictLabel()->isVisible());
}

}  // namespace
}  // namespace turnel
