// Vector and colour arithmetic on the shape's points. Pure functions, no state.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace turnel {

using TDbl3D = std::array<double, 3>;  // x, y, z
using TDbl2D = std::array<double, 2>;  // x, y in the edit plane

// Colours are 0xAARRGGBB.
using TColor = std::uint32_t;

// Two points closer than this on every axis are the same point.
inline constexpr double PointEps = 1e-5;

// Inline: the mesh builders call them per corner of every triangle.
inline bool Dbl3DSame(const TDbl3D& a, const TDbl3D& b) {
  return std::fabs(a[0] - b[0]) <= PointEps && std::fabs(a[1] - b[1]) <= PointEps &&
         std::fabs(a[2] - b[2]) <= PointEps;
}

inline double Dbl3DLength(const TDbl3D& a) {
  return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

inline TDbl3D Dbl3DAdd(const TDbl3D& a, const TDbl3D& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

inline TDbl3D Dbl3DSub(const TDbl3D& a, const TDbl3D& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

inline void Dbl3DAddTo(TDbl3D& a, const TDbl3D& b) {
  a[0] += b[0];
  a[1] += b[1];
  a[2] += b[2];
}

inline TDbl3D Dbl3DNormalize(const TDbl3D& a) {
  const double len = Dbl3DLength(a);
  if (len > 0) return {a[0] / len, a[1] / len, a[2] / len};
  return {0, 0, 0};
}

inline TDbl3D Dbl3DCross(const TDbl3D& a, const TDbl3D& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Cross product of the two normalised edges at p0: its length is the sine of that angle.
inline TDbl3D Dbl3DTriNormal(const TDbl3D& p0, const TDbl3D& p1, const TDbl3D& p2) {
  return Dbl3DCross(Dbl3DNormalize(Dbl3DSub(p1, p0)), Dbl3DNormalize(Dbl3DSub(p2, p0)));
}

// Cosine of the angle between a and b; 1 when either is the zero vector.
inline double Dbl3DCos(const TDbl3D& a, const TDbl3D& b) {
  const double d = Dbl3DLength(a) * Dbl3DLength(b);
  if (d == 0) return 1;
  return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / d;
}

TColor MakeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Hue in degrees (0..359; other values leave the out-of-range channels at 0),
// saturation and lightness in percent.
TColor HLSToColor(int hue, int saturation, int lightness);
// Marker colour of group g; repeats every 11 groups.
TColor GroupColor(int g);

}  // namespace turnel
