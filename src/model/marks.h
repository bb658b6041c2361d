// Marks of the grid lines that the lathe page emphasises on the preview texture.
#pragma once

#include <array>
#include <cstdint>

namespace turnel {

enum TCrI : std::uint8_t { crNone = 0, crSelected = 1, crCurrent = 2, crSide0 = 3, crSide1 = 4 };
using TCrIs = std::array<TCrI, 257>;

// Written by the lathe page (index = column / level), read by the preview texture.
extern TCrIs ColumnMarks;
extern TCrIs RowMarks;

}  // namespace turnel
