// Marks of the grid lines that the lathe page emphasises on the preview texture.
#pragma once

#include <array>
#include <cstdint>

namespace turnel {

enum TCrI : std::uint8_t { crNone = 0, crSelected = 1, crCurrent = 2, crSide0 = 3, crSide1 = 4 };
using TCrIs = std::array<TCrI, 257>;

// The marks of one document (index = column / level): written by its lathe page, read by
// its preview texture. Every line starts selected.
struct TLatheMarks {
  TLatheMarks() {
    ColumnMarks.fill(crSelected);
    RowMarks.fill(crSelected);
  }
  TCrIs ColumnMarks;
  TCrIs RowMarks;
};

}  // namespace turnel
