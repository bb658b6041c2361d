// The software cursor of the edit view as state: which of the sixteen pictures is shown,
// its hot spot, whether it is visible and where its picture goes. The window draws it.
#pragma once

#include <array>

namespace turnel {

enum TCursorName : int {
  ARROWW = 0,  // default arrow
  ARROWB,      // over an editable point
  ROTURN,      // rotation ring of the range frame
  RONWSE,      // corner pull, one diagonal
  RONESW,      // corner pull, other diagonal
  HANDO,       // Space held: ready to pan
  HANDC,       // panning
  BTNWSE,      // centred scale, one diagonal
  BTNESW,      // centred scale, other diagonal
  BTNS,        // centred scale, vertical
  BTEW,        // centred scale, horizontal
  CRALL,       // inside the frame: move
  CRNWSE,      // frame corner, one diagonal
  CRNESW,      // frame corner, other diagonal
  CRNS,        // frame edge, vertical
  CREW,        // frame edge, horizontal
};

inline constexpr int kCursorCount = 16;
inline constexpr int kCursorSize = 32;  // every picture is 32 x 32

struct TCursorInfo {
  const char* Name;  // resource name of the picture
  int HotX, HotY;    // the pixel of the picture that marks the mouse position
};

// The table, indexed by TCursorName.
const std::array<TCursorInfo, kCursorCount>& CursorTable();
const TCursorInfo& CursorInfo(TCursorName c);

// The cursor for a hover code of the sculpt editor's mouse protocol.
TCursorName CursorForCode(int code);

// What the window needs to place and show the cursor picture.
class TCursorState {
 public:
  void CursorSet(TCursorName c) { current_ = c; }
  TCursorName Current() const { return current_; }
  const TCursorInfo& Info() const { return CursorInfo(current_); }

  // Mouse moved to (x, y) of the edit view: the picture's top-left corner follows.
  void MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
  }
  int PictureX() const { return x_ - Info().HotX; }
  int PictureY() const { return y_ - Info().HotY; }

  // Entering the view shows the picture, leaving hides it.
  void SetVisible(bool v) { visible_ = v; }
  bool Visible() const { return visible_; }

 private:
  TCursorName current_ = ARROWW;
  int x_ = 0, y_ = 0;
  bool visible_ = false;
};

}  // namespace turnel
