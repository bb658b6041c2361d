// Operations on the selection (SP), lock (RP) and group (GP) layers of the shape.
// All of them touch only the used grid (CPMaxI x CPMaxJ).
#pragma once

#include "model/cs_type.h"

namespace turnel {

// Every element of `layer` (cs.SP or cs.RP) in the used grid := v.
void CSLayerFill(TCS& cs, TASP256& layer, bool v);
// Every element of `layer` (cs.SP or cs.RP) in the used grid := not element.
void CSLayerReverse(TCS& cs, TASP256& layer);
// Locks (v true) or unlocks (v false) every selected point.
void CSLockSelected(TCS& cs, bool v);
// True when no point of the used grid carries group number g.
bool CSGroupFree(const TCS& cs, int g);
// The smallest g >= 0 that no point carries. One pass over the grid.
int CSGroupFirstFree(const TCS& cs);
// Every selected point joins group g.
void CSGroupSelected(TCS& cs, int g);
// Every selected point leaves its group.
void CSUngroupSelected(TCS& cs);
// Every point of the used grid leaves its group.
void CSUngroupAll(TCS& cs);
// After a pick that gave the value v to the picked points: every group that has a point
// whose SP equals v gets v on all its points. Points already at v are never changed.
void CSGroupSpread(TCS& cs, bool v);

}  // namespace turnel
