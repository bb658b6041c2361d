// Draws the dialogs the user guide shows, as the program makes them:
//   make_help_pictures <folder>
// writes <folder>/{new,setup,collada}_dialog.png. The window's own picture comes from
// `turnel4 --screenshot` (scripts/make-help-pictures runs both).
#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>

#include "app/collada_dialog.h"
#include "app/new_dialog.h"
#include "app/setup_dialog.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: make_help_pictures FOLDER\n", stderr);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  int failed = 0;
  auto shoot = [&](QWidget& w, const char* name) {
    w.show();
    QApplication::processEvents();
    const QString path = out.filePath(QString::fromLatin1(name) + ".png");
    if (!w.grab().save(path, "PNG")) {
      std::fprintf(stderr, "make_help_pictures: cannot write %s\n", qPrintable(path));
      ++failed;
    }
    w.hide();
  };
  turnel::Settings settings;
  turnel::TNewDlg newDlg;
  newDlg.prepare(settings, 0, 32, 32);
  shoot(newDlg, "new_dialog");
  turnel::TSetupDlg setup;
  shoot(setup, "setup_dialog");
  turnel::TColladaDlg collada;
  shoot(collada, "collada_dialog");
  return failed == 0 ? 0 : 1;
}
