// Pictures of the dialogs for a person to look at: written only when
// TURNEL_SCREENSHOT_DIR names a folder, skipped otherwise.
#include <gtest/gtest.h>
#include <QDir>

#include "app/about_dialog.h"
#include "app/collada_dialog.h"
#include "app/new_dialog.h"
#include "app/preview_panel.h"
#include "app/setup_dialog.h"
#include "app/splash_form.h"

namespace turnel {
namespace {

TEST(Screenshots, Dialogs) {
  const QByteArray dir = qgetenv("TURNEL_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "set TURNEL_SCREENSHOT_DIR to write the pictures";
  const QDir out(QString::fromLocal8Bit(dir));
  auto shoot = [&](QWidget& w, const char* name) {
    w.show();
    EXPECT_TRUE(w.grab().save(out.filePath(QString::fromLatin1(name) + ".png"))) << name;
    w.hide();
  };
  TNewDlg newDlg;
  newDlg.prepare(Settings{}, 0, 32, 32);
  shoot(newDlg, "new_dialog");
  TSetupDlg setup;
  shoot(setup, "setup_dialog");
  TAboutDlg about;
  shoot(about, "about_dialog");
  TColladaDlg collada;
  shoot(collada, "collada_dialog");
  TSplashFrm splash;
  shoot(splash, "splash_form");
  PreviewPanel panel;
  panel.resize(300, panel.sizeHint().height());
  shoot(panel, "preview_panel");
}

}  // namespace
}  // namespace turnel
