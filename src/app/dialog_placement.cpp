#include "app/dialog_placement.h"

#include <QWidget>

namespace turnel {

QPoint CentredOver(const QRect& main, const QSize& dialog) {
  // Integer division truncates toward zero, as the placement rule asks.
  return QPoint(main.left() + (main.width() - dialog.width()) / 2,
                main.top() + (main.height() - dialog.height()) / 2);
}

void CentreOverWindow(QWidget* dialog, const QWidget* mainWindow) {
  if (!dialog || !mainWindow) return;
  const QSize size = dialog->isVisible() ? dialog->frameGeometry().size() : dialog->size();
  dialog->move(CentredOver(mainWindow->frameGeometry(), size));
}

}  // namespace turnel
