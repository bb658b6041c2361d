// The program's compiled-in pictures (cursors, icon, splash).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace turnel {

// Registers the picture resources of the window library. A static library's resources
// are not registered by themselves: call this once in main() after the application
// object exists and before any window or cursor is created. Safe to call again.
void InitAppResources();

// The program icon in all its sizes (16..256 pixels).
QIcon AppIcon();

// The icon drawn at `size` x `size` pixels (picked from the closest larger picture).
QPixmap AppIconPixmap(int size);

// The 512 x 256 splash picture.
QPixmap SplashPicture();

}  // namespace turnel
