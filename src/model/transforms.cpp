/*
 * Rewrites every position of the shape, either by stretching each axis onto the coordinate range
 * or by rotating the grid's indices cyclically through a scratch copy.
 */
#include "model/transforms.h"

#include <algorithm>

namespace turnel {

void CSMaximize(TCS& cs, bool symmetric) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  TDbl3D lo = cs.CP[0][0], hi = cs.CP[0][0];
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j)
      for (int c = 0; c < 3; ++c) {
        const double v = cs.CP[i][j][c];
        if (v < lo[c]) lo[c] = v;
        if (v > hi[c]) hi[c] = v;
      }
  // e is the width of the output range. With symmetric true, the top is 1.984375 - 0.9921875 =
  // 0.9921875 (127/128); otherwise it is 1.9921875 - 0.9921875 = 1.
  const double e = symmetric ? 1.984375 : 1.9921875;
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j)
      for (int c = 0; c < 3; ++c) {
        double& v = cs.CP[i][j][c];
        if (hi[c] != lo[c])
          v = e * (v - lo[c]) / (hi[c] - lo[c]) - 0.9921875;
        else
          v = 0;
      }
}

namespace {

// Remainder in 0..n-1 for any a, without overflow.
int wrap(int a, int n) {
  const int r = a % n;
  return r < 0 ? r + n : r;
}

}  // namespace

void CSShiftIndices(TCS& cs, int a, int b, TACP256& scratch) {
  int ni = cs.CPMaxI - 1, nj = cs.CPMaxJ;
  switch (cs.ScType) {
    case SCTYPE_SPHERE:
      break;
    case SCTYPE_TORUS:
      nj = cs.CPMaxJ - 1;
      break;
    case SCTYPE_PLANE:
      ni = cs.CPMaxI;
      break;
    case SCTYPE_CYLINDER:
      break;
  }
  // An empty extent would make wrap take a remainder by zero, so nothing moves in that case. The
  // copy into scratch must come first, because the moves overwrite rows that are still to be read.
  // Example: ni 4 and a -1 give da 3, so row 0 goes to row 3.
  if (ni > 0 && nj > 0) {
    TACP256& t = scratch;
    for (int i = 0; i < ni; ++i) std::copy_n(cs.CP[i].begin(), nj, t[i].begin());
    const int da = wrap(a, ni), db = wrap(b, nj);
    for (int i = 0; i < ni; ++i) {
      auto& dst = cs.CP[(i + da) % ni];
      for (int j = 0; j < nj; ++j) dst[(j + db) % nj] = t[i][j];
    }
  }
  CSClamp(cs);
  CSCountSelected(cs);
}

}  // namespace turnel
