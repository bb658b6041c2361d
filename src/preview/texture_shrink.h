// The 3-D preview's copy of a texture, reduced for the few hundred pixels the preview
// shows it on: a 257 x 257 grid has a 4096 x 4096 texture, and handing that to OpenGL
// (mip levels included) after every edit costs far more than the picture gains.
#pragma once

#include <QImage>

namespace turnel {

// The factor (1, 2, 4, 8 or 16) by which a texture of w x h pixels is reduced so that no
// side is above maxSide; it stops early where a side would no longer halve evenly.
int TextureShrinkFactor(int w, int h, int maxSide);

// dst := src reduced by `factor` (a power of two, at most 16) on both sides, each
// destination pixel the rounded mean of its factor x factor source pixels per channel
// (as the mip levels of OpenGL are made). src must be Format_ARGB32 (or another 32-bit
// format, averaged channel by channel) with sides divisible by factor; dst's pixel
// buffer is reused when it has the size already.
void TextureShrinkInto(const QImage& src, int factor, QImage& dst);

// The same for rows [srcTop, srcTop + rows) of src alone (rows a multiple of factor), into
// rows from dstTop of dst, which must have the reduced width and the rows already.
void TextureShrinkRows(const QImage& src, int srcTop, int rows, int factor, QImage& dst,
                       int dstTop);

}  // namespace turnel
