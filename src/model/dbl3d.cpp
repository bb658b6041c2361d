#include "model/dbl3d.h"

#include <cmath>

namespace turnel {

bool Dbl3DSame(const TDbl3D& a, const TDbl3D& b) {
  return std::fabs(a[0] - b[0]) <= PointEps && std::fabs(a[1] - b[1]) <= PointEps &&
         std::fabs(a[2] - b[2]) <= PointEps;
}

double Dbl3DLength(const TDbl3D& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

TDbl3D Dbl3DAdd(const TDbl3D& a, const TDbl3D& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

TDbl3D Dbl3DSub(const TDbl3D& a, const TDbl3D& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

void Dbl3DAddTo(TDbl3D& a, const TDbl3D& b) {
  a[0] += b[0];
  a[1] += b[1];
  a[2] += b[2];
}

TDbl3D Dbl3DNormalize(const TDbl3D& a) {
  const double len = Dbl3DLength(a);
  if (len > 0) return {a[0] / len, a[1] / len, a[2] / len};
  return {0, 0, 0};
}

TDbl3D Dbl3DCross(const TDbl3D& a, const TDbl3D& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

TDbl3D Dbl3DTriNormal(const TDbl3D& p0, const TDbl3D& p1, const TDbl3D& p2) {
  return Dbl3DCross(Dbl3DNormalize(Dbl3DSub(p1, p0)), Dbl3DNormalize(Dbl3DSub(p2, p0)));
}

double Dbl3DCos(const TDbl3D& a, const TDbl3D& b) {
  const double d = Dbl3DLength(a) * Dbl3DLength(b);
  if (d == 0) return 1;
  return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / d;
}

TColor MakeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (TColor(r) << 16) | (TColor(g) << 8) | TColor(b);
}

TColor HLSToColor(int hue, int saturation, int lightness) {
  const double L = lightness / 100.0;
  const double S = saturation / 100.0;
  double red, green, blue;
  if (saturation == 0) {
    red = green = blue = L;
  } else {
    const double m2 = L <= 0.5 ? L * (1 + S) : L * (1 - S) + S;
    const double m1 = 2 * L - m2;
    auto channel = [&](int t) -> double {
      if (t >= 0 && t < 60) return m1 + (m2 - m1) * t / 60;
      if (t >= 60 && t < 180) return m2;
      if (t >= 180 && t < 240) return m1 + (m2 - m1) * (240 - t) / 60;
      if (t >= 240 && t < 360) return m1;
      return 0;
    };
    int tr = hue + 120;
    if (tr >= 360) tr -= 360;
    int tb = hue - 120;
    if (tb < 0) tb += 360;
    red = channel(tr);
    green = channel(hue);
    blue = channel(tb);
  }
  return MakeColor(std::uint8_t(int(red * 255)), std::uint8_t(int(green * 255)),
                   std::uint8_t(int(blue * 255)));
}

TColor GroupColor(int g) {
  const int hue = int(std::nearbyint(double((g % 11) * 1440) / 11));
  return HLSToColor(hue, 100, 75);
}

}  // namespace turnel
