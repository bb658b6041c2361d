// The check's comparison of export settings and the weigher behind it: every figure is
// the weight the check itself reports for those settings, the cheapest is named, and the
// report carries the comparison in its text and JSON.
#include "session/export_weight.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>

#include "qstring_print.h"
#include "session/upload_check_run.h"
#include "upload/upload_check.h"

namespace turnel {
namespace {

std::shared_ptr<const TCS> Shape(TScType type, int points) {
  std::shared_ptr<TCS> cs = NewTCS();
  CSNew(*cs, type, points, points, {});
  return cs;
}

Settings With(int optimize, bool saveLOD, double scale = 1, double hardAngle = 75,
              bool fit = false) {
  Settings s;
  s.FitLevels = fit;
  s.OptimizeMesh = optimize;
  s.SaveLOD = saveLOD;
  s.Scale = scale;
  s.HardAngle = hardAngle;
  return s;
}

double CheckedWeight(const TCS& cs, const Settings& s) {
  const UploadCheckRun run = UploadCheckShape(cs, s, {1, 1, 1}, QString());
  EXPECT_TRUE(run.report.weighed);
  return run.report.downloadWeight;
}

// For each shape and each of the seven settings checked: the seven figures of the
// comparison (six grid sets, and the fitted set of the current "Optimize Mesh") are the
// weights the check reports when run with those settings, the current one is marked, and
// exactly one, the lowest, is named cheapest.
TEST(ExportWeightAlternatives, EveryFigureIsTheCheckOfThoseSettings) {
  struct Case {
    TScType type;
    int points;
    double scale, hardAngle;
    int cheapestMode;  // -1: not asserted
  };
  // A flat plane merges into a few triangles: optimising is clearly cheaper.
  for (const Case& c : {Case{SCTYPE_PLANE, 33, 1, 75, 1}, Case{SCTYPE_CYLINDER, 17, 2.5, 30, -1},
                        Case{SCTYPE_SPHERE, 17, 1, 75, -1}}) {
    SCOPED_TRACE(c.type);
    const auto cs = Shape(c.type, c.points);
    double weight[3][2], fitted[3];
    for (int mode = 0; mode <= 2; ++mode) {
      for (const bool lod : {true, false})
        weight[mode][lod] = CheckedWeight(*cs, With(mode, lod, c.scale, c.hardAngle));
      fitted[mode] = CheckedWeight(*cs, With(mode, true, c.scale, c.hardAngle, true));
      EXPECT_LE(fitted[mode], weight[mode][true]);
    }
    // The six grid settings, and the fitted set of each "Optimize Mesh".
    for (int k = 0; k < 9; ++k) {
      const int mode = k < 6 ? k / 2 : k - 6;
      const bool lod = k < 6 ? k % 2 == 1 : true;
      const bool fit = k >= 6;
      SCOPED_TRACE(k);
      const UploadCheckRun run = UploadCheckShape(
          *cs, With(mode, lod, c.scale, c.hardAngle, fit), {1, 1, 1}, QString());
      const UploadReport& rep = run.report;
      ASSERT_TRUE(rep.shapeCompared);
      ASSERT_EQ(rep.alternatives.size(), 7u);
      EXPECT_TRUE(rep.alternatives.back().fitLevels);
      EXPECT_EQ(rep.alternatives.back().optimizeMesh, mode);
      int cheapest = 0, current = 0;
      double lowest = 1e300;
      for (const UploadAlternative& a : rep.alternatives) {
        ASSERT_TRUE(a.weighed);
        EXPECT_EQ(a.downloadWeight,
                  a.fitLevels ? fitted[a.optimizeMesh] : weight[a.optimizeMesh][a.saveLOD])
            << a.optimizeMesh << " " << a.saveLOD << " " << a.fitLevels;
        EXPECT_EQ(a.current, a.optimizeMesh == mode && a.saveLOD == lod && a.fitLevels == fit);
        if (a.current) {
          EXPECT_EQ(a.downloadWeight, rep.downloadWeight);
        }
        cheapest += a.cheapest;
        current += a.current;
        lowest = std::min(lowest, a.downloadWeight);
      }
      EXPECT_EQ(cheapest, 1);
      EXPECT_EQ(current, 1);
      const auto named = std::find_if(rep.alternatives.begin(), rep.alternatives.end(),
                                      [](const UploadAlternative& a) { return a.cheapest; });
      ASSERT_NE(named, rep.alternatives.end());
      EXPECT_EQ(named->downloadWeight, lowest);
      if (c.cheapestMode >= 0) {
        EXPECT_NE(named->optimizeMesh, 0);
        EXPECT_LT(named->downloadWeight, 0.5 * weight[0][true]);
      }
    }
  }
}

// The weigher as the dialog drives it, one option after another with what it remembers:
// each figure is still the check's.
TEST(ExportWeigher, RemembersWithoutChangingTheFigure) {
  const auto cs = Shape(SCTYPE_SPHERE, 33);
  ExportWeigher weigher(cs, {1, 1, 1});
  // Hard Angle changes without merging make the normals again from the levels kept.
  const std::vector<Settings> steps = {
      With(0, true),         With(0, false),        With(0, true, 3),      With(2, true, 3),
      With(2, true, 3, 20),  With(0, true, 1),      With(2, false, 3, 20), With(1, true, 64, 180),
      With(0, true, 1.5, 0), With(0, true, 1.5, 5), With(0, false, 2, 1),  With(0, true, 0.5, 75)};
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    const Settings& s = steps[k];
    const UploadCheckRun run = UploadCheckShape(*cs, s, {1, 1, 1}, QString());
    const ExportWeight w = weigher.weigh(ColladaCheckOptionsOf(s, {1, 1, 1}));
    ASSERT_TRUE(w.weighed);
    EXPECT_EQ(w.downloadWeight, run.report.downloadWeight);
    EXPECT_EQ(w.radius, run.report.weightRadius);
    for (std::size_t level = 0; level < 4; ++level) {
      const UploadMeshReport& r = run.report.mesh[level];
      EXPECT_EQ(w.triangles[level], r.present ? r.blockTriangles : 0) << level;
      EXPECT_EQ(w.blockBytes[level], r.present ? r.blockBytes : 0) << level;
    }
  }
  // Save LOD back and forth, and a Scale met before, deflate nothing again.
  EXPECT_GT(weigher.deflateHits(), 0u);
}

// A grid past kFitCompareMostPoints is compared without the fitted set (fitting it would
// keep the window waiting for seconds), unless the check is of the fitted set itself.
TEST(ExportWeightAlternatives, LargeGridsLeaveTheFittedSetOut) {
  std::shared_ptr<TCS> cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 257, 65, {});
  ASSERT_GT(std::int64_t(cs->CPMaxI) * cs->CPMaxJ, kFitCompareMostPoints);
  const UploadCheckRun run = UploadCheckShape(*cs, With(1, true), {1, 1, 1}, QString());
  ASSERT_TRUE(run.report.shapeCompared);
  EXPECT_EQ(run.report.alternatives.size(), 6u);
  for (const UploadAlternative& a : run.report.alternatives) EXPECT_FALSE(a.fitLevels);
}

TEST(ExportWeightAlternatives, TextAndJson) {
  const auto cs = Shape(SCTYPE_PLANE, 33);
  const UploadCheckRun run = UploadCheckShape(*cs, With(0, true), {1, 1, 1}, QString());
  const QString text = UploadReportText(run.report, run.title);
  EXPECT_TRUE(
      text.contains("\nOptimize Mesh  Save LOD  Download weight  (same Scale and Hard Angle)\n0    "
                    "          on   "))
      << text.toStdString();
  EXPECT_TRUE(text.contains("  current\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("  cheapest\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("  fitted levels")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nCheapest: \"Optimize Mesh\" ")) << text.toStdString();

  const QJsonObject root =
      QJsonDocument::fromJson(UploadReportJson(run.report, run.title)).object();
  const QJsonArray alternatives = root["alternatives"].toArray();
  ASSERT_EQ(alternatives.size(), 7);
  for (qsizetype k = 0; k < alternatives.size(); ++k) {
    const QJsonObject a = alternatives[k].toObject();
    const UploadAlternative& b = run.report.alternatives[std::size_t(k)];
    EXPECT_EQ(a["optimizeMesh"].toInt(-1), b.optimizeMesh);
    EXPECT_EQ(a["saveLOD"].toBool(!b.saveLOD), b.saveLOD);
    EXPECT_EQ(a["fitLevels"].toBool(!b.fitLevels), b.fitLevels);
    EXPECT_EQ(a["download"].toDouble(-1), b.downloadWeight);
    EXPECT_EQ(a["current"].toBool(!b.current), b.current);
    EXPECT_EQ(a["cheapest"].toBool(!b.cheapest), b.cheapest);
  }
  EXPECT_EQ(alternatives[0].toObject()["download"].toDouble(),
            root["weight"].toObject()["download"].toDouble());

  // A report without a shape behind it (a set read from files) says so in one line.
  UploadReport files = run.report;
  files.shapeCompared = false;
  files.alternatives.clear();
  const QString filesText = UploadReportText(files, "t");
  EXPECT_TRUE(
      filesText.contains("\nCheaper settings compared only for a shape: files do not say "
                         "how they were made\n"))
      << filesText.toStdString();
  EXPECT_FALSE(filesText.contains("Cheapest"));
  EXPECT_TRUE(
      QJsonDocument::fromJson(UploadReportJson(files, "t")).object()["alternatives"].isNull());

  // Without the weights (the status line's check) there is nothing to compare.
  const UploadCheckRun quick = UploadCheckShape(*cs, With(0, true), {1, 1, 1}, QString(), false);
  EXPECT_FALSE(quick.report.shapeCompared);
  EXPECT_FALSE(UploadReportText(quick.report, "t").contains("Cheape"));
}

}  // namespace
}  // namespace turnel
