/*
 * Keeps the sixteen cursor pictures and their hot spots in one static table ordered as
 * TCursorName, looks entries up by name, and turns hover codes of the sculpt editor into cursor
 * names.
 */
#include "editor/cursor_state.h"

namespace turnel {

const std::array<TCursorInfo, kCursorCount>& CursorTable() {
  static const std::array<TCursorInfo, kCursorCount> table{{
      {"ARROWW", 0, 0},
      {"ARROWB", 0, 0},
      {"ROTURN", 14, 14},
      {"RONWSE", 16, 16},
      {"RONESW", 16, 16},
      {"HANDO", 1, 4},
      {"HANDC", 15, 1},
      {"BTNWSE", 11, 11},
      {"BTNESW", 11, 11},
      {"BTNS", 11, 11},
      {"BTEW", 11, 11},
      {"CRALL", 11, 11},
      {"CRNWSE", 11, 11},
      {"CRNESW", 11, 11},
      {"CRNS", 11, 11},
      {"CREW", 11, 11},
  }};
  return table;
}

const TCursorInfo& CursorInfo(TCursorName c) {
  // A name outside the table falls back to entry 0, the default arrow.
  const int k = (c >= 0 && c < kCursorCount) ? int(c) : 0;
  return CursorTable()[k];
}

TCursorName CursorForCode(int code) {
  // Codes 1 to 8 give the frame cursors, 101 to 108 the centred-scale ones and 201 to 204 the
  // corner pulls; any unlisted code gives the default arrow.
  switch (code) {
    case 0:
      return CRALL;
    case 1:
    case 4:
      return CRNWSE;
    case 2:
    case 3:
      return CRNESW;
    case 5:
    case 6:
      return CRNS;
    case 7:
    case 8:
      return CREW;
    case 9:
      return ROTURN;
    case 12:
      return ARROWB;
    case 101:
    case 104:
      return BTNWSE;
    case 102:
    case 103:
      return BTNESW;
    case 105:
    case 106:
      return BTNS;
    case 107:
    case 108:
      return BTEW;
    case 201:
    case 204:
      return RONWSE;
    case 202:
    case 203:
      return RONESW;
    default:
      return ARROWW;
  }
}

}  // namespace turnel
