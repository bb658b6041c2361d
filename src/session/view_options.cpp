/*
 * Copies the fields each lower layer needs from Settings into that layer's option record, one
 * field at a time with no conversion. The records are returned by value, so a later change to
 * Settings reaches a layer only through another call.
 */
#include "session/view_options.h"

namespace turnel {

EditorOptions EditorOptionsFrom(const Settings& s) {
  EditorOptions o;
  o.PointerSize = s.PointerSize;
  o.ViewLevel = s.ViewLevel;
  o.Grid = s.Grid;
  o.GridRad = s.GridRad;
  o.EditLevel = s.EditLevel;
  o.RearrangeType = s.RearrangeType;
  o.TwistDegreeF = s.TwistDegreeF;
  o.GaussRadius = s.GaussRadius;
  o.DividedHorizontal = s.DividedHorizontal;
  o.FixedToAxis = s.FixedToAxis;
  o.Crystallized = s.Crystallized;
  o.SimplifiedDisplay = s.SimplifiedDisplay;
  return o;
}

PreviewOptions PreviewOptionsFrom(const Settings& s, bool dispMesh) {
  PreviewOptions o;
  o.ViewLevel = s.ViewLevel;
  o.AutoMaximize = s.AutoMaximize;
  o.DividedHorizontal = s.DividedHorizontal;
  // This switch belongs to the view, so it comes from the caller rather than from Settings.
  o.DispMesh = dispMesh;
  return o;
}

TGridOptions GridOptionsFrom(const Settings& s) {
  // Brace initialisation fills TGridOptions in its declaration order, so these two values must
  // follow that order.
  return TGridOptions{s.DividedHorizontal, s.MaximizeWithSymmetry};
}

}  // namespace turnel
