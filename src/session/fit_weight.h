// The best look for a budget: the smallest "Fit Error" (pixels) whose fitted levels give an
// export of a shape a download weight of at most a given figure.
#pragma once

#include <QJsonObject>
#include <QString>

#include "mesh/lod_fit.h"
#include "model/cs_type.h"
#include "settings/settings.h"

namespace turnel {

struct FitForWeight {
  bool reachable = false;  // some budget gives a set of at most the weight asked for
  double pixels = 0;       // the smallest budget found that does (reachable)
  double weight = 0;       // its download weight, or the cheapest weight when not reachable
  double gridWeight = 0;   // the grid set's, for comparison
  LODFitReport levels;     // the set of that budget (or the cheapest)
};

// Searches "Fit Error" between 1/100 and 1000 pixels by bisection on its logarithm, each
// step one fitting of the shape's levels (LODMeshSetFit) with the other "Collada" settings
// as they are; weights at the export size ("Scale"). O(fittings · export).
FitForWeight FitLevelsForWeight(const TCS& cs, const Settings& settings, double maxWeight);

// The answer as text: the budget and per level its choice, triangles, bytes and error in
// pixels, or "not reachable" with the cheapest weight.
QString FitForWeightText(const FitForWeight& fit, double maxWeight);
// The same as JSON: maxWeight, reachable, pixels (null when not reachable), weight,
// gridWeight, and levels (high .. lowest: choice, triangles, bytes, errorPixels).
QJsonObject FitForWeightJson(const FitForWeight& fit, double maxWeight);

}  // namespace turnel
