/*
 * Gives large buffers and bitmaps memory of their own on Linux: anonymous mappings cut to
 * huge-page boundaries and marked for transparent huge pages. While a HugeBlockReuse lives, freed
 * blocks go into a shared, mutex-guarded list (up to 64 of them) and are handed out best-fit,
 * instead of being unmapped. Blocks of 512 KiB up to 2 MiB that are mapped during a scope are
 * tracked separately, so HugeOrHeapFree can tell them from heap blocks. Other systems use the
 * ordinary heap throughout. NewArgb32Image wraps such a block in a QImage that frees it on the
 * last release.
 */
#include "image/image_alloc.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace turnel {

namespace {

// Images of 4 MiB or more, for example 1024 x 1024 at 4 bytes a pixel, use huge blocks.
constexpr std::int64_t kHugeImageBytes = std::int64_t(4) << 20;

}  // namespace

#if defined(__linux__)

namespace {

std::size_t RoundUp(std::size_t bytes) {
  // Rounds up to a whole number of huge pages, for example 3 MiB to 4 MiB and 1 byte to 2 MiB. A
  // sum that overflows wraps to a small value, which HugeBlockAlloc checks for.
  return (bytes + kHugeBlockBytes - 1) & ~(kHugeBlockBytes - 1);
}

// The blocks that HugeBlockReuse keeps: whole huge pages, each a mapping of its own.
struct KeptBlocks {
  std::mutex lock;
  int scopes = 0;
  std::vector<std::pair<char*, std::size_t>> blocks;  // start, length
  // Blocks below kHugeBlockBytes that HugeOrHeapAlloc mapped during a scope, not yet freed.
  std::vector<void*> smaller;
};

// Blocks from this size up go to huge pages while a HugeBlockReuse lives.
constexpr std::size_t kScopedHugeBytes = kHugeBlockBytes / 4;

KeptBlocks& Kept() {
  static KeptBlocks kept;
  return kept;
}

constexpr std::size_t kMostKept = 64;

// The smallest kept block of at least length bytes, cut to length (the rest stays kept);
// null when none fits.
void* TakeKept(std::size_t length) {
  KeptBlocks& k = Kept();
  std::lock_guard<std::mutex> hold(k.lock);
  // Best fit: with kept blocks of 8 MiB and 6 MiB, a request for 4 MiB takes the first 4 MiB of
  // the 6 MiB block, and its last 2 MiB stays kept. That remainder is still aligned because all
  // lengths are whole huge pages.
  auto best = k.blocks.end();
  for (auto it = k.blocks.begin(); it != k.blocks.end(); ++it)
    if (it->second >= length && (best == k.blocks.end() || it->second < best->second)) best = it;
  if (best == k.blocks.end()) return nullptr;
  char* p = best->first;
  if (best->second > length) {
    *best = {p + length, best->second - length};
  } else {
    k.blocks.erase(best);
  }
  return p;
}

bool Keep(void* p, std::size_t length) {
  KeptBlocks& k = Kept();
  std::lock_guard<std::mutex> hold(k.lock);
  // Outside any scope, or with 64 blocks already kept, the caller unmaps the block instead.
  if (k.scopes == 0 || k.blocks.size() >= kMostKept) return false;
  k.blocks.emplace_back(static_cast<char*>(p), length);
  return true;
}

}  // namespace

HugeBlockReuse::HugeBlockReuse() {
  KeptBlocks& k = Kept();
  std::lock_guard<std::mutex> hold(k.lock);
  k.blocks.reserve(kMostKept);  // Keep never allocates
  ++k.scopes;
}

HugeBlockReuse::~HugeBlockReuse() {
  KeptBlocks& k = Kept();
  std::lock_guard<std::mutex> hold(k.lock);
  // Only the last scope to end returns the kept blocks. Blocks still listed in smaller stay
  // listed, so a later free still finds them.
  if (--k.scopes > 0) return;
  for (const auto& [p, length] : k.blocks) munmap(p, length);
  k.blocks.clear();
}

bool HugeBlockSize(std::size_t bytes) { return bytes >= kHugeBlockBytes; }

void* HugeBlockAlloc(std::size_t bytes) {
  // Map one huge page more than needed and cut the mapping down to a whole number of huge
  // pages on a boundary, so that all of it can be backed by them.
  const std::size_t length = RoundUp(bytes);
  // The first test catches a RoundUp that wrapped; the second catches length plus the extra huge
  // page wrapping.
  if (length < bytes || length + kHugeBlockBytes < length) throw std::bad_alloc();
  if (void* kept = TakeKept(length)) return kept;
  void* base = mmap(nullptr, length + kHugeBlockBytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) throw std::bad_alloc();
  const auto addr = reinterpret_cast<std::uintptr_t>(base);
  // Example: if mmap returns a boundary plus 0.5 MiB, start is 1.5 MiB further on, so head is 1.5
  // MiB and tail is 0.5 MiB. If the address is already on a boundary, head is 0 and the whole
  // spare huge page is cut off at the end.
  const std::uintptr_t start = (addr + kHugeBlockBytes - 1) & ~std::uintptr_t(kHugeBlockBytes - 1);
  const std::size_t head = start - addr;
  if (head > 0) munmap(base, head);
  const std::size_t tail = kHugeBlockBytes - head;
  if (tail > 0) munmap(reinterpret_cast<void*>(start + length), tail);
  auto* p = reinterpret_cast<void*>(start);
  madvise(p, length, MADV_HUGEPAGE);  // a hint; fine if refused
  return p;
}

void HugeBlockFree(void* p, std::size_t bytes) noexcept {
  if (!Keep(p, RoundUp(bytes))) munmap(p, RoundUp(bytes));
}

void* HugeOrHeapAlloc(std::size_t bytes, std::size_t align) {
  if (HugeBlockSize(bytes)) return HugeBlockAlloc(bytes);
  // Requests between a quarter of a huge page and one huge page go to a mapping only while a scope
  // lives; otherwise they fall through to the heap.
  if (bytes >= kScopedHugeBytes) {
    KeptBlocks& k = Kept();
    bool scoped;
    {
      std::lock_guard<std::mutex> hold(k.lock);
      scoped = k.scopes > 0;
      // Without this reserve, a throw from push_back after HugeBlockAlloc would leave a mapping
      // that no list records.
      if (scoped) k.smaller.reserve(k.smaller.size() + 1);  // the push below cannot throw
    }
    if (scoped) {
      void* p = HugeBlockAlloc(bytes);
      std::lock_guard<std::mutex> hold(k.lock);
      k.smaller.push_back(p);
      return p;
    }
  }
  return ::operator new(bytes, std::align_val_t(align));
}

void HugeOrHeapFree(void* p, std::size_t bytes, std::size_t align) noexcept {
  if (HugeBlockSize(bytes)) {
    HugeBlockFree(p, bytes);
    return;
  }
  if (bytes >= kScopedHugeBytes) {
    KeptBlocks& k = Kept();
    bool mapped = false;
    {
      std::lock_guard<std::mutex> hold(k.lock);
      // The free relies on this lookup, not on scope state, so a block mapped during a scope is
      // unmapped correctly even after the scope has ended.
      const auto it = std::find(k.smaller.begin(), k.smaller.end(), p);
      if (it != k.smaller.end()) {
        *it = k.smaller.back();
        k.smaller.pop_back();
        mapped = true;
      }
    }
    if (mapped) {
      HugeBlockFree(p, bytes);
      return;
    }
  }
  ::operator delete(p, std::align_val_t(align));
}

void AdviseHugePages(void* p, std::size_t bytes) noexcept {
  const auto addr = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (addr + kHugeBlockBytes - 1) & ~std::uintptr_t(kHugeBlockBytes - 1);
  const std::uintptr_t last = (addr + bytes) & ~std::uintptr_t(kHugeBlockBytes - 1);
  if (p != nullptr && last > first)
    madvise(reinterpret_cast<void*>(first), std::size_t(last - first), MADV_HUGEPAGE);
}

#else

// HugeBlockSize is always false here, so callers never take the mapped path and HugeBlockReuse
// does nothing.
bool HugeBlockSize(std::size_t) { return false; }
void* HugeBlockAlloc(std::size_t bytes) { return ::operator new(bytes); }
void HugeBlockFree(void* p, std::size_t) noexcept { ::operator delete(p); }
void* HugeOrHeapAlloc(std::size_t bytes, std::size_t align) {
  return ::operator new(bytes, std::align_val_t(align));
}
void HugeOrHeapFree(void* p, std::size_t, std::size_t align) noexcept {
  ::operator delete(p, std::align_val_t(align));
}
void AdviseHugePages(void*, std::size_t) noexcept {}
HugeBlockReuse::HugeBlockReuse() = default;
HugeBlockReuse::~HugeBlockReuse() = default;

#endif

namespace {

struct ImageBlock {
  void* pixels;
  std::size_t bytes;
};

void FreeImageBlock(void* info) {
  auto* block = static_cast<ImageBlock*>(info);
  HugeBlockFree(block->pixels, block->bytes);
  delete block;
}

}  // namespace

QImage NewArgb32Image(int w, int h) {
  if (w <= 0 || h <= 0) return QImage();
  const std::int64_t bytes = std::int64_t(w) * h * 4;
  // On systems without huge blocks this test is false, and every image comes from Qt's own
  // allocator.
  if (bytes >= kHugeImageBytes && HugeBlockSize(std::size_t(bytes))) {
    auto* block = new (std::nothrow) ImageBlock{nullptr, std::size_t(bytes)};
    try {
      if (block != nullptr) block->pixels = HugeBlockAlloc(block->bytes);
    } catch (const std::bad_alloc&) {
      delete block;
      block = nullptr;
    }
    if (block != nullptr) {
      // The QImage does not own the pixels. Qt calls FreeImageBlock with block when the last copy
      // of the image goes, which returns the mapping and deletes the record.
      QImage img(static_cast<uchar*>(block->pixels), w, h, qsizetype(w) * 4, QImage::Format_ARGB32,
                 FreeImageBlock, block);
      if (!img.isNull()) return img;
      FreeImageBlock(block);
    }
  }
  return QImage(w, h, QImage::Format_ARGB32);
}

}  // namespace turnel
