// The settings and view switches the preview mesh and the preview texture work with.
// Whoever owns the document (the session) fills them; the preview never reads a global.
#pragma once

namespace turnel {

struct PreviewOptions {
  int ViewLevel = 1;              // the mesh samples every n-th point (1, 2 or 4)
  bool AutoMaximize = true;       // a grid of several prims is snapped per prim
  bool DividedHorizontal = true;  // prims split the grid by columns (else by rows)
  bool DispMesh = true;           // "Disp Mesh": the overlay of lines, marks and points
};

}  // namespace turnel
