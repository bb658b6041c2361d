// The download weight as the object is scaled in the world: the curve the check's table
// and the dialog's plot show, against the formula.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "file_result_check.h"
#include "files/collada.h"
#include "files/gltf.h"
#include "model/cs_type.h"
#include "upload/collada_check.h"
#include "upload/gltf_check.h"
#include "upload/upload_check.h"
#include "upload/upload_weight.h"

namespace turnel {
namespace {

// A weighed report of a high level of this size with these block sizes.
UploadReport Weighed(const TDbl3D& size, const std::array<std::int64_t, 4>& bytes) {
  UploadReport r;
  for (std::size_t k = 0; k < 4; ++k) {
    r.mesh[k].present = bytes[k] > 0;
    r.mesh[k].size = size;
    r.mesh[k].blockBytes = bytes[k];
  }
  r.weighed = true;
  r.serverWeight = 0.5;
  return r;
}

double Diagonal(const TDbl3D& s) { return std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]); }

// The curve at the table's sides (the ends included) and at the exported size is the
// formula at the radius of the scaled box; the land impact never drops below the server
// weight. Boxes of different proportions, one with a missing level.
TEST(UploadWeightScale, FollowsTheFormulaAtEverySide) {
  struct Case {
    TDbl3D size;
    std::array<std::int64_t, 4> bytes;
  };
  const Case cases[] = {
      {{0.75, 0.75, 0.708}, {19949, 5176, 1392, 837}},
      {{2, 1, 0.5}, {250000, 60000, 0, 900}},
      {{0.2, 0.2, 3}, {4000, 4000, 4000, 4000}},
  };
  for (const Case& c : cases) {
    const UploadWeightScale s = UploadWeightScaleOf(Weighed(c.size, c.bytes));
    ASSERT_TRUE(s.valid) << s.reason.toStdString();
    const double largest = std::max({c.size[0], c.size[1], c.size[2]});
    EXPECT_DOUBLE_EQ(s.exportedSide, largest);
    std::vector<double> sides(kUploadTableSides.begin(), kUploadTableSides.end());
    sides.push_back(largest);
    const std::vector<UploadWeightAtSide> curve = s.at(sides);
    ASSERT_EQ(curve.size(), sides.size());
    for (std::size_t k = 0; k < sides.size(); ++k) {
      // The box scaled so that its largest side is sides[k].
      const double radius = 0.5 * Diagonal(c.size) * sides[k] / largest;
      const double want = UploadDownloadWeight(c.bytes, radius);
      EXPECT_DOUBLE_EQ(curve[k].side, sides[k]);
      EXPECT_NEAR(curve[k].download, want, 1e-12 * want) << sides[k];
      EXPECT_DOUBLE_EQ(curve[k].landImpact, std::max(want, 0.5)) << sides[k];
    }
    // Larger never costs less (up to rounding, where the levels weigh the same).
    for (std::size_t k = 1; k < kUploadTableSides.size(); ++k)
      EXPECT_GE(curve[k].download, curve[k - 1].download * (1 - 1e-12));
  }
}

// Past each switch side the level it names no longer counts: the slope of the curve
// changes there and nowhere between; past the medium one the weight stays.
TEST(UploadWeightScale, SwitchSidesAreWhereTheSlopeChanges) {
  const std::array<std::int64_t, 4> bytes{40000, 10000, 2500, 900};
  for (const TDbl3D size : {TDbl3D{1, 1, 1}, TDbl3D{1, 0.5, 0.1}, TDbl3D{0.3, 0.3, 0.3}}) {
    const UploadWeightScale s = UploadWeightScaleOf(Weighed(size, bytes));
    ASSERT_TRUE(s.valid);
    const double largest = std::max({size[0], size[1], size[2]});
    const double radiusPerSide = 0.5 * Diagonal(size) / largest;
    const double region = std::sqrt(102944 / std::numbers::pi);
    EXPECT_NEAR(s.switchSides[0], 0.24 * region / radiusPerSide, 1e-6);  // medium
    EXPECT_NEAR(s.switchSides[1], 0.06 * region / radiusPerSide, 1e-6);  // low
    EXPECT_NEAR(s.switchSides[2], 0.03 * region / radiusPerSide, 1e-6);  // lowest
    const auto slope = [&](double from, double to) {
      return (s.at(to).download - s.at(from).download) / (to - from);
    };
    const double h = 1e-4;
    for (const double at : s.switchSides) {
      const double left = slope(at * (1 - 2 * h), at * (1 - h));
      const double right = slope(at * (1 + h), at * (1 + 2 * h));
      EXPECT_GT(std::abs(right - left), 0.05 * std::abs(left)) << at;
    }
    // Between the switch sides the curve is smooth.
    for (const double at : {s.switchSides[2] * 0.7, std::sqrt(s.switchSides[2] * s.switchSides[1]),
                            std::sqrt(s.switchSides[1] * s.switchSides[0])}) {
      const double left = slope(at * (1 - 2 * h), at * (1 - h));
      const double right = slope(at * (1 + h), at * (1 + 2 * h));
      EXPECT_NEAR(right, left, 0.01 * std::abs(left)) << at;
    }
    // Past medium only the high level counts (its area is all but the three 1 m^2 the
    // formula keeps for the others).
    const double high = UploadEstimatedTriangles(bytes[0]) * 15000 / 250000;
    const double past = s.at(s.switchSides[0] * 1.5).download;
    EXPECT_NEAR(past, high, 1e-3 * high);
    EXPECT_DOUBLE_EQ(s.at(s.switchSides[0] * 3).download, past);
  }
}

TEST(UploadWeightScale, SaysWhyThereIsNoCurve) {
  UploadReport none;
  EXPECT_FALSE(UploadWeightScaleOf(none).valid);
  EXPECT_EQ(UploadWeightScaleOf(none).reason, "the set has no high level");

  UploadReport faces = Weighed({1, 1, 1}, {1000, 0, 0, 0});
  faces.weighed = false;
  EXPECT_EQ(UploadWeightScaleOf(faces).reason, "a level has more than 8 faces");
  faces.tooLargeToWeigh = true;
  EXPECT_EQ(UploadWeightScaleOf(faces).reason, "the set is too large for its files to weigh");

  const UploadWeightScale flat = UploadWeightScaleOf(Weighed({0, 0, 0}, {1000, 0, 0, 0}));
  EXPECT_FALSE(flat.valid);
  EXPECT_EQ(flat.reason, "the high level has no size");
  EXPECT_EQ(flat.at(1).download, 0);
}

// A shape, its written Collada set and its .glb set read back have the same proportions,
// hence the same switch sides, and curves that follow their own blocks.
TEST(UploadWeightScale, ShapeAndWrittenSetsGiveTheSameSwitchSides) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  UploadSet built;
  ColladaCheckBuildSet(*cs, {}, built);
  const UploadWeightScale shape = UploadWeightScaleOf(UploadCheck(built));
  ASSERT_TRUE(shape.valid);

  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(
      Check(ColladaSave(*cs, dir.filePath("s.dae"), dir.filePath("s-tx.png"), {}, {}), &error))
      << error.toStdString();
  ASSERT_TRUE(Check(GltfSave(*cs, dir.filePath("g.glb"), {}, {}, {}), &error))
      << error.toStdString();
  UploadSet dae, glb;
  ASSERT_TRUE(Check(ColladaCheckReadSet(dir.filePath("s-high.dae"), dae), &error));
  ASSERT_TRUE(Check(GltfCheckReadSet(dir.filePath("g.glb"), glb), &error));
  for (const UploadSet* set : {&dae, &glb}) {
    const UploadReport rep = UploadCheck(*set);
    const UploadWeightScale s = UploadWeightScaleOf(rep);
    ASSERT_TRUE(s.valid);
    EXPECT_NEAR(s.exportedSide, shape.exportedSide, 1e-4);
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(s.switchSides[k], shape.switchSides[k], 1e-3 * shape.switchSides[k]);
    // At the exported size the curve is the report's own figure.
    EXPECT_NEAR(s.at(s.exportedSide).download, rep.downloadWeight, 1e-9 * rep.downloadWeight);
  }
}

// The text report and the JSON list the curve at the table's sides and the switch sides;
// a report without weights has neither.
TEST(UploadWeightScale, ReportTextAndJsonListTheSides) {
  const UploadReport rep = Weighed({0.75, 0.75, 0.708}, {19949, 5176, 1392, 837});
  const UploadWeightScale s = UploadWeightScaleOf(rep);
  const QString text = UploadReportText(rep, QStringLiteral("t"));
  const QStringList lines = text.split(u'\n');
  const qsizetype at = lines.indexOf(QRegularExpression(QStringLiteral("^Largest side .*")));
  ASSERT_GE(at, 0) << text.toStdString();
  const QStringList sides = lines[at].mid(16).split(u' ', Qt::SkipEmptyParts);
  const QStringList download = lines[at + 1].mid(16).split(u' ', Qt::SkipEmptyParts);
  const QStringList impact = lines[at + 2].mid(16).split(u' ', Qt::SkipEmptyParts);
  ASSERT_EQ(sides.size(), 18);  // number and "m"
  ASSERT_EQ(download.size(), 9);
  ASSERT_EQ(impact.size(), 9);
  EXPECT_TRUE(lines[at + 1].startsWith(QStringLiteral("  download ")));
  EXPECT_TRUE(lines[at + 2].startsWith(QStringLiteral("  land impact ")));
  for (std::size_t k = 0; k < kUploadTableSides.size(); ++k) {
    EXPECT_EQ(sides[qsizetype(2 * k)].toDouble(), kUploadTableSides[k]);
    EXPECT_EQ(download[qsizetype(k)], QString::number(s.at(kUploadTableSides[k]).download, 'f', 3));
    EXPECT_EQ(impact[qsizetype(k)], QString::number(s.at(kUploadTableSides[k]).landImpact, 'f', 3));
  }
  EXPECT_EQ(
      lines[at + 3],
      QStringLiteral("Past %1 m the lowest level no longer counts, past %2 m the low, past "
                     "%3 m the medium.")
          .arg(QString::number(s.switchSides[2], 'f', 2), QString::number(s.switchSides[1], 'f', 2),
               QString::number(s.switchSides[0], 'f', 2)));

  const QJsonObject w = QJsonDocument::fromJson(UploadReportJson(rep, QStringLiteral("t")))
                            .object()["weight"]
                            .toObject();
  const QJsonArray bySide = w["bySide"].toArray();
  ASSERT_EQ(bySide.size(), 9);
  for (std::size_t k = 0; k < kUploadTableSides.size(); ++k) {
    const QJsonObject p = bySide[qsizetype(k)].toObject();
    EXPECT_EQ(p["side"].toDouble(), kUploadTableSides[k]);
    EXPECT_DOUBLE_EQ(p["download"].toDouble(), s.at(kUploadTableSides[k]).download);
    EXPECT_DOUBLE_EQ(p["landImpact"].toDouble(), s.at(kUploadTableSides[k]).landImpact);
  }
  EXPECT_DOUBLE_EQ(w["switchSides"].toObject()["medium"].toDouble(), s.switchSides[0]);
  EXPECT_DOUBLE_EQ(w["switchSides"].toObject()["low"].toDouble(), s.switchSides[1]);
  EXPECT_DOUBLE_EQ(w["switchSides"].toObject()["lowest"].toDouble(), s.switchSides[2]);
  // The weights at the exported size are still there, unchanged.
  EXPECT_DOUBLE_EQ(w["download"].toDouble(), rep.downloadWeight);

  UploadReport unweighed = rep;
  unweighed.weighed = false;
  EXPECT_FALSE(UploadReportText(unweighed, QStringLiteral("t")).contains("Largest side"));
  EXPECT_TRUE(QJsonDocument::fromJson(UploadReportJson(unweighed, QStringLiteral("t")))
                  .object()["weight"]
                  .isNull());
}

}  // namespace
}  // namespace turnel
