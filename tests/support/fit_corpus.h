// Shapes that fitted levels are judged on: a ball, the start sphere (a capped cylinder), the
// start torus, a lathe vase, a twisted hexagonal column and a relief on a plane, each at any
// grid size from 5 x 5 to 257 x 257. Shared by the tests and the benchmark.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "model/cs_type.h"

namespace turnel::fit_corpus {

inline const std::vector<std::string>& Kinds() {
  static const std::vector<std::string> kinds{"ball", "capsule", "torus", "vase", "twist", "relief"};
  return kinds;
}

// A grid of side x side points of that kind (side - 1 cells a side).
inline std::unique_ptr<TCS> Shape(const std::string& kind, int side) {
  constexpr double pi = std::numbers::pi;
  auto cs = NewTCS();
  const TScType type = kind == "torus"    ? SCTYPE_TORUS
                       : kind == "twist"  ? SCTYPE_CYLINDER
                       : kind == "relief" ? SCTYPE_PLANE
                                          : SCTYPE_SPHERE;
  CSNew(*cs, type, side, side, {});
  if (kind == "capsule" || kind == "torus") return cs;
  const int n = side - 1;
  for (int i = 0; i <= n; ++i) {
    const double u = double(i) / n;
    const double phi = 2 * pi * u;
    for (int j = 0; j <= n; ++j) {
      const double t = double(j) / n;
      TDbl3D& p = cs->CP[i][j];
      if (kind == "ball") {
        const double theta = pi * t;
        p = {0.99 * std::sin(theta) * std::cos(phi), 0.99 * std::sin(theta) * std::sin(phi),
             -0.99 * std::cos(theta)};
      } else if (kind == "vase") {
        // A lathe profile: closed at both poles, a foot, a belly and a neck.
        const double r = std::pow(std::sin(pi * t), 0.4) * (0.55 + 0.3 * std::sin(2.6 * pi * t));
        p = {r * std::cos(phi), r * std::sin(phi), -0.99 + 1.98 * t};
      } else if (kind == "twist") {
        // A hexagon turned by a third of a turn from bottom to top.
        const double sector = pi / 3;
        const double a = std::fmod(phi, sector) - sector / 2;
        const double r = 0.8 * std::cos(sector / 2) / std::cos(a);
        const double turn = phi + (2 * pi / 3) * t;
        p = {r * std::cos(turn), r * std::sin(turn), -0.99 + 1.98 * t};
      } else {  // relief: a plane with one raised mound and a short ridge
        const double x = -0.99 + 1.98 * u, y = -0.99 + 1.98 * t;
        const double mound = 0.35 * std::exp(-((x - 0.3) * (x - 0.3) + (y + 0.2) * (y + 0.2)) / 0.05);
        const double ridge = y > -0.6 && y < 0.2 ? 0.1 * std::exp(-(x + 0.5) * (x + 0.5) / 0.01) : 0;
        p = {x, y, mound + ridge};
      }
    }
  }
  CSStitch(*cs, 0);
  return cs;
}

}  // namespace turnel::fit_corpus
