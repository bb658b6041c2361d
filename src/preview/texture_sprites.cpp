/*
 * Renders the hex block-label atlas and the three point dots with QPainter into premultiplied
 * images, then turns them into run-coded TSprites with MakeSprite. LabelAtlasCache keeps at most
 * four atlases, keyed by cell size, and drops the oldest when a fifth is needed. DotSprite builds
 * all three dots at once in a function-local static and hands out references into it.
 */
#include "preview/texture_sprites.h"

#include <QFont>
#include <QPainter>

#include <array>

namespace turnel {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr QRgb kLabelText = 0xFF000000u;
constexpr QRgb kDotLocked = 0xFF00FFFFu;
constexpr QRgb kDotSelected = 0xFFFF0000u;

// Cell (a, b) holds hex digit a followed by digit b, so column gives the first character and row
// the second.
QImage renderAtlas(int cw, int ch) {
  QImage atlas(16 * cw, 16 * ch, QImage::Format_ARGB32_Premultiplied);
  // 96 dpi, so that a point size of px·72/96 gives px pixels.
  atlas.setDotsPerMeterX(3780);
  atlas.setDotsPerMeterY(3780);
  atlas.fill(Qt::transparent);
  QPainter p(&atlas);
  QFont font(QStringLiteral("DejaVu Sans"));
  // The image's logical DPI comes from its dots per metre, so the text is about 0.75 x cw pixels
  // high; cw 16 gives 12 px (9 pt).
  font.setPointSizeF(0.75 * cw * 72.0 / atlas.logicalDpiY());
  p.setFont(font);
  p.setPen(QColor::fromRgba(kLabelText));
  for (int b = 0; b < 16; ++b) {
    for (int a = 0; a < 16; ++a) {
      const QRect cell(a * cw, b * ch, cw, ch);
      const QChar text[2] = {QChar(kHexDigits[a]), QChar(kHexDigits[b])};
      // The clip keeps a glyph wider than its cell out of the neighbouring labels.
      p.setClipRect(cell);
      p.drawText(cell, Qt::AlignCenter, QString(text, 2));
    }
  }
  return atlas;
}

// Locked and Selected are single bits and LockedSelected has both, so it gets the cyan disc and
// then the smaller red one over it, which leaves a one-pixel cyan ring.
QImage renderDot(DotKind kind) {
  QImage dot(kDotSprite, kDotSprite, QImage::Format_ARGB32_Premultiplied);
  dot.fill(Qt::transparent);
  QPainter p(&dot);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The centre 7.5 with radius 6.5 spans 1 to 14, inside the 15-pixel sprite.
  const QPointF centre(kDotOrigin + 0.5, kDotOrigin + 0.5);
  if (static_cast<int>(kind) & static_cast<int>(DotKind::Locked)) {
    p.setBrush(QColor::fromRgba(kDotLocked));
    p.drawEllipse(centre, 6.5, 6.5);
  }
  if (static_cast<int>(kind) & static_cast<int>(DotKind::Selected)) {
    p.setBrush(QColor::fromRgba(kDotSelected));
    p.drawEllipse(centre, 5.5, 5.5);
  }
  return dot;
}

}  // namespace

const TSprite& LabelAtlasCache::Atlas(int cw, int ch) {
  // Only a handful of cell sizes ever occur (32 for even face counts); keep a few.
  for (const Entry& e : entries_)
    if (e.cw == cw && e.ch == ch) return e.sprite;
  // std::deque's pop_front and push_back leave references to the other entries valid, so only the
  // dropped oldest atlas's reference dies.
  if (entries_.size() >= 4) entries_.pop_front();
  entries_.push_back({cw, ch, MakeSprite(renderAtlas(cw, ch))});
  return entries_.back().sprite;
}

const TSprite& DotSprite(DotKind kind) {
  // Initialised once under the language's guard, then only read.
  static const std::array<TSprite, 3> sprites = {MakeSprite(renderDot(DotKind::Locked)),
                                                 MakeSprite(renderDot(DotKind::Selected)),
                                                 MakeSprite(renderDot(DotKind::LockedSelected))};
  // kind - 1 maps Locked 1, Selected 2 and LockedSelected 3 to slots 0, 1 and 2, the order of the
  // initialiser.
  return sprites[static_cast<int>(kind) - 1];
}

}  // namespace turnel
