// The edit view asks to repaint what changed in the picture, not the whole view.
#include <gtest/gtest.h>

#include <QImage>

#include "app/edit_view.h"

namespace turnel {
namespace {

TEST(EditView, RepaintsTheBoxAroundWhatChanged) {
  QImage picture(200, 120, QImage::Format_ARGB32);
  picture.fill(0xFFFFFFFFu);
  EditView view;
  view.resize(200, 120);
  view.setImageSource(&picture);
  view.imageChanged();
  EXPECT_EQ(view.lastChange(), view.rect());  // first sight: everything
  view.imageChanged();
  EXPECT_TRUE(view.lastChange().isEmpty());  // nothing changed since
  picture.setPixel(30, 40, 0xFF000000u);
  picture.setPixel(150, 90, 0xFFFF0000u);
  view.imageChanged();
  EXPECT_EQ(view.lastChange(), QRect(QPoint(30, 40), QPoint(150, 90)));
  // Put back as it was: the same box is repainted again, then nothing.
  picture.setPixel(30, 40, 0xFFFFFFFFu);
  view.imageChanged();
  EXPECT_EQ(view.lastChange(), QRect(30, 40, 1, 1));
  picture.setPixel(150, 90, 0xFFFFFFFFu);
  view.imageChanged();
  EXPECT_EQ(view.lastChange(), QRect(150, 90, 1, 1));
  view.imageChanged();
  EXPECT_TRUE(view.lastChange().isEmpty());
  // Another size (the view was resized): everything again.
  picture = QImage(100, 100, QImage::Format_ARGB32);
  picture.fill(0xFF808080u);
  view.imageChanged();
  EXPECT_EQ(view.lastChange(), view.rect());
}

}  // namespace
}  // namespace turnel
