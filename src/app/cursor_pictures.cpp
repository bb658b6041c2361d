/*
 * Loads cursor pictures lazily from the resources by their table name, caching each in a static
 * array so it is read once per run. It pairs each picture with the hot spot from the cursor table.
 */
#include "app/cursor_pictures.h"

#include <array>

#include "app/resources.h"

namespace turnel {

const QPixmap& CursorPixmap(TCursorName c) {
  static std::array<QPixmap, kCursorCount> pixmaps;
  static std::array<bool, kCursorCount> loaded{};
  // An out-of-range value falls back to ARROWW instead of indexing past the arrays.
  const int k = (c >= 0 && c < kCursorCount) ? int(c) : int(ARROWW);
  if (!loaded[k]) {
    InitAppResources();
    pixmaps[k] =
        QPixmap(QStringLiteral(":/cursors/%1.png").arg(QLatin1String(CursorTable()[k].Name)));
    loaded[k] = true;
  }
  return pixmaps[k];
}

QPoint CursorHotSpot(TCursorName c) {
  const TCursorInfo& info = CursorInfo(c);
  return QPoint(info.HotX, info.HotY);
}

QCursor CursorFor(TCursorName c) {
  const QPoint hot = CursorHotSpot(c);
  return QCursor(CursorPixmap(c), hot.x(), hot.y());
}

bool CursorFromName(QStringView name, TCursorName* out) {
  const auto& table = CursorTable();
  for (int k = 0; k < kCursorCount; ++k) {
    // Linear search where the first match wins; out may be null when only the yes/no answer is
    // wanted.
    if (name == QLatin1String(table[k].Name)) {
      if (out) *out = TCursorName(k);
      return true;
    }
  }
  return false;
}

}  // namespace turnel
