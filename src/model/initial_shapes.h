// The initial shapes of the four sculpt types and the sizes the New dialog offers.
#pragma once

#include <vector>

#include "model/cs_type.h"

namespace turnel {

// Fills CP of the grid of the current ScType, CPMaxI and CPMaxJ. Writes nothing else.
// A plane spans -127/128..+127/128 with maximizeWithSymmetry, else -127/128..+1.
void CSInitShape(TCS& cs, bool maximizeWithSymmetry);

// Face counts the New dialog offers for the chosen count, following
// "Mesh Size Type"; `preselected` receives the index of the entry chosen first.
std::vector<int> NewSizeDependentList(int chosen, int meshSizeType, int* preselected = nullptr);
// The list the user picks from: widths 16, 32, 64 when "Divided Horizontal" is on,
// heights 4..256 when it is off.
std::vector<int> NewSizeChoiceList(bool dividedHorizontal);

// A face count is offered as a power of two from 4 to 256.
bool IsOfferedFaceCount(int faces);

}  // namespace turnel
