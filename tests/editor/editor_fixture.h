// Shared set-up of the editor tests: a lathe page over a fresh shape with default settings
// and a 1000 x 700 view, plus small helpers to drive the mouse.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "editor/sc_turnel.h"
#include "model/cs_type.h"
#include "model/object_size.h"
#include "model/selection.h"

namespace turnel::test {

class PageTest : public ::testing::Test {
 protected:
  std::unique_ptr<TCS> cs = NewTCS();
  TObjectSize size;
  TLatheMarks marks;
  TScTURNEL page{size, marks};

  void SetUp() override {
    page.Options = EditorOptions{};
    size = TObjectSize{};
    Make(SCTYPE_SPHERE, 33, 33);
  }

  void Make(TScType type, int ni, int nj) {
    CSNew(*cs, type, ni, nj, {});
    CSSnapshot(*cs);
    page.Init(*cs);
    page.Setup(*cs);
    View(1000, 700);
  }

  // Gives the page a view of w x h pixels without painting it.
  void View(int w, int h) {
    page.Image = QImage(w, h, QImage::Format_ARGB32);
    page.DispPrepare();
  }

  // The hit-test pixel of grid point (i, j).
  std::array<int, 2> Px(int i, int j) const {
    return page.ToScreenRound(page.Project(cs->CP[i][j]));
  }

  static TEditMouse At(float x, float y, bool shift = false, bool ctrl = false, bool alt = false,
                       bool space = false) {
    TEditMouse m;
    m.X = x;
    m.Y = y;
    m.Shift.Shift = shift;
    m.Shift.Ctrl = ctrl;
    m.Shift.Alt = alt;
    m.Space = space;
    return m;
  }

  // Selects the given levels of the current column as a pick would, then commits.
  void SelectLevels(std::initializer_list<int> levels) {
    CSLayerFill(*cs, cs->SP, false);
    for (int j : levels) cs->SP[page.CrSide][j] = true;
    CSSelStitchOr(*cs);
    page.SeamSync(*cs);
    CSCountSelected(*cs);
    page.RgSet(*cs, true);
    CSSnapshot(*cs);
  }

  // A full drag gesture from (x0, y0) to (x1, y1); returns what the release reports.
  bool Drag(float x0, float y0, float x1, float y1, bool shift = false, bool ctrl = false,
            bool alt = false) {
    page.MouseLDown(*cs, At(x0, y0, shift, ctrl, alt));
    page.MouseMove(*cs, At(x1, y1, shift, ctrl, alt));
    const bool r = page.MouseLUp(*cs, At(x1, y1, shift, ctrl, alt));
    if (r) CSSnapshot(*cs);  // what the session does on a committed release
    return r;
  }

  static double Radius(const TDbl3D& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1]); }
};

}  // namespace turnel::test
