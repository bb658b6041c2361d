// Truevision TGA codec (version 2.0 layout: header, image ID, pixels, extension area,
// footer). Handles the true-colour kinds only: image type 2 (raw) and 10 (run-length
// encoded), 24 or 32 bits per pixel. Bitmaps are QImage::Format_ARGB32, whose bytes in
// memory are blue, green, red, alpha: the same order as TGA pixels.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/file_result.h"
#include "image/image_limits.h"

namespace turnel {

// Key colour of the extension area.
struct TRGB {
  std::uint8_t b = 0;
  std::uint8_t g = 0;
  std::uint8_t r = 0;
};

// Date/time stamp of the extension area. The default is the zero date of the file
// format's home platform, 30 December 1899 00:00:00.
struct TTGADateTime {
  int Year = 1899;
  int Month = 12;
  int Day = 30;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  static TTGADateTime Now();
  bool operator==(const TTGADateTime&) const = default;
};

// Parameters of one read or write. Strings hold the file's own 8-bit (Latin-1) bytes.
class TTGAParamsVals {
 public:
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t OriginalWidth = 0;
  std::int32_t OriginalHeight = 0;
  std::int32_t BitsPerSample = 0;
  std::int32_t SamplesPerPixel = 0;
  bool AlphaUsed = false;       // write: 32-bit pixels with alpha
  bool TGA_Compressed = false;  // read: the file is type 10; write: RLE (only without alpha)
  std::string TGA_Descriptor;   // image ID field
  std::string TGA_Author;       // extension area: author name
  TTGADateTime TGA_Date;        // extension area: date/time stamp
  std::string TGA_ImageName;    // extension area: job name
  TRGB TGA_Background;          // extension area: key colour
  double TGA_AspectRatio = 0;
  double TGA_Gamma = 0;

  void ResetInfo();  // clears the three strings
};

inline constexpr int kTgaHeaderSize = 18;
inline constexpr int kTgaExtensionSize = 495;
inline constexpr int kTgaFooterSize = 26;

// Decodes a TGA file held in memory into `image`. A kind the codec does not handle
// (colour-mapped, grey, 16-bit...) is no failure: `image` stays untouched and *decoded
// (when given) false. Fails for a damaged file (truncated header or pixels, run-length
// packets past the image, zero dimensions) or one whose header claims more than maxPixels
// pixels or more than the image limits allow, `image` untouched then too, the reason
// starting with `what`. Cost: one pass over the pixels.
FileResult DecodeTGA(const std::uint8_t* data, std::size_t size, QImage& image,
                     TTGAParamsVals& params, bool* decoded = nullptr,
                     const QString& what = QStringLiteral("TGA data"),
                     std::int64_t maxPixels = kMaxImagePixels);

// Encodes `image` (any format; converted to ARGB32) into `out`, reusing its memory, as
// the writer lays a file out: 32-bit raw when params.AlphaUsed, else 24-bit, run-length
// encoded when params.TGA_Compressed; top-to-bottom rows, extension area and footer.
// Fails for an empty or oversized image, `out` untouched then.
FileResult EncodeTGA(const QImage& image, const TTGAParamsVals& params, QByteArray& out);

// Reads a TGA file into `image`, giving every field of the file; a kind that is not
// handled leaves `image` unchanged with *decoded false, as DecodeTGA. Fails when the file
// cannot be opened or read (with the system's reason) or is damaged, or when its header
// claims more than maxPixels pixels (before anything is decoded).
FileResult ReadTGAFile(const QString& fileName, QImage& image, TTGAParamsVals& params,
                       bool* decoded = nullptr, std::int64_t maxPixels = kMaxImagePixels);
// The same, giving only the author name of its extension area as UTF-8 (empty without
// one, or when the read fails).
FileResult ReadTGAFile(const QString& fileName, QImage& image, std::string* author = nullptr);

// Files are read and written through buffers, row by row, never whole.
//
// Writes `image` as a TGA file (atomically; a failed write keeps any old file): 32-bit
// raw with alpha, or 24-bit run-length encoded without. `author` is UTF-8, stored as
// at most 40 Latin-1 characters. Fails naming the file (or the empty or oversized
// picture) and the reason.
FileResult WriteTGAFile(const QString& fileName, const QImage& image, const std::string& author,
                        bool withAlpha);

}  // namespace turnel
