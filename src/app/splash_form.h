// The splash window shown while the program starts: one borderless picture in the
// middle of the screen.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace turnel {

class TSplashFrm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 512;
  static constexpr int kHeight = 256;

  explicit TSplashFrm(QWidget* parent = nullptr);

  // Centres the window on the screen under the mouse (the primary one when unknown)
  // and shows it. The caller then lets pending events run once so that it is painted.
  void showCentred();

  // Top-left corner of a kWidth x kHeight window centred in `screen`.
  static QPoint centredIn(const QRect& screen);

  const QPixmap& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace turnel
