// The About dialog, the splash window and the placement of dialogs over the main window.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "app/about_dialog.h"
#include "app/dialog_placement.h"
#include "app/splash_form.h"

namespace turnel {
namespace {

TEST(DialogPlacement, CentredOverTheMainWindowWithHalvesTruncated) {
  EXPECT_EQ(CentredOver(QRect(100, 50, 800, 600), QSize(400, 105)), QPoint(300, 297));
  // Odd differences lose the half pixel.
  EXPECT_EQ(CentredOver(QRect(0, 0, 801, 601), QSize(400, 100)), QPoint(200, 250));
  // A dialog larger than the window: the negative half is cut toward zero too.
  EXPECT_EQ(CentredOver(QRect(10, 10, 100, 100), QSize(301, 203)), QPoint(10 - 100, 10 - 51));
}

TEST(AboutDialog, TextsAndVersion) {
  TAboutDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Version Infomation");
  QStringList texts;
  for (const QLabel* l : dlg.findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains("TURNEL"));
  EXPECT_TRUE(texts.contains("- Sculpted Prim / Mesh Maker -"));
  EXPECT_TRUE(texts.contains("ORVAE PROJECT"));
  EXPECT_EQ(dlg.linkLabel()->text(), QString::fromLatin1(TAboutDlg::kMakerAddress));
  EXPECT_EQ(dlg.linkLabel()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(dlg.okButton()->text(), "OK");
  // The tests' program has no version of its own.
  EXPECT_EQ(dlg.versionLabel()->text(), "4.0");

  EXPECT_EQ(TAboutDlg::VersionText(""), "4.0");
  EXPECT_EQ(TAboutDlg::VersionText("4.0.0"), "4.0.0.0");
  EXPECT_EQ(TAboutDlg::VersionText("4.1.2.345"), "4.1.2.345");
  EXPECT_EQ(TAboutDlg::VersionText("4"), "4.0.0.0");
  EXPECT_EQ(TAboutDlg::VersionText("4.0-beta"), "4.0");
  EXPECT_EQ(TAboutDlg::VersionText("1.2.3.4.5"), "4.0");
  EXPECT_EQ(TAboutDlg::VersionText("70000.1"), "4.0");
}

TEST(AboutDialog, ClickingTheLinkOpensTheAddressAndIgnoresFailure) {
  TAboutDlg dlg;
  QList<QUrl> opened;
  dlg.setLinkOpener([&](const QUrl& url) {
    opened << url;
    return false;  // the desktop could not open it: nothing else happens
  });
  dlg.show();
  const QPointF at(5, 5);
  QMouseEvent down(QEvent::MouseButtonPress, at, dlg.linkLabel()->mapToGlobal(at), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QMouseEvent up(QEvent::MouseButtonRelease, at, dlg.linkLabel()->mapToGlobal(at), Qt::LeftButton,
                 Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(dlg.linkLabel(), &down);
  QApplication::sendEvent(dlg.linkLabel(), &up);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(TAboutDlg::kMakerAddress)));
  EXPECT_TRUE(dlg.isVisible());
  dlg.hide();
}

TEST(SplashForm, BorderlessPictureCentredOnTheScreen) {
  TSplashFrm splash;
  EXPECT_EQ(splash.size(), QSize(512, 256));
  EXPECT_EQ(splash.picture().size(), QSize(512, 256));
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(TSplashFrm::centredIn(QRect(0, 0, 1920, 1080)), QPoint(704, 412));
  EXPECT_EQ(TSplashFrm::centredIn(QRect(1920, 0, 1280, 1024)), QPoint(1920 + 384, 384));
  splash.showCentred();
  EXPECT_TRUE(splash.isVisible());
  // What the window shows is the picture itself.
  const QImage shown = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage picture = splash.picture().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(100, 100), picture.pixel(100, 100));
  EXPECT_EQ(shown.pixel(400, 60), picture.pixel(400, 60));
  splash.close();
}

}  // namespace
}  // namespace turnel
