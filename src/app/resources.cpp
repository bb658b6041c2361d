/*
 * Registers the compiled-in pictures on first use and loads the icon and splash picture from them;
 * each loader registers first, so callers need no set order.
 */
#include "app/resources.h"

#include <QResource>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initTurnel4Resources() { Q_INIT_RESOURCE(turnel4); }

namespace turnel {

namespace {
constexpr int kIconSizes[] = {16, 32, 48, 64, 256};
}

void InitAppResources() {
  // Later calls return at once, so the registration runs once per process.
  static bool done = false;
  if (done) return;
  done = true;
  initTurnel4Resources();
}

QIcon AppIcon() {
  InitAppResources();
  QIcon icon;
  for (int s : kIconSizes) icon.addFile(QString(":/pictures/icon_%1.png").arg(s), QSize(s, s));
  return icon;
}

QPixmap AppIconPixmap(int size) {
  InitAppResources();
  // A size above 256 keeps the largest picture and scales it up; 20 picks 32, which is then scaled
  // down to 20.
  int pick = 256;
  for (int s : kIconSizes)
    if (s >= size) {
      pick = s;
      break;
    }
  QPixmap px(QString(":/pictures/icon_%1.png").arg(pick));
  if (!px.isNull() && px.width() != size)
    px = px.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return px;
}

QPixmap SplashPicture() {
  InitAppResources();
  return QPixmap(":/pictures/splash.png");
}

}  // namespace turnel
