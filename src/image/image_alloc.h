// Allocation of large 32-bit bitmaps.
#pragma once

#include <QImage>

namespace turnel {

// A new w x h Format_ARGB32 image with undefined pixels (null when out of memory).
// Large images live in memory mapped with transparent huge pages where the system
// offers them: first-touch page faults on a fresh 64 MB picture otherwise cost more
// than decoding or resampling it.
QImage NewArgb32Image(int w, int h);

}  // namespace turnel
