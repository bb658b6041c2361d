// Pre-rendered pieces of the preview texture: the block-label atlas and the point dots.
// Drawing a cached picture with one blend is what makes a 4096 x 4096 texture with 16384
// labels and 66049 dots affordable; the pictures are rendered once with QPainter exactly
// as they would be drawn in place, and compositing them over the texture gives the same
// pixels (up to the rounding of one blend).
#pragma once

#include <deque>

#include "preview/texture_raster.h"

namespace turnel {

// The block-label atlases of the last few cell sizes, owned by whoever paints textures
// (a session's texture bitmaps hold one), so that no two painters share mutable state.
class LabelAtlasCache {
 public:
  // 16 x 16 labels of cw x ch pixels each (Format_ARGB32_Premultiplied, transparent
  // around the black text): the label of block (a, b) is the cell at (a mod 16, b mod 16).
  // Rendered on the first request for a size; the reference stays valid until a later
  // call renders a new size (which may drop the oldest).
  const TSprite& Atlas(int cw, int ch);

 private:
  struct Entry {
    int cw, ch;
    TSprite sprite;
  };
  std::deque<Entry> entries_;
};

enum class DotKind { Locked = 1, Selected = 2, LockedSelected = 3 };

// Side of a dot sprite; pixel (kDotOrigin, kDotOrigin) of the sprite lies on the grid point.
inline constexpr int kDotSprite = 15;
inline constexpr int kDotOrigin = 7;

// The dot of a locked (cyan, radius 6.5), selected (red, radius 5.5) or both (red over
// cyan) point, centred on the middle of the sprite's origin pixel. The three pictures
// never change: they are rendered once, on first use, for all threads.
const TSprite& DotSprite(DotKind kind);

}  // namespace turnel
