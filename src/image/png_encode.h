// Our own PNG encoder for the big bitmaps the program writes (the 4096 x 4096 texture of
// a 257 x 257 grid above all). It picks each row's filter by a cheap rule suited to drawn
// pictures and compresses with zlib's fastest setting, several times faster than the
// platform's writer for the same pixels.
#pragma once

#include <QByteArray>
#include <QImage>

namespace turnel {

// The whole PNG file for image: 8-bit RGBA (colour type 6) when the image has an alpha
// channel, else 8-bit RGB (type 2); premultiplied pixels are written unpremultiplied, any
// other format as its 32-bit conversion. Keeps the image's resolution (pHYs) when it has
// one. An empty QByteArray for a null image.
QByteArray EncodePng(const QImage& image);

}  // namespace turnel
