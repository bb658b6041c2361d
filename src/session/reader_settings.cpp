/*
 * Copies the three settings that a shape reader uses into a fresh ShapeReadOptions.
 */
#include "session/reader_settings.h"

namespace turnel {

ShapeReadOptions ShapeReadOptionsFrom(const Settings& settings) {
  ShapeReadOptions o;
  o.maximizeWithSymmetry = settings.MaximizeWithSymmetry;
  o.fixedToAxis = settings.FixedToAxis;
  o.dividedHorizontal = settings.DividedHorizontal;
  return o;
}

}  // namespace turnel
