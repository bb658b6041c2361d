// Vector and colour arithmetic on the shape's points. Pure functions, no state.
#pragma once

#include <array>
#include <cstdint>

namespace turnel {

using TDbl3D = std::array<double, 3>;  // x, y, z
using TDbl2D = std::array<double, 2>;  // x, y in the edit plane

// Colours are 0xAARRGGBB.
using TColor = std::uint32_t;

// Two points closer than this on every axis are the same point.
inline constexpr double PointEps = 1e-5;

bool Dbl3DSame(const TDbl3D& a, const TDbl3D& b);
double Dbl3DLength(const TDbl3D& a);
TDbl3D Dbl3DAdd(const TDbl3D& a, const TDbl3D& b);
TDbl3D Dbl3DSub(const TDbl3D& a, const TDbl3D& b);
void Dbl3DAddTo(TDbl3D& a, const TDbl3D& b);
TDbl3D Dbl3DNormalize(const TDbl3D& a);
TDbl3D Dbl3DCross(const TDbl3D& a, const TDbl3D& b);
// Cross product of the two normalised edges at p0: its length is the sine of that angle.
TDbl3D Dbl3DTriNormal(const TDbl3D& p0, const TDbl3D& p1, const TDbl3D& p2);
// Cosine of the angle between a and b; 1 when either is the zero vector.
double Dbl3DCos(const TDbl3D& a, const TDbl3D& b);

TColor MakeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Hue in degrees (0..359; other values leave the out-of-range channels at 0),
// saturation and lightness in percent.
TColor HLSToColor(int hue, int saturation, int lightness);
// Marker colour of group g; repeats every 11 groups.
TColor GroupColor(int g);

}  // namespace turnel
