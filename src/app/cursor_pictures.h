// The sixteen pictures of the edit view's software cursor, as pixmaps with their hot
// spots, and as platform cursors for widgets that want the same look.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <QPoint>
#include <QStringView>

#include "editor/cursor_state.h"

namespace turnel {

// The 32 x 32 picture of cursor c (with transparency), loaded from the resources on
// first use and kept for the run. Needs the application object.
const QPixmap& CursorPixmap(TCursorName c);

// The pixel of the picture that marks the mouse position.
QPoint CursorHotSpot(TCursorName c);

// A platform cursor showing picture c with its hot spot.
QCursor CursorFor(TCursorName c);

// Looks a cursor up by its picture name ("ARROWW", "HANDO", ...); false when unknown.
bool CursorFromName(QStringView name, TCursorName* out);

}  // namespace turnel
