// Allocation of large 32-bit bitmaps.
#pragma once

#include <QImage>

#include "image/huge_block.h"

namespace turnel {

// A new w x h Format_ARGB32 image with undefined pixels (null when out of memory); large
// ones in huge pages (HugeBlockAlloc).
QImage NewArgb32Image(int w, int h);

}  // namespace turnel
