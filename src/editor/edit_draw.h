// Colours and markers of the edit view, shared by the paint routines.
#pragma once

#include <QPointF>

#include "model/cs_type.h"

class QPainter;

namespace turnel {

// Axis colours: +x, -x, +y, -y, +z, -z.
inline constexpr TColor AxisColors[6] = {0xFFFF8888u, 0xFF880000u, 0xFF00FF00u,
                                         0xFF008800u, 0xFF0000FFu, 0xFF000088u};

// Marker colour of level j of a column of n levels; prim boundaries are marked when the
// prims split the grid by columns (dividedHorizontal), since the levels then cross them.
TColor LevelColor(const TCS& CS, int j, int n, bool dividedHorizontal);

// A point marker of half-size s around p: group ring, fill (locked / selected), outline.
void PointMarker(QPainter& c, TColor colour, bool locked, bool selected, int group,
                 const QPointF& p, bool square, double s);

}  // namespace turnel
