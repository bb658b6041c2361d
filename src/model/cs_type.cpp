/*
 * Implements the generic operations on the shape record: creating and sizing a grid, keeping seam
 * copies of positions and selection flags equal to their masters, counting distinct points,
 * snapshotting and clamping positions, and detecting or naming the sculpt type. CSNew sets the
 * size and type first, because CSSizeSet and CSInitShape read CPMaxI, CPMaxJ and ScType, and
 * stitches last. The seams depend on the type: a sphere collapses the j = 0 and j = J-1 lines to
 * one pole point each, a torus repeats line j = 0 in j = J-1, and a sphere, torus or cylinder
 * repeats column 0 in column I-1.
 */
#include "model/cs_type.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "model/initial_shapes.h"

namespace turnel {

std::unique_ptr<TCS> NewTCS() {
  auto cs = std::make_unique<TCS>();
  // The record arrives zero-filled, but the group layer needs -1 for no group.
  for (auto& col : cs->GP) col.fill(-1);
  return cs;
}

void CSSizeSet(TCS& cs, bool dividedHorizontal) {
  cs.CenterI = (cs.CPMaxI - 1) / 2;
  cs.CenterJ = (cs.CPMaxJ - 1) / 2;
  // Example: CPMaxJ 33 gives min(8, 14) = 8 pole rows and TopCapRow 24; CPMaxJ 5 gives 0, raised
  // to 1.
  cs.PoleRows = std::max(1, std::min(8, (cs.CPMaxJ - 1) / 2 - 2));
  cs.TopCapRow = cs.CPMaxJ - cs.PoleRows - 1;
  // 1024 divided by the faces along the split: 33 points give 32 faces and a span of 32, 257
  // points give 4; textures get 16 pixels per face.
  cs.PrimSpan = dividedHorizontal ? 1024 / (cs.CPMaxI - 1) : 1024 / (cs.CPMaxJ - 1);
  cs.TextureWidth = (cs.CPMaxI - 1) * 16;
  cs.TextureHeight = (cs.CPMaxJ - 1) * 16;
}

void CSNew(TCS& cs, TScType type, int pointsI, int pointsJ, const TGridOptions& options) {
  cs.CPMaxI = pointsI;
  cs.CPMaxJ = pointsJ;
  cs.ScType = type;
  CSSizeSet(cs, options.DividedHorizontal);
  cs.Count = 0;
  // All kGridMax lines are cleared, not only the used ones, so a later larger grid finds no stale
  // flags.
  for (int i = 0; i < kGridMax; ++i) {
    cs.SP[i].fill(false);
    cs.RP[i].fill(false);
    cs.GP[i].fill(-1);
  }
  CSInitShape(cs, options.MaximizeWithSymmetry);
  CSStitch(cs, 0);
}

void CSDefault(TCS& cs, const TGridOptions& options) {
  cs.CPMaxI = 33;
  cs.CPMaxJ = 33;
  cs.ScType = SCTYPE_SPHERE;
  CSSizeSet(cs, options.DividedHorizontal);
  CSInitShape(cs, options.MaximizeWithSymmetry);
}

namespace {

// DP is not copied; it follows CP only through CSSnapshot.
void copyPoint(TCS& cs, int fi, int fj, int ti, int tj) {
  cs.CP[ti][tj] = cs.CP[fi][fj];
  cs.SP[ti][tj] = cs.SP[fi][fj];
  cs.RP[ti][tj] = cs.RP[fi][fj];
  cs.GP[ti][tj] = cs.GP[fi][fj];
}

}  // namespace

void CSStitch(TCS& cs, int m) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  switch (cs.ScType) {
    // Every point of both pole lines takes the value of column m, so each pole is a single point.
    case SCTYPE_SPHERE:
      for (int i = 0; i < I; ++i) {
        copyPoint(cs, m, 0, i, 0);
        copyPoint(cs, m, J - 1, i, J - 1);
      }
      break;
    case SCTYPE_TORUS:
      // A torus closes in j: its last line repeats the first.
      for (int i = 0; i < I; ++i) copyPoint(cs, i, 0, i, J - 1);
      break;
    default:
      break;
  }
  if (cs.ScType == SCTYPE_SPHERE || cs.ScType == SCTYPE_TORUS || cs.ScType == SCTYPE_CYLINDER) {
    for (int j = 0; j < J; ++j) copyPoint(cs, 0, j, I - 1, j);
  }
}

namespace {

// Merges each seam copy's selection flag with its master by op and writes the result to all
// copies, so a seam point is selected as a whole: with OR any selected copy selects all, with AND
// every copy must be selected.
template <typename Op>
void selStitch(TCS& cs, Op op) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  auto& sp = cs.SP;
  if (cs.ScType == SCTYPE_SPHERE) {
    // The whole pole line folds into one value; with OR, if only sp[5][0] is set, a becomes true
    // and every sp[i][0] is set.
    bool a = sp[0][0], b = sp[0][J - 1];
    for (int i = 1; i < I; ++i) {
      a = op(a, sp[i][0]);
      b = op(b, sp[i][J - 1]);
    }
    for (int i = 0; i < I; ++i) {
      sp[i][0] = a;
      sp[i][J - 1] = b;
    }
  } else if (cs.ScType == SCTYPE_TORUS) {
    for (int i = 0; i < I; ++i) sp[i][0] = sp[i][J - 1] = op(sp[i][0], sp[i][J - 1]);
  }
  if (cs.ScType == SCTYPE_SPHERE || cs.ScType == SCTYPE_TORUS || cs.ScType == SCTYPE_CYLINDER) {
    for (int j = 0; j < J; ++j) sp[0][j] = sp[I - 1][j] = op(sp[0][j], sp[I - 1][j]);
  }
}

}  // namespace

void CSSelStitchOr(TCS& cs) {
  selStitch(cs, [](bool a, bool b) { return a || b; });
}

void CSSelStitchAnd(TCS& cs) {
  selStitch(cs, [](bool a, bool b) { return a && b; });
}

int CSCountDistinct(const TCS& cs, const TASP256& layer) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  int n = 0;
  auto countBlock = [&](int i1, int j0, int j1) {
    for (int i = 0; i < i1; ++i)
      for (int j = j0; j < j1; ++j) n += layer[i][j] ? 1 : 0;
  };
  switch (cs.ScType) {
    case SCTYPE_SPHERE:
      n += layer[0][0] ? 1 : 0;
      countBlock(I - 1, 1, J - 1);
      n += layer[0][J - 1] ? 1 : 0;
      break;
    case SCTYPE_TORUS:
      // Skips column I-1 and line J-1, the copies: 32 * 32 = 1024 for 33 x 33.
      countBlock(I - 1, 0, J - 1);
      break;
    case SCTYPE_CYLINDER:
      countBlock(I - 1, 0, J);
      break;
    default:
      countBlock(I, 0, J);
      break;
  }
  return n;
}

void CSCountSelected(TCS& cs) {
  CSStitch(cs, 0);
  cs.Count = CSCountDistinct(cs, cs.SP);
}

// Stores the used part of CP in DP and the current frame in R0; CSPointMoved compares against
// this.
void CSSnapshot(TCS& cs) {
  for (int i = 0; i < cs.CPMaxI; ++i) std::copy_n(cs.CP[i].begin(), cs.CPMaxJ, cs.DP[i].begin());
  cs.R0 = cs.R1;
}

void CSClamp(TCS& cs) {
  // Runs after every drag step: branch-free min/max lets the compiler vectorise it.
  const auto clamp = [](double v) {
    const double x = v < kCoordMin ? kCoordMin : v;
    return x > kCoordMax ? kCoordMax : x;
  };
  // Example: -1.0 becomes -0.9921875 and 1.5 becomes 1.0; a NaN fails both comparisons and is left
  // as it is.
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j) {
      TDbl3D& p = cs.CP[i][j];
      p = {clamp(p[0]), clamp(p[1]), clamp(p[2])};
    }
}

// Exact comparison: any change since CSSnapshot, however small, counts as moved.
bool CSPointMoved(const TCS& cs, int i, int j) { return cs.DP[i][j] != cs.CP[i][j]; }

namespace {

// If columns i0 and iL differ anywhere the block is a plane; if they match and every point of the
// first and last j lines equals its column-i0 point, a sphere; if each column's first and last
// points coincide, a torus; else a cylinder. All comparisons are exact.
TScType detectBlock(const TCS& cs, int i0, int j0, int ni, int nj) {
  const int iL = i0 + ni - 1, jL = j0 + nj - 1;
  bool A = true;
  for (int j = j0; j <= jL && A; ++j) A = cs.CP[i0][j] == cs.CP[iL][j];
  if (!A) return SCTYPE_PLANE;
  bool B = true;
  for (int i = i0 + 1; i <= iL && B; ++i)
    B = cs.CP[i][j0] == cs.CP[i0][j0] && cs.CP[i][jL] == cs.CP[i0][jL];
  if (B) return SCTYPE_SPHERE;
  bool C = true;
  for (int i = i0; i <= iL && C; ++i) C = cs.CP[i][j0] == cs.CP[i][jL];
  return C ? SCTYPE_TORUS : SCTYPE_CYLINDER;
}

}  // namespace

TScType CSTypeDetect(const TCS& cs, int requested) {
  if (requested >= 0 && requested <= 3) return TScType(requested);
  return detectBlock(cs, 0, 0, cs.CPMaxI, cs.CPMaxJ);
}

std::string CSBlockTypeName(const TCS& cs, int i0, int j0, int ni, int nj) {
  return ScTypeName(detectBlock(cs, i0, j0, ni, nj));
}

double ZeroTiny(double v) { return std::fabs(v) <= 1e-40 ? 0.0 : v; }

const char* ScTypeName(TScType t) {
  switch (t) {
    case SCTYPE_SPHERE:
      return "SPHERE";
    case SCTYPE_TORUS:
      return "TORUS";
    case SCTYPE_PLANE:
      return "PLANE";
    case SCTYPE_CYLINDER:
      return "CYLINDER";
  }
  // Reached only for a value outside the four enumerators.
  return "SPHERE";
}

// Upper-cases each input letter and compares with the upper-case names; type is left unchanged on
// false.
bool ScTypeFromName(std::string_view name, TScType& type) {
  for (int t = 0; t < 4; ++t) {
    const std::string_view known = ScTypeName(TScType(t));
    if (name.size() != known.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(name[k])) == known[k];
    if (same) {
      type = TScType(t);
      return true;
    }
  }
  return false;
}

}  // namespace turnel
