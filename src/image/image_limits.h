// Size limits shared by the image readers. A file may claim any size in its header;
// these bounds keep a hostile or damaged header from asking for gigabytes of memory.
#pragma once

#include <cstdint>

namespace turnel {

inline constexpr std::int64_t kMaxImageSide = 32768;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 28;  // 1 GiB of 32-bit pixels

// True when a width x height image is within the limits (and not empty).
inline bool ImageSizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

}  // namespace turnel
