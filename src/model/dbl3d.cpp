/*
 * Builds opaque 0xAARRGGBB colours, converts hue, saturation and lightness to them, and gives each
 * group number a marker colour through that conversion.
 */
#include "model/dbl3d.h"

#include <cmath>

namespace turnel {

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
    // m2 and m1 are the upper and lower channel levels; lightness 75, saturation 100 gives m2 = 1
    // and m1 = 0.5.
    const double m2 = L <= 0.5 ? L * (1 + S) : L * (1 - S) + S;
    const double m1 = 2 * L - m2;
    auto channel = [&](int t) -> double {
      if (t >= 0 && t < 60) return m1 + (m2 - m1) * t / 60;
      if (t >= 60 && t < 180) return m2;
      if (t >= 180 && t < 240) return m1 + (m2 - m1) * (240 - t) / 60;
      if (t >= 240 && t < 360) return m1;
      return 0;
    };
    // Red leads the hue by 120 degrees and blue trails it, each wrapped into 0..359.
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

// Group 0: hue 0 gives red 255, green and blue 127.
TColor GroupColor(int g) {
  const int hue = int(std::nearbyint(double((g % 11) * 1440) / 11));
  return HLSToColor(hue, 100, 75);
}

}  // namespace turnel
