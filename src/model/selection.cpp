/*
 * Edits the selection (SP), lock (RP) and group (GP) layers, touching only the used grid (CPMaxI x
 * CPMaxJ) and leaving entries beyond it as they were. Group number -1 means no group: ungrouping
 * writes it, and the group search and spreading skip it.
 */
#include "model/selection.h"

#include <algorithm>
#include <bitset>
#include <vector>

namespace turnel {

void CSLayerFill(TCS& cs, TASP256& layer, bool v) {
  for (int i = 0; i < cs.CPMaxI; ++i) std::fill_n(layer[i].begin(), cs.CPMaxJ, v);
}

void CSLayerReverse(TCS& cs, TASP256& layer) {
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j) layer[i][j] = !layer[i][j];
}

void CSLockSelected(TCS& cs, bool v) {
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j)
      if (cs.SP[i][j]) cs.RP[i][j] = v;
}

bool CSGroupFree(const TCS& cs, int g) {
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j)
      if (cs.GP[i][j] == g) return false;
  return true;
}

// Example: on a 2 x 2 grid with groups 0, 1, 2 and -1, n is 4, bits 0 to 2 are set and the result
// is 3. Negative numbers and numbers above n are never marked, and n points always leave some
// value in 0..n unused, so the loop ends by n.
int CSGroupFirstFree(const TCS& cs) {
  // n points can use at most n numbers, so the answer is at most n: numbers above
  // that need not be remembered.
  static constexpr int kMaxPoints = kGridMax * kGridMax;
  std::bitset<kMaxPoints + 1> used;
  const int n = cs.CPMaxI * cs.CPMaxJ;
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j) {
      const std::int32_t g = cs.GP[i][j];
      if (g >= 0 && g <= n) used.set(std::size_t(g));
    }
  int g = 0;
  while (g <= n && used.test(std::size_t(g))) ++g;
  return g;
}

void CSGroupSelected(TCS& cs, int g) {
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j)
      if (cs.SP[i][j]) cs.GP[i][j] = g;
}

void CSUngroupSelected(TCS& cs) { CSGroupSelected(cs, -1); }

void CSUngroupAll(TCS& cs) {
  for (int i = 0; i < cs.CPMaxI; ++i) std::fill_n(cs.GP[i].begin(), cs.CPMaxJ, -1);
}

// Works in two passes: the first collects the groups of points whose SP already equals v, and the
// second gives v to every point of those groups. Example: A and B are in group 5, and only A was
// picked with v true, so B becomes selected too.
void CSGroupSpread(TCS& cs, bool v) {
  // The groups to spread, kept sorted so that the second pass looks them up in log time.
  std::vector<std::int32_t> groups;
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j) {
      const std::int32_t g = cs.GP[i][j];
      if (cs.SP[i][j] == v && g != -1) groups.push_back(g);
    }
  if (groups.empty()) return;
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j) {
      const std::int32_t g = cs.GP[i][j];
      if (g != -1 && std::binary_search(groups.begin(), groups.end(), g)) cs.SP[i][j] = v;
    }
}

}  // namespace turnel
