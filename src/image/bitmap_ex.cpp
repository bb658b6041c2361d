/*
 * Loads, saves and resizes TFMXBitmapEx by file extension, so that Image stays a Format_ARGB32
 * picture or null. Loading sends PNG, JPEG and BMP through ReadPlatformPicture, PSD to PSDRead and
 * TGA to ReadTGAFile, and a rotation is applied only after a successful decode. Saving writes PNG
 * through EncodePng, other Qt formats through QImageWriter inside a CheckedSaveFile, and TGA
 * through WriteTGAFile with Author and hasAlpha. Resizing builds a fresh image through
 * ResampleInto and swaps it in only on success. LoadBackgroundPicture chains load, resize to 511 x
 * 511 and a lightening table.
 */
#include "image/bitmap_ex.h"

#include "image/image_alloc.h"
#include "image/image_limits.h"
#include "image/input_file.h"
#include "image/picture_data.h"
#include "image/png_encode.h"
#include "image/psd.h"
#include "image/save_file.h"
#include "image/tga.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace turnel {

namespace {

// An angle of exactly 0 returns the input untouched, with no conversion and no copy of pixels. Any
// other angle gives a larger canvas that holds the turned picture, and it is converted back to
// Format_ARGB32 so the bitmap's format rule still holds.
QImage Rotated(const QImage& img, float degrees) {
  if (degrees == 0 || img.isNull()) return img;
  return img.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

// A PNG, JPEG or BMP file through Qt's codecs, checked before and after: a regular file
// of at most kMaxPictureFileBytes, all its bytes there (PictureDataProblem), a size
// from the header within the image limits before any pixel is decoded, and Qt's own
// allocation limit set to match.
FileResult ReadPlatformPicture(const QString& fileName, std::int64_t maxPixels, QImage& image) {
  // The whole file is read into memory first, so the size checks and the decoder all work on the
  // same bytes, even if the file changes on disk meanwhile.
  QByteArray bytes;
  if (FileResult r = ReadInputFile(fileName, kMaxPictureFileBytes, bytes); !r) return r;
  auto fail = [&](const QString& why) {
    return FileResult::Fail(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, why));
  };
  if (const QString cut = PictureDataProblem(bytes); !cut.isEmpty()) return fail(cut);

  // This limit is a process-wide Qt setting, so it applies to every QImageReader in the program,
  // not only this one.
  QImageReader::setAllocationLimit(kQtImageAllocationMiB);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, QFileInfo(fileName).suffix().toLower().toLatin1());
  // Orientation metadata is ignored, so the pixels come out as stored and only `rotate` turns the
  // picture.
  reader.setAutoTransform(false);
  // size() reads only the header, so an oversized claim is refused here before read() allocates or
  // decodes any pixel.
  const QSize size = reader.size();
  if (!size.isValid()) return fail(reader.errorString());
  if (!ImageSizeAllowed(size.width(), size.height(), maxPixels))
    return fail(ImageTooLargeText(size.width(), size.height(), maxPixels));
  QImage img = reader.read();
  if (img.isNull()) return fail(reader.errorString());
  image = img.convertToFormat(QImage::Format_ARGB32);
  return FileResult::Ok();
}

}  // namespace

ImageKind ImageKindOf(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toLower();
  if (ext == u"jpg" || ext == u"jpeg" || ext == u"png" || ext == u"bmp") return ImageKind::Platform;
  if (ext == u"psd") return ImageKind::Psd;
  if (ext == u"tga") return ImageKind::Tga;
  return ImageKind::Other;
}

// When either side is 0 or negative, Image stays null. fill(0u) is needed because NewArgb32Image
// leaves its pixels undefined.
TFMXBitmapEx::TFMXBitmapEx(int w, int h) {
  if (w > 0 && h > 0) {
    if (!ImageSizeAllowed(w, h))
      throw ImageError("Bitmap of " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels is too large");
    Image = NewArgb32Image(w, h);
    if (Image.isNull()) throw ImageError("Not enough memory for a bitmap");
    Image.fill(0u);
  }
}

FileResult TFMXBitmapEx::LoadFromFileEx(const QString& fileName, float rotate,
                                        std::int64_t maxPixels) {
  QImage img;
  switch (ImageKindOf(fileName)) {
    case ImageKind::Platform: {
      if (FileResult r = ReadPlatformPicture(fileName, maxPixels, img); !r) return r;
      Image = Rotated(img, rotate);
      Author = kDefaultImageAuthor;
      return FileResult::Ok();
    }
    case ImageKind::Psd: {
      if (FileResult r = PSDRead(fileName, img, maxPixels); !r) return r;
      Image = Rotated(img, rotate);
      Author = kDefaultImageAuthor;
      return FileResult::Ok();
    }
    case ImageKind::Tga: {
      TTGAParamsVals params;
      bool decoded = false;
      if (FileResult r = ReadTGAFile(fileName, img, params, &decoded, maxPixels); !r) return r;
      // The TGA author is set even when the codec did not decode this TGA kind. In that case Image
      // keeps its old picture and only Author changes.
      Author = QString::fromLatin1(params.TGA_Author.data(), qsizetype(params.TGA_Author.size()))
                   .toStdString();
      if (decoded) Image = Rotated(img, rotate);
      return FileResult::Ok();
    }
    // Other returns Ok with the bitmap untouched; callers such as LoadBackgroundPicture detect
    // this through isEmpty().
    case ImageKind::Other:
      return FileResult::Ok();
  }
  return FileResult::Ok();
}

FileResult TFMXBitmapEx::SaveToFileEx(const QString& fileName, int quality) const {
  switch (ImageKindOf(fileName)) {
    case ImageKind::Platform: {
      CheckedSaveFile file(fileName);
      if (!file.open()) return FileResult::Fail(file.error());
      const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
      // PNG bypasses QImageWriter, so `quality` has no effect on it. JPEG and BMP go through the
      // writer on the save file's device.
      if (format == "png") {
        const QByteArray png = EncodePng(Image);
        // A failure recorded on file here is reported through commit() below rather than returned
        // at once.
        if (png.isEmpty())
          file.fail(QStringLiteral("Image is empty"));
        else
          file.write(png);
      } else {
        QImageWriter writer(file.device(), format);
        writer.setQuality(quality);
        if (!writer.write(Image)) file.fail(writer.errorString());
      }
      if (!file.commit()) return FileResult::Fail(file.error());
      return FileResult::Ok();
    }
    case ImageKind::Tga:
      return WriteTGAFile(fileName, Image, Author, hasAlpha);
    case ImageKind::Psd:
    case ImageKind::Other:
      return FileResult::Ok();
  }
  return FileResult::Ok();
}

FileResult TFMXBitmapEx::ResizeInPlace(int w, int h, int filter) {
  if (isEmpty() || (w == width() && h == height())) return FileResult::Ok();
  TFMXBitmapEx resized;
  if (FileResult r = ResizeInto(resized, w, h, filter); !r) return r;
  // When ResizeInto did nothing (for example when both w and h are negative), resized is still
  // empty and the current Image is kept.
  if (!resized.isEmpty()) Image = std::move(resized.Image);
  return FileResult::Ok();
}

FileResult TFMXBitmapEx::ResizeInto(TFMXBitmapEx& dst, int w, int h, int filter) const {
  if (isEmpty() || (w < 0 && h < 0)) return FileResult::Ok();
  const QImage src = Image;  // dst may be this bitmap
  const std::int64_t sw = src.width(), sh = src.height();
  // Example: for a 400 x 200 source, w = -1 and h = 100 give tw = 100·400/200 = 200 and th = 100.
  // w = 0 and h = -1 give tw = 400 and th = 400·200/400 = 200.
  std::int64_t tw = w == -1 ? std::int64_t(h) * sw / sh : (w == 0 ? sw : std::llabs(w));
  tw = std::max<std::int64_t>(tw, 1);
  std::int64_t th = h == -1 ? tw * sh / sw : (h == 0 ? sh : std::llabs(h));
  th = std::max<std::int64_t>(th, 1);
  FilterSupport(filter == kFilterNearest ? kFilterBox : filter);  // rejects unknown filters
  if (!ImageSizeAllowed(tw, th))
    return FileResult::Fail(
        QStringLiteral("Cannot resize an image to %1 x %2 pixels: too large").arg(tw).arg(th));

  // The target is allocated only after the size check, so a refused size never reaches the
  // allocator.
  QImage out = NewArgb32Image(int(tw), int(th));
  // ResampleInto writes every pixel.
  if (out.isNull() || !ResampleInto(src, out, filter))
    return FileResult::Fail(QStringLiteral("Not enough memory to resize the image"));
  dst.Image = std::move(out);
  return FileResult::Ok();
}

FileResult LoadBackgroundPicture(const QString& fileName, TFMXBitmapEx& target) {
  TFMXBitmapEx picture;
  if (FileResult r = picture.LoadFromFileEx(fileName, 0); !r) return r;
  if (picture.isEmpty())
    return FileResult::Fail(QStringLiteral("no picture could be read from \"%1\"").arg(fileName));
  if (FileResult r = picture.ResizeInPlace(511, 511, kFilterLanczos3); !r) return r;
  // Example values: 0 becomes 153, 100 becomes 193, and 255 becomes 0.4·255 + 153 = 255. Dark
  // pixels are lifted strongly and white stays white.
  std::array<std::uint8_t, 256> light{};
  for (int v = 0; v < 256; ++v)
    light[std::size_t(v)] = std::uint8_t(std::min(255.0, std::nearbyint(0.4 * v + 153)));
  QImage& img = picture.Image;
  for (int y = 0; y < img.height(); ++y) {
    std::uint8_t* p = img.scanLine(y);
    for (int x = 0; x < img.width(); ++x, p += 4) {
      // In Format_ARGB32 the bytes are B, G, R, A, so p[0..2] are colour and p[3], the alpha, is
      // left as it was.
      p[0] = light[p[0]];
      p[1] = light[p[1]];
      p[2] = light[p[2]];
    }
  }
  target.Image = std::move(img);
  return FileResult::Ok();
}

}  // namespace turnel
