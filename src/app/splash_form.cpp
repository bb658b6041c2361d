/*
 * Shows the splash picture in a fixed-size, borderless, always-on-top window centred on the screen
 * under the mouse; a picture that failed to load is painted as a flat dark blue fill.
 */
#include "app/splash_form.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "app/resources.h"

namespace turnel {

TSplashFrm::TSplashFrm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  picture_ = SplashPicture();
  setFixedSize(kWidth, kHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Integer halves: a 1920x1080 screen at the origin gives (704, 412).
QPoint TSplashFrm::centredIn(const QRect& screen) {
  return QPoint(screen.left() + (screen.width() - kWidth) / 2,
                screen.top() + (screen.height() - kHeight) / 2);
}

void TSplashFrm::showCentred() {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) move(centredIn(screen->geometry()));
  show();
  raise();
}

void TSplashFrm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (picture_.isNull()) {
    p.fillRect(rect(), QColor(26, 54, 104));
    return;
  }
  // Drawn into the whole window rect, so a picture of another size is stretched to 512x256.
  p.drawPixmap(rect(), picture_);
}

}  // namespace turnel
