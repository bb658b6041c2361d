// The program's bitmap: a 32-bit image loaded and saved by file extension (Qt's codecs
// for PNG, JPEG and BMP, our own for TGA and PSD), with the author text and alpha flag
// that TGA files carry, and resizing through the resampler.
#pragma once

#include "image/file_result.h"
#include "image/image_error.h"
#include "image/image_limits.h"
#include "image/resample.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <string>

namespace turnel {

enum class ImageKind { Platform, Psd, Tga, Other };

// Codec for a file name, by its lower-cased extension: ".jpg", ".jpeg", ".png", ".bmp"
// give Platform, ".psd" Psd, ".tga" Tga, anything else Other.
ImageKind ImageKindOf(const QString& fileName);

inline const std::string kDefaultImageAuthor = "ORVAE PROJECT";

class TFMXBitmapEx {
 public:
  TFMXBitmapEx() = default;
  // A w x h bitmap of transparent black pixels (empty when either is 0). The size is the
  // caller's choice, never a file's: one beyond the image limits, or no memory for it,
  // throws ImageError.
  TFMXBitmapEx(int w, int h);

  QImage Image;  // always Format_ARGB32 (bytes B, G, R, A) or null
  std::string Author = kDefaultImageAuthor;
  bool hasAlpha = true;

  // Loads by extension. Tga: sets Author from the file (empty when it has none); a
  // TGA kind the codec does not handle leaves the bitmap as it was. Platform and Psd:
  // Author becomes "ORVAE PROJECT". Other: nothing happens. A non-zero `rotate`
  // (degrees, clockwise) turns the loaded picture. Fails when the file cannot be opened
  // (with the system's reason), read or decoded, or when its header claims more than
  // maxPixels pixels (checked before decoding; the general image limits always apply);
  // the bitmap is unchanged then.
  FileResult LoadFromFileEx(const QString& fileName, float rotate = 0,
                            std::int64_t maxPixels = kMaxImagePixels);
  // Saves by extension: PNG through EncodePng (alpha kept, `quality` unused), other
  // Platform kinds with `quality` (-1 = the codec's default), Tga as 32-bit raw with alpha when
  // hasAlpha else 24-bit run-length, with Author. Psd and Other write nothing (and succeed).
  // Atomic; fails naming the file and the reason.
  FileResult SaveToFileEx(const QString& fileName, int quality = -1) const;

  int width() const { return Image.width(); }
  int height() const { return Image.height(); }
  bool isEmpty() const { return Image.isNull() || Image.width() == 0 || Image.height() == 0; }

  // Resizes this bitmap (see ResizeInto); nothing when it is empty or already w x h.
  // Fails as ResizeInto does, the bitmap unchanged then.
  FileResult ResizeInPlace(int w, int h, int filter);
  // Resamples into dst. Nothing when this bitmap is empty or both w and h are
  // negative. Width: -1 gives h·width/height, 0 the current width, else |w|; height:
  // -1 gives the new width·height/width, 0 the current height, else |h|; each at
  // least 1. dst's Author and hasAlpha are kept. Fails for a size beyond the image
  // limits or when memory runs out, dst unchanged then. An unknown filter is a caller's
  // mistake and throws ImageError.
  FileResult ResizeInto(TFMXBitmapEx& dst, int w, int h, int filter) const;
};

// Loads the edit view's background picture: the file resized to 511 x 511 with the
// Lanczos filter and lightened (each colour channel v becomes min(255, Round(0.4·v +
// 153)), alpha kept), then copied into target. Fails when the file cannot be loaded or
// gives no picture; target is unchanged then.
FileResult LoadBackgroundPicture(const QString& fileName, TFMXBitmapEx& target);

}  // namespace turnel
