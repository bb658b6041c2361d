// The settings the edit view works with. Whoever drives the page (the session) fills
// them from its settings at start and after every change; the page never reads a global.
#pragma once

namespace turnel {

struct EditorOptions {
  int PointerSize = 3;             // half-size of a point marker, pixels
  int ViewLevel = 1;               // every n-th level is drawn as a ring (1, 2 or 4)
  int Grid = 0;                    // snap step in 1/128 units, 0 = none
  int GridRad = 36;                // rotation steps per turn when snapping angles
  int EditLevel = 1;               // levels between edited ones (1, 2 or 4)
  int RearrangeType = 1;           // 0 none, 1 linear, 2 parent, 3 subdivision
  double TwistDegreeF = 60;        // degrees of one twist step
  double GaussRadius = 1.5;        // radius of the Gaussian smoothing
  bool DividedHorizontal = true;   // prims split the grid by columns (else by rows)
  bool FixedToAxis = true;         // sphere poles stay on the axis
  bool Crystallized = false;       // polygon rings put every point on a corner
  bool SimplifiedDisplay = false;  // the drag repaint leaves out the section outline
};

}  // namespace turnel
