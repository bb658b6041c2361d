/*
 * Finds the smallest "Fit Error" whose fitted levels keep an export within a download-weight
 * budget, and reports the answer as text or JSON. FitLevelsForWeight builds the grid levels once
 * into a Weigher. Each trial fitting starts from a copy of those levels, so every budget is fitted
 * from the same unfitted set. The search tries the largest budget, then the smallest, then bisects
 * the logarithm between them. Both writers read the resulting FitForWeight and share SourceText,
 * ErrorPixels and the level names.
 */
#include "session/fit_weight.h"

#include <QJsonArray>

#include <cmath>

#include "files/collada.h"
#include "session/save_options.h"
#include "upload/upload_weight.h"

namespace turnel {

namespace {

// The search runs on the logarithms of these bounds: ln(1000) − ln(0.01) ≈ 11.51, so 12 halvings
// leave an interval of about 0.0028, a ratio of roughly 1.003 between neighbouring budgets.
constexpr double kLeastPixels = 0.01;
constexpr double kMostPixels = 1000;
constexpr int kBisections = 12;

// grid holds the levels built without fitting. fit() never writes to it, so each call starts from
// the same meshes; work is reused across calls.
struct Weigher {
  const TCS& cs;
  LODOptions options;
  double nodeScale = 1;
  std::array<TLODMesh, 4> grid;
  LODWork work;

  // The download weight of the levels a report describes, at the export size.
  double weight(const LODFitReport& r) const {
    std::array<std::int64_t, 4> bytes{};
    for (std::size_t l = 0; l < 4; ++l) bytes[l] = r.level[l].bytes;
    // The radius is half the report's diagonal, taken at the export's node scale: a diagonal of 2
    // at node scale 0.5 gives a radius of 0.5.
    return UploadDownloadWeight(bytes, r.diagonal * nodeScale / 2);
  }
  LODFitReport fit(double pixels) {
    // Each fitting gets its own copy of the grid levels, leaving grid as built for the next trial.
    std::array<TLODMesh, 4> m = grid;
    LODOptions o = options;
    o.fitError = pixels;
    LODFitReport r;
    LODMeshSetFit(cs, o, m, work, &r);
    return r;
  }
};

// Names how a fitted level was made, in the same words for the text table and the JSON "choice"; a
// grid step also gives its step and "Optimize Mesh".
QString SourceText(const LODFitLevel& l) {
  switch (l.source) {
    case LODFitSource::Grid:
      return QStringLiteral("grid level");
    case LODFitSource::Above:
      return QStringLiteral("the level above");
    case LODFitSource::GridStep:
      return QStringLiteral("grid every %1 cells, Optimize Mesh %2").arg(l.step).arg(l.optimizeMesh);
    case LODFitSource::Simplified:
      return QStringLiteral("simplified");
  }
  return {};
}

// Each level's error in pixels seen from where the viewer leaves it (the high level: 0).
double ErrorPixels(const LODFitReport& r, int level) {
  if (level == 0) return 0;
  // The level's error divided by the error one pixel allows at that level for this diagonal: a
  // bound of 0.02 and an error of 0.05 give 2.5 pixels. A bound of 0 or less gives 0 instead of a
  // division.
  const double onePixel = LODFitPixelBound(1, r.diagonal, level);
  return onePixel > 0 ? r.level[std::size_t(level)].error / onePixel : 0;
}

constexpr std::array<const char*, 4> kLevelNames{"high", "medium", "low", "lowest"};

}  // namespace

FitForWeight FitLevelsForWeight(const TCS& cs, const Settings& settings, double maxWeight) {
  // The order matters: the grid levels are built with fitting off, and fitting is switched on only
  // afterwards so that every fit() call fits.
  Weigher w{cs, LODOptionsFrom(settings)};
  w.options.fitLevels = false;
  w.nodeScale = ColladaNodeScale(settings.Scale);
  LODMeshSetBuild(cs, w.options, w.grid, w.work);
  w.options.fitLevels = true;

  FitForWeight out;
  // The cheapest set any budget gives.
  LODFitReport cheapest = w.fit(kMostPixels);
  out.levels = cheapest;
  out.weight = w.weight(cheapest);
  {
    // The grid set's weight: the cheapest report with each level's bytes replaced by its grid
    // bytes, weighed the same way.
    LODFitReport g = cheapest;
    for (std::size_t l = 0; l < 4; ++l) g.level[l].bytes = cheapest.level[l].gridBytes;
    out.gridWeight = w.weight(g);
  }
  // When the largest budget does not fit, or is already over maxWeight, the result keeps the
  // cheapest set, with reachable false and pixels 0.
  if (!cheapest.fitted || out.weight > maxWeight) return out;
  out.reachable = true;
  out.pixels = kMostPixels;
  double lo = std::log(kLeastPixels), hi = std::log(kMostPixels);  // hi is within the weight
  LODFitReport least = w.fit(kLeastPixels);
  // If the smallest budget already fits within the weight, no search is needed.
  if (least.fitted && w.weight(least) <= maxWeight) {
    out.pixels = kLeastPixels;
    out.levels = least;
    out.weight = w.weight(least);
    return out;
  }
  // hi stays a budget that passed and lo one that failed. The first midpoint is ln(√10), a trial
  // of about 3.16 pixels, and out always keeps the last midpoint that passed.
  for (int i = 0; i < kBisections; ++i) {
    const double mid = (lo + hi) / 2;
    const LODFitReport r = w.fit(std::exp(mid));
    if (r.fitted && w.weight(r) <= maxWeight) {
      hi = mid;
      out.pixels = std::exp(mid);
      out.levels = r;
      out.weight = w.weight(r);
    } else {
      lo = mid;
    }
  }
  return out;
}

QString FitForWeightText(const FitForWeight& fit, double maxWeight) {
  QStringList lines;
  // The leading empty entry makes the joined text start with a blank line.
  lines << QString();
  if (!fit.reachable) {
    lines << QStringLiteral("Fitted levels for a download weight of at most %1: not reachable; "
                            "the cheapest fitted set weighs %2 (the grid set %3)")
                 .arg(maxWeight, 0, 'f', 3)
                 .arg(fit.weight, 0, 'f', 3)
                 .arg(fit.gridWeight, 0, 'f', 3);
    return lines.join(u'\n') + u'\n';
  }
  lines << QStringLiteral("Fitted levels for a download weight of at most %1: \"Fit Error\" %2 "
                          "pixels, download weight %3 (the grid set %4)")
               .arg(maxWeight, 0, 'f', 3)
               .arg(fit.pixels, 0, 'g', 3)
               .arg(fit.weight, 0, 'f', 3)
               .arg(fit.gridWeight, 0, 'f', 3);
  // The header's column widths (9, 11, 8, 16) match the leftJustified widths of the rows below.
  lines << QStringLiteral("Level    Triangles  Bytes   Error (pixels)  Choice");
  for (int l = 0; l < 4; ++l) {
    const LODFitLevel& x = fit.levels.level[std::size_t(l)];
    const double px = ErrorPixels(fit.levels, l);
    lines << QString::fromLatin1(kLevelNames[std::size_t(l)]).leftJustified(9) +
                 QString::number(x.triangles).leftJustified(11) +
                 QString::number(x.bytes).leftJustified(8) +
                 QString::number(px, 'f', 2).leftJustified(16) +
                 (l == 0 ? QStringLiteral("grid level") : SourceText(x));
  }
  return lines.join(u'\n') + u'\n';
}


QJsonObject FitForWeightJson(const FitForWeight& fit, double maxWeight) {
  QJsonArray levels;
  for (int l = 0; l < 4; ++l) {
    const LODFitLevel& x = fit.levels.level[std::size_t(l)];
    levels.append(QJsonObject{{"level", kLevelNames[std::size_t(l)]},
                              {"choice", l == 0 ? QStringLiteral("grid level") : SourceText(x)},
                              {"triangles", x.triangles},
                              {"bytes", qint64(x.bytes)},
                              {"errorPixels", ErrorPixels(fit.levels, l)}});
  }
  // pixels is written as JSON null when no budget reaches the weight.
  return QJsonObject{{"maxWeight", maxWeight},
                     {"reachable", fit.reachable},
                     {"pixels", fit.reachable ? QJsonValue(fit.pixels) : QJsonValue(QJsonValue::Null)},
                     {"weight", fit.weight},
                     {"gridWeight", fit.gridWeight},
                     {"levels", levels}};
}

}  // namespace turnel
