// Where the program's dialogs appear: centred over the main window.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace turnel {

// Top-left corner that centres a window of size `dialog` over `main`:
// main left + (main width - dialog width) / 2, likewise for the top; halves truncated.
QPoint CentredOver(const QRect& main, const QSize& dialog);

// Moves `dialog` centred over `mainWindow` (its outer frame); nothing when it is null.
void CentreOverWindow(QWidget* dialog, const QWidget* mainWindow);

}  // namespace turnel
