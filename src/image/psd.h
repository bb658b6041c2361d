// Reader for the merged (flattened) image of a Photoshop document: 8-bit RGB and
// grayscale, 1-bit bitmap mode, raw or run-length (PackBits) planes. Layers, masks and
// image resources are skipped. Bitmaps are QImage::Format_ARGB32 (bytes B, G, R, A).
#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/file_result.h"
#include "image/image_limits.h"

namespace turnel {

struct TPSDChannel {
  std::int16_t ID = 0;   // channel number
  std::uint32_t LG = 0;  // bytes of its data in the file
};

struct TPSDLayer {
  std::string Name;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t Top = 0;
  std::uint32_t Left = 0;
  std::uint16_t Channels = 0;
  std::vector<TPSDChannel> Channel;
  std::array<char, 4> BlendMode{{'n', 'o', 'r', 'm'}};
  std::uint8_t Opacity = 255;
  QImage Bitmap;
};

struct TPSDFile {
  std::uint16_t ColorMode = 0;  // 0 bitmap, 1 grayscale, 3 RGB
  std::uint16_t Depth = 0;      // bits per channel
  std::uint16_t Channels = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint16_t LayerCount = 0;
  std::vector<TPSDLayer> Layer;
};

// Decodes a document held in memory, replacing `bitmap` with the image. Fails, `bitmap`
// as it was, when the data is not an accepted document (wrong signature or version, other
// depth or colour mode, colour mode data, compression other than raw or PackBits, any
// section or row running past the end of the data or past its own size, zero
// dimensions, or a size beyond maxPixels or the image limits, checked from the header
// before anything is decoded). Never reads outside `data`.
FileResult PSDReadMemory(const std::uint8_t* data, std::size_t size, QImage& bitmap,
                         std::int64_t maxPixels = kMaxImagePixels);

// The same for a file. Fails, naming the file, when it cannot be opened or read (with the
// system's reason) or is not an accepted document.
FileResult PSDRead(const QString& fileName, QImage& bitmap,
                   std::int64_t maxPixels = kMaxImagePixels);

}  // namespace turnel
