#include "image/image_alloc.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace turnel {

namespace {

#if defined(__linux__)
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::int64_t kHugeImageBytes = std::int64_t(4) << 20;

struct Mapping {
  void* base;
  std::size_t length;
};

void Unmap(void* info) {
  auto* m = static_cast<Mapping*>(info);
  munmap(m->base, m->length);
  delete m;
}
#endif

}  // namespace

QImage NewArgb32Image(int w, int h) {
  if (w <= 0 || h <= 0) return QImage();
#if defined(__linux__)
  const std::int64_t bytes = std::int64_t(w) * h * 4;
  if (bytes >= kHugeImageBytes) {
    // Over-allocate by one huge page so that the pixels can start on a boundary.
    const std::size_t length = std::size_t(bytes) + kHugePage;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base != MAP_FAILED) {
      const auto addr = reinterpret_cast<std::uintptr_t>(base);
      auto* pixels = reinterpret_cast<uchar*>((addr + kHugePage - 1) & ~(kHugePage - 1));
      madvise(pixels, std::size_t(bytes), MADV_HUGEPAGE);  // a hint; fine if refused
      auto* info = new (std::nothrow) Mapping{base, length};
      if (info != nullptr) {
        QImage img(pixels, w, h, qsizetype(w) * 4, QImage::Format_ARGB32, Unmap, info);
        if (!img.isNull()) return img;
        Unmap(info);
      } else {
        munmap(base, length);
      }
    }
  }
#endif
  return QImage(w, h, QImage::Format_ARGB32);
}

}  // namespace turnel
