// The vertices of the uploaded face being filled, by key (UploadVertexKey) and values
// (UploadVertexBits): which vertices the face holds and the number each got. A key only
// finds the slot; a vertex is the same only when its values are equal too, so the result
// is exact whatever keys collide. Open addressing over at least twice the most
// vertices a face holds, emptied by bumping a generation instead of clearing; no
// allocation per key. Shared by the face split of the check and the welding of the
// upload blocks, so both split where the uploader does.
#pragma once

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/huge_block.h"
#include "upload/upload_check.h"

namespace turnel {

class UploadFaceIndex {
 public:
  // corners: how many corners the faces will take at most (sizes the table; a face never
  // holds more than kUploadFaceVertices).
  explicit UploadFaceIndex(std::size_t corners = kUploadFaceVertices) { reserve(corners); }
  // Room for faces of that many corners; never shrinks. Empties the index when it grows.
  void reserve(std::size_t corners) {
    const std::size_t most = std::min(corners, std::size_t(kUploadFaceVertices));
    std::size_t count = 64;
    while (count < 2 * most) count *= 2;
    if (count <= slot_.size()) return;
    slot_.assign(count, Slot{});
    mask_ = count - 1;
    generation_ = 1;
    size_ = 0;
  }
  void clear() {
    size_ = 0;
    if (++generation_ == 0) {  // wrapped: forget every slot
      for (Slot& s : slot_) s.generation = 0;
      generation_ = 1;
    }
  }
  std::size_t size() const { return size_; }
  bool contains(std::uint64_t k, const UploadVertexBits& b) const {
    return slot_[find(k, b)].generation == generation_;
  }
  // The number of the vertex of key k and values b; a new vertex gets value. second: it
  // was new.
  std::pair<std::uint16_t, bool> tryEmplace(std::uint64_t k, const UploadVertexBits& b,
                                            std::uint16_t value) {
    Slot& s = slot_[find(k, b)];
    if (s.generation == generation_) return {s.value, false};
    s = Slot{k, b, generation_, value};
    ++size_;
    return {value, true};
  }
  void insert(std::uint64_t k, const UploadVertexBits& b) { tryEmplace(k, b, 0); }
  // Brings the slot of key k toward the cache for a lookup soon after: only a hint.
  void prefetch(std::uint64_t k, const UploadVertexBits& b) const {
    __builtin_prefetch(&slot_[home(k, b)]);
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    UploadVertexBits bits;
    std::uint32_t generation = 0;
    std::uint16_t value = 0;
  };
  // The slot a vertex starts at, through a hash of its key and values seeded once per
  // process: keys are made from a file's numbers, and an unseeded slot would let a file
  // choose keys that all start at one slot, which makes every probe walk the whole run.
  // The values take part so that keys that collide (or are all equal) do not share a
  // run either.
  std::size_t home(std::uint64_t k, const UploadVertexBits& b) const {
    static const std::array<std::uint64_t, 2> seed = {QRandomGenerator::system()->generate64(),
                                                      QRandomGenerator::system()->generate64() | 1};
    std::uint64_t v = 0;
    for (const std::uint32_t w : b.v) v = (v ^ w) * 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (k ^ v ^ seed[0]) * seed[1];
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return std::size_t(h) & mask_;
  }
  std::size_t find(std::uint64_t k, const UploadVertexBits& b) const {
    std::size_t at = home(k, b);
    while (slot_[at].generation == generation_ && (slot_[at].key != k || !(slot_[at].bits == b)))
      at = (at + 1) & mask_;
    return at;
  }
  // Probed at random: in huge pages, a lookup that misses the cache does not also miss
  // the address translation.
  std::vector<Slot, HugePageAllocator<Slot>> slot_;
  std::size_t mask_ = 0;
  std::uint32_t generation_ = 1;
  std::size_t size_ = 0;
};

}  // namespace turnel
