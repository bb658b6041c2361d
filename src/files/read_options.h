// The settings that change what a shape reader makes of a file. The session fills the
// record from its settings; the defaults are those of a fresh Setup.ini.
#pragma once

namespace turnel {

struct ShapeReadOptions {
  // "MaximizeWithSymmetry": a read shape is fitted into the cube and then shrunk by
  // 127/128 on every axis (CSFitToCube).
  bool maximizeWithSymmetry = true;
  // "Fixed To axis": a lathe template's first and last rows lie on the axis.
  bool fixedToAxis = true;
  // "Divided Horizontal": the prims of a read grid split it by columns (else by rows),
  // which sets its PrimSpan (CSSizeSet).
  bool dividedHorizontal = true;
  bool operator==(const ShapeReadOptions&) const = default;
};

}  // namespace turnel
