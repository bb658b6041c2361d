// The 2-D edit view: shows the picture the lathe page paints and the software cursor, and
// hands mouse, wheel, key-release, enter/leave and file drops to its owner as signals.
// A middle-button drag comes out as a left-button drag with Alt held (move from anywhere).
// The system cursor is hidden over the view; the program's own picture follows the pointer.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include "editor/cursor_state.h"
#include "editor/edit_base.h"

namespace turnel {

class EditView : public QWidget {
  Q_OBJECT

 public:
  explicit EditView(QWidget* parent = nullptr);

  // The picture to show, read at every paint (the page keeps drawing into it, so holding
  // it by pointer spares a copy per frame); null shows the background only. Repaints.
  void setImageSource(const QImage* image);
  // Asks for a repaint after the picture changed: of the box around the pixels that differ
  // from the picture as last shown (a copy is kept), or of the whole view when its size
  // or source changed. A drag moves a few points; the rest of the view is not sent again.
  void imageChanged();
  // The box the last imageChanged asked to repaint; empty when nothing changed (for tests).
  QRect lastChange() const { return lastChange_; }
  const QImage* imageSource() const { return image_; }

  // Places and shows the software cursor: picture `c`, its top-left corner at `topLeft`.
  // Repaints only the two small areas it leaves and covers.
  void setSoftCursor(TCursorName c, QPoint topLeft, bool visible);
  TCursorName softCursor() const { return cursor_; }
  QPoint softCursorPos() const { return cursorPos_; }
  bool softCursorVisible() const { return cursorVisible_; }

  // Whether the Space key is held (read by the mouse events).
  bool spaceDown() const { return space_; }
  // The last pointer position seen over the view.
  QPoint lastPointer() const { return lastPointer_; }

  QSize sizeHint() const override { return QSize(640, 560); }

 signals:
  void leftPressed(const turnel::TEditMouse& m);
  void popupRequested(const QPoint& globalPos);
  void moved(const turnel::TEditMouse& m);
  void leftReleased(const turnel::TEditMouse& m);
  // A wheel turn at view position (x, y) with the delta of one notch = 120.
  void wheelTurned(int delta, double x, double y);
  // A key release (not an auto-repeat), as Qt key and modifiers.
  void keyReleased(int qtKey, bool keypad, const turnel::TShiftState& shift);
  // Space pressed or released: the cursor may change without a mouse move.
  void spaceChanged(bool down);
  void entered();
  void left();
  void filesDropped(const QStringList& paths);
  void resized(int width, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TEditMouse mouseFrom(const QPointF& pos, Qt::KeyboardModifiers mods) const;
  // What a middle-button drag hands on: a left-button gesture with Alt alone held.
  TEditMouse moveFromAnywhere(const QPointF& pos) const;
  QRect cursorRect() const;

  const QImage* image_ = nullptr;
  QImage shown_;  // the picture as last handed to a repaint
  QRect lastChange_;
  TCursorName cursor_ = ARROWW;
  QPoint cursorPos_;
  bool cursorVisible_ = false;
  bool space_ = false;
  bool middleDrag_ = false;  // a middle-button drag is under way
  QPoint lastPointer_;
};

// The modifier keys of a Qt event as the page reads them.
TShiftState ShiftStateFrom(Qt::KeyboardModifiers mods);

}  // namespace turnel
