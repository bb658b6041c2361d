// Large buffers (mesh arrays, document texts, bitmaps) in memory of their own.
#pragma once

#include <cstddef>
#include <new>

namespace turnel {

// Large blocks live in memory mapped with transparent huge pages where the system offers
// them: first-touch page faults on a fresh buffer of tens of megabytes otherwise cost
// more than the work done in it (a fault per 4 kB page instead of one per 2 MB).
inline constexpr std::size_t kHugeBlockBytes = std::size_t(2) << 20;

// Whether blocks of this size are mapped on their own (huge pages asked for) rather than
// taken from the ordinary heap.
bool HugeBlockSize(std::size_t bytes);
// bytes of memory with undefined contents on a huge-page boundary (HugeBlockSize(bytes)
// must hold); throws std::bad_alloc when the system has no memory left. Released with
// HugeBlockFree and the same size.
void* HugeBlockAlloc(std::size_t bytes);
void HugeBlockFree(void* p, std::size_t bytes) noexcept;

// While one lives (on any thread), freed blocks are kept for the next allocations instead
// of going back to the system; when the last one goes, the kept blocks are returned. For a
// job that frees one large buffer and then allocates others (an export: its texture, then
// its meshes and texts): memory taken again is neither faulted in nor cleared by the
// system a second time.
class HugeBlockReuse {
 public:
  HugeBlockReuse();
  ~HugeBlockReuse();
  HugeBlockReuse(const HugeBlockReuse&) = delete;
  HugeBlockReuse& operator=(const HugeBlockReuse&) = delete;
};

// Asks for huge pages on the part of [p, p + bytes) that whole huge pages cover: for a
// large buffer that another allocator made, before it is first written. Only a hint.
void AdviseHugePages(void* p, std::size_t bytes) noexcept;

// Memory for HugePageAllocator: the blocks HugeBlockSize names in huge pages; while a
// HugeBlockReuse lives, blocks from a quarter of a huge page up as well (the heap maps
// those afresh, a page fault per 4 kB, where a kept huge page costs none; outside a
// scope the heap's own reuse serves them better). The rest on the heap, aligned to align.
// Freed with the same size and alignment, whether or not a scope still lives.
void* HugeOrHeapAlloc(std::size_t bytes, std::size_t align);
void HugeOrHeapFree(void* p, std::size_t bytes, std::size_t align) noexcept;

// Standard allocator over HugeOrHeapAlloc. Stateless: every instance can free what another
// allocated.
template <typename T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(HugeOrHeapAlloc(n * sizeof(T), alignof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { HugeOrHeapFree(p, n * sizeof(T), alignof(T)); }
  friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};

}  // namespace turnel
