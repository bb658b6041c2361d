/*
 * Turns Qt input on the edit view into the page's own mouse and key records, emitted as signals,
 * and paints the page's picture with the software cursor on top. The view holds the picture only
 * by pointer and keeps a copy of what it last showed, so that imageChanged can repaint just the
 * box of pixels that differ. Two flags carry state between events: every emitted mouse record
 * reads space_, and while middleDrag_ is set, left presses and releases are dropped and moves come
 * out as Alt drags.
 */
#include "app/edit_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/cursor_pictures.h"

namespace turnel {

// Only Shift, Control and Alt are read; any other modifier, the keypad flag among them, is left
// out.
TShiftState ShiftStateFrom(Qt::KeyboardModifiers mods) {
  TShiftState s;
  s.Shift = mods.testFlag(Qt::ShiftModifier);
  s.Ctrl = mods.testFlag(Qt::ControlModifier);
  s.Alt = mods.testFlag(Qt::AltModifier);
  return s;
}

EditView::EditView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  // Only the program's own cursor picture shows over the view.
  setCursor(Qt::BlankCursor);
  setMinimumSize(64, 64);
}

// Dropping the copy sends the next imageChanged down its full-repaint branch.
void EditView::setImageSource(const QImage* image) {
  image_ = image;
  shown_ = QImage();
  update();
}

// A picture that is missing, not 32 bits per pixel, or differs from the copy in size or format is
// copied whole (or the copy cleared) and the whole view is repainted; rows are compared as 32-bit
// words only after this check.
void EditView::imageChanged() {
  const QImage* img = image_;
  if (!img || img->isNull() || img->depth() != 32 || shown_.size() != img->size() ||
      shown_.format() != img->format()) {
    shown_ = img && img->depth() == 32 ? img->copy() : QImage();
    lastChange_ = rect();
    update();
    return;
  }
  const int w = img->width();
  const std::size_t bytes = std::size_t(w) * 4;
  int top = -1, bottom = -1, left = w, right = -1;
  for (int y = 0; y < img->height(); ++y) {
    const auto* a = reinterpret_cast<const std::uint32_t*>(img->constScanLine(y));
    auto* b = reinterpret_cast<std::uint32_t*>(shown_.scanLine(y));
    // Rows equal to the copy are skipped; in any other row some pixel differs, so both scans below
    // stop inside the row.
    if (std::memcmp(a, b, bytes) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // x0 moves right to the first differing pixel and x1 left to the last; the copy row is then
    // brought up to date, so the next call compares against what was just repainted.
    int x0 = 0, x1 = w - 1;
    while (a[x0] == b[x0]) ++x0;
    while (a[x1] == b[x1]) --x1;
    left = std::min(left, x0);
    right = std::max(right, x1);
    std::memcpy(b, a, bytes);
  }
  // The corners are inclusive: pixels changed at x 10 to 12 on rows 5 to 7 give a 3 by 3 box at
  // (10,5); no differing row leaves an empty box and no repaint.
  lastChange_ = top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
  if (!lastChange_.isEmpty()) update(lastChange_);
}

QRect EditView::cursorRect() const { return QRect(cursorPos_, QSize(kCursorSize, kCursorSize)); }

void EditView::setSoftCursor(TCursorName c, QPoint topLeft, bool visible) {
  // An unchanged cursor asks for no repaint at all.
  if (c == cursor_ && topLeft == cursorPos_ && visible == cursorVisible_) return;
  // The old area is marked before the fields change, so the spot the cursor leaves is painted
  // over.
  if (cursorVisible_) update(cursorRect());
  cursor_ = c;
  cursorPos_ = topLeft;
  cursorVisible_ = visible;
  if (cursorVisible_) update(cursorRect());
}

void EditView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect dirty = event->rect();
  // Grey shows wherever the picture does not reach; the picture is drawn so that its pixel
  // coordinates equal view coordinates.
  p.fillRect(dirty, QColor(0xC0, 0xC0, 0xC0));
  if (image_ && !image_->isNull()) p.drawImage(dirty.topLeft(), *image_, dirty);
  if (cursorVisible_ && dirty.intersects(cursorRect()))
    p.drawPixmap(cursorPos_, CursorPixmap(cursor_));
}

TEditMouse EditView::mouseFrom(const QPointF& pos, Qt::KeyboardModifiers mods) const {
  TEditMouse m;
  m.X = float(pos.x());
  m.Y = float(pos.y());
  m.Shift = ShiftStateFrom(mods);
  m.Space = space_;
  return m;
}

TEditMouse EditView::moveFromAnywhere(const QPointF& pos) const {
  TEditMouse m = mouseFrom(pos, Qt::NoModifier);
  // The event's modifiers are dropped; Space still comes from space_.
  m.Shift.Alt = true;
  return m;
}

void EditView::mousePressEvent(QMouseEvent* event) {
  lastPointer_ = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    // A left press during a middle drag is ignored, so one gesture is never started twice.
    if (!middleDrag_) emit leftPressed(mouseFrom(event->position(), event->modifiers()));
  } else if (event->button() == Qt::MiddleButton) {
    // The middle button drags as the left one does with Alt held, which window managers
    // take for moving the window.
    if (!(event->buttons() & Qt::LeftButton)) {
      // A middle press while the left button is held starts nothing.
      middleDrag_ = true;
      emit leftPressed(moveFromAnywhere(event->position()));
    }
  } else if (event->button() == Qt::RightButton) {
    // The popup position is in screen coordinates, as a menu needs.
    emit popupRequested(event->globalPosition().toPoint());
  }
  event->accept();
}

void EditView::mouseMoveEvent(QMouseEvent* event) {
  lastPointer_ = event->position().toPoint();
  emit moved(middleDrag_ ? moveFromAnywhere(event->position())
                         : mouseFrom(event->position(), event->modifiers()));
  event->accept();
}

void EditView::mouseReleaseEvent(QMouseEvent* event) {
  lastPointer_ = event->position().toPoint();
  // Only the button that began the gesture ends it: a left release during a middle drag is
  // dropped, and a middle release ends the drag as an Alt left release.
  if (event->button() == Qt::LeftButton && !middleDrag_) {
    emit leftReleased(mouseFrom(event->position(), event->modifiers()));
  } else if (event->button() == Qt::MiddleButton && middleDrag_) {
    middleDrag_ = false;
    emit leftReleased(moveFromAnywhere(event->position()));
  }
  event->accept();
}

void EditView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // Turns with no vertical part, such as horizontal scrolling, are not passed on.
  if (delta != 0) emit wheelTurned(delta, event->position().x(), event->position().y());
  event->accept();
}

void EditView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    // Auto-repeats and a second press while held do not signal again, so the owner hears one
    // change per hold.
    if (!event->isAutoRepeat() && !space_) {
      space_ = true;
      emit spaceChanged(true);
    }
    event->accept();
    return;
  }
  // Other keys go to the base handler, which ignores them so the parent can see them.
  QWidget::keyPressEvent(event);
}

void EditView::keyReleaseEvent(QKeyEvent* event) {
  // Every release is accepted here, auto-repeats included, so none travel on to the parent.
  event->accept();
  if (event->isAutoRepeat()) return;
  if (event->key() == Qt::Key_Space) {
    if (space_) {
      space_ = false;
      emit spaceChanged(false);
    }
    return;
  }
  emit keyReleased(event->key(), event->modifiers().testFlag(Qt::KeypadModifier),
                   ShiftStateFrom(event->modifiers()));
}

void EditView::focusOutEvent(QFocusEvent* event) {
  // A release that happens elsewhere never reaches the view.
  if (space_) {
    space_ = false;
    emit spaceChanged(false);
  }
  QWidget::focusOutEvent(event);
}

void EditView::enterEvent(QEnterEvent* event) {
  lastPointer_ = event->position().toPoint();
  emit entered();
  QWidget::enterEvent(event);
}

void EditView::leaveEvent(QEvent* event) {
  emit left();
  QWidget::leaveEvent(event);
}

void EditView::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void EditView::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void EditView::dropEvent(QDropEvent* event) {
  QStringList paths;
  if (event->mimeData()->hasUrls()) {
    // URLs that are not local files give empty paths, which stay in the list.
    for (const QUrl& url : event->mimeData()->urls()) paths.push_back(url.toLocalFile());
  }
  event->acceptProposedAction();
  emit filesDropped(paths);
}

void EditView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The size is sent after the base handler has run, in widget pixels.
  emit resized(width(), height());
}

}  // namespace turnel
