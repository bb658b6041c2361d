/*
 * Writes the starting positions of the four sculpt types into CP for the current grid size, and
 * builds the face-count lists the New dialog offers. Sphere and cylinder compute columns 0..I-2 on
 * a circle and copy column 0 into the seam column; the torus computes every column, the last one
 * at a full turn, which lands on the first.
 */
#include "model/initial_shapes.h"

#include <cmath>

namespace turnel {

namespace {

constexpr double kTwoPi = 6.283185307179586;

void sphere(TCS& cs) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ, P = cs.PoleRows;
  for (int j = 0; j < J; ++j) {
    double r, z;
    if (j < P) {
      r = j * 0.75 / P;
      z = -0.75;
    } else if (j <= J - P - 1) {
      r = 0.75;
      // A 3-row grid has a single side row: 0/0 would store NaN, so it sits at the middle.
      const int span = J - 2 * P - 1;
      z = span > 0 ? (double(j - P) / span) * 2 * 0.75 - 0.75 : 0.0;
    } else {
      r = (J - j - 1) * 0.75 / P;
      z = 0.75;
    }
    for (int i = 0; i <= I - 2; ++i) {
      const double t = i * kTwoPi / (I - 1);
      cs.CP[i][j] = {ZeroTiny(r * std::cos(t)), ZeroTiny(r * std::sin(t)), z};
    }
    // The seam column repeats column 0; CSStitch would copy it too, but CSDefault does
    // not stitch, and a stale seam column would make the grid read as a plane.
    cs.CP[I - 1][j] = cs.CP[0][j];
  }
}

void torus(TCS& cs) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  for (int j = 0; j < J; ++j) {
    const double phi = j * kTwoPi / (J - 1);
    // A tube of radius 0.3 around a circle of radius 0.6: j = 0 is the inner edge, R 0.3, and half
    // a turn the outer, R 0.9.
    const double R = 0.6 - 0.3 * std::cos(phi);
    const double z = ZeroTiny(-0.3 * std::sin(phi));
    for (int i = 0; i < I; ++i) {
      const double t = i * kTwoPi / (I - 1);
      cs.CP[i][j] = {ZeroTiny(R * std::cos(t)), ZeroTiny(R * std::sin(t)), z};
    }
  }
}

void plane(TCS& cs, bool symmetric) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  // e is the span from -0.9921875: adding 1.984375 ends at 0.9921875, adding 1.9921875 ends at
  // 1.0.
  const double e = symmetric ? 1.984375 : 1.9921875;
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j)
      cs.CP[i][j] = {(double(i) / (I - 1)) * e - 0.9921875, 0.0,
                     (double(j) / (J - 1)) * e - 0.9921875};
}

void cylinder(TCS& cs) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  for (int j = 0; j < J; ++j) {
    const double z = (double(j) / (J - 1)) * 2 * 0.75 - 0.75;
    for (int i = 0; i <= I - 2; ++i) {
      const double t = i * kTwoPi / (I - 1);
      cs.CP[i][j] = {ZeroTiny(0.75 * std::cos(t)), ZeroTiny(0.75 * std::sin(t)), z};
    }
    cs.CP[I - 1][j] = cs.CP[0][j];
  }
}

}  // namespace

void CSInitShape(TCS& cs, bool maximizeWithSymmetry) {
  switch (cs.ScType) {
    case SCTYPE_SPHERE:
      sphere(cs);
      break;
    case SCTYPE_TORUS:
      torus(cs);
      break;
    case SCTYPE_PLANE:
      plane(cs, maximizeWithSymmetry);
      break;
    case SCTYPE_CYLINDER:
      cylinder(cs);
      break;
  }
}

std::vector<int> NewSizeDependentList(int chosen, int meshSizeType, int* preselected) {
  std::vector<int> list;
  // Example chosen 32: type 0 lists 32, type 1 lists 32, 64, 128, 256, other types list 4..256
  // with index 3 preselected; chosen 0 or below acts as 32.
  const int one = chosen > 0 ? 1024 / chosen : 32;
  int pre = 0;
  if (meshSizeType == 0) {
    list.push_back(one);
  } else if (meshSizeType == 1) {
    for (int v = one; v <= 256; v *= 2) list.push_back(v);
  } else {
    for (int v = 4; v <= 256; v *= 2) {
      if (v == one) pre = int(list.size());
      list.push_back(v);
    }
  }
  if (preselected) *preselected = pre;
  return list;
}

std::vector<int> NewSizeChoiceList(bool dividedHorizontal) {
  if (dividedHorizontal) return {16, 32, 64};
  return {4, 8, 16, 32, 64, 128, 256};
}

bool IsOfferedFaceCount(int faces) {
  // faces & (faces - 1) clears the lowest set bit, so it is zero only for a power of two: 48 & 47
  // = 32, refused.
  return faces >= 4 && faces <= 256 && (faces & (faces - 1)) == 0;
}

}  // namespace turnel
