// The shape record: the control-point grid of one sculpted prim with its selection,
// lock and group layers, snapshot and warp frames, and the generic operations on it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/dbl3d.h"

namespace turnel {

enum TScType : std::uint8_t {
  SCTYPE_SPHERE = 0,
  SCTYPE_TORUS = 1,
  SCTYPE_PLANE = 2,
  SCTYPE_CYLINDER = 3,
};

inline constexpr int kGridMax = 257;  // points per side at most

// Coordinate range of one 8-bit sculpt map channel.
inline constexpr double kCoordMin = -0.9921875;  // -127/128
inline constexpr double kCoordMax = 1.0;         // +128/128

template <typename T>
using TGrid256 = std::array<std::array<T, kGridMax>, kGridMax>;  // [i][j]

using TACP256 = TGrid256<TDbl3D>;
using TASP256 = TGrid256<bool>;
using TAGP256 = TGrid256<std::int32_t>;

// The warp frame: corners, pivot and the eight edge handles, in edit-view coordinates.
struct TRengeD {
  TDbl2D r00{}, r01{}, r10{}, r11{}, rp{};
  TDbl2D b0{}, b1{}, b2{}, b3{}, b4{}, b5{}, b6{}, b7{};

  TDbl2D* begin() { return &r00; }
  TDbl2D* end() { return &b7 + 1; }
  const TDbl2D* begin() const { return &r00; }
  const TDbl2D* end() const { return &b7 + 1; }
  bool operator==(const TRengeD&) const = default;
};

// The whole shape. About 3.6 MB: hold it on the heap (NewTCS) or as a global, never on the stack.
struct TCS {
  TScType ScType = SCTYPE_SPHERE;
  std::int32_t CPMaxI = 33;  // points around, 2..257
  std::int32_t CPMaxJ = 33;  // points up, 2..257
  std::int32_t Count = 0;    // distinct selected points
  TRengeD R0;                // frame at the end of the last edit
  TRengeD R1;                // current frame
  TACP256 CP;                // positions
  TACP256 DP;                // positions at the end of the last edit
  TASP256 SP;                // selected
  TASP256 RP;                // locked
  TAGP256 GP;                // group number, -1 for none

  // Values derived from the grid size by CSSizeSet.
  std::int32_t CenterI = 16;
  std::int32_t CenterJ = 16;
  std::int32_t PoleRows = 8;
  std::int32_t TopCapRow = 24;
  std::int32_t PrimSpan = 32;
  std::int32_t TextureWidth = 512;
  std::int32_t TextureHeight = 512;
};

// A zero-filled record on the heap, with every group number at -1.
std::unique_ptr<TCS> NewTCS();

// The settings that decide how a new grid is laid out and first filled.
struct TGridOptions {
  bool DividedHorizontal = true;     // prims split the grid by columns (else by rows)
  bool MaximizeWithSymmetry = true;  // a new plane spans -127/128..+127/128 (else ..+1)
};

// Rebuilds the grid: size, type, derived values, cleared layers, initial shape, stitched.
void CSNew(TCS& cs, TScType type, int pointsI, int pointsJ, const TGridOptions& options);
// 33 x 33 sphere; the selection, lock and group layers are left as they are.
void CSDefault(TCS& cs, const TGridOptions& options);
// Recomputes the size-derived values; PrimSpan counts the columns of a prim when the prims
// split the grid by columns (dividedHorizontal), else its rows. The texture bitmaps follow
// TextureWidth/Height wherever they are owned.
void CSSizeSet(TCS& cs, bool dividedHorizontal);
// Makes the seam copies of the grid agree with their masters (master column m for sphere poles).
void CSStitch(TCS& cs, int m = 0);
void CSSelStitchOr(TCS& cs);
void CSSelStitchAnd(TCS& cs);
// Number of distinct points (seam copies counted once) whose flag in layer is set.
int CSCountDistinct(const TCS& cs, const TASP256& layer);
// Stitches, then counts the distinct selected points into Count.
void CSCountSelected(TCS& cs);
void CSSnapshot(TCS& cs);
void CSClamp(TCS& cs);
bool CSPointMoved(const TCS& cs, int i, int j);
// requested when it is 0..3, else the type that the seams of CP show.
TScType CSTypeDetect(const TCS& cs, int requested);
// Type detection on a block of ni x nj points: "SPHERE", "TORUS", "PLANE" or "CYLINDER".
std::string CSBlockTypeName(const TCS& cs, int i0, int j0, int ni, int nj);
// 0 for magnitudes up to 1e-40, so that no negative zero is stored.
double ZeroTiny(double v);

// Name of a sculpt type as the status bar and the CLI show it ("SPHERE", ...).
const char* ScTypeName(TScType t);
// The type a name gives ("sphere", "Torus", "PLANE", ...: any letter case); false for
// any other text.
bool ScTypeFromName(std::string_view name, TScType& type);

}  // namespace turnel
