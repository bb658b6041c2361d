// turnel4: the desktop program.
//   turnel4 [FILE]                    opens FILE at start when it exists
//   turnel4 --screenshot PNG [FILE]   starts as usual, saves a picture of the window once it
//                                     is shown and painted, and ends
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include "app/dialog_seam.h"
#include "app/main_window.h"
#include "app/preview_view.h"
#include "app/resources.h"
#include "app/splash_form.h"

namespace turnel {
namespace {

const char* const kUsage =
    "usage: turnel4 [FILE]\n"
    "       turnel4 --screenshot PNG [FILE]\n"
    "Opens FILE (a sculpt map, OBJ, XML shape document or lathe template) at start.\n"
    "--screenshot saves a picture of the window as PNG once it is shown, then exits.\n";

const char* const kOutOfMemory =
    "Not enough memory: the command was stopped and no file was changed.";

// An error that escapes an event handler is shown and the program goes on, as with any
// other failed command; the shape stays as far as the command got.
class TApplication final : public QApplication {
 public:
  using QApplication::QApplication;
  bool quiet = false;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
      // Files are written through atomic saves: a command stopped here wrote nothing.
      report(QString::fromLatin1(kOutOfMemory));
    } catch (const std::exception& e) {
      report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
      report(QStringLiteral("Unknown error."));
    }
    return false;
  }

 private:
  void report(const QString& text) {
    std::fprintf(stderr, "turnel4: %s\n", qPrintable(text));
    if (!quiet) QMessageBox::critical(activeWindow(), QStringLiteral("TURNEL4"), text);
  }
};

// The screenshot run answers every question by itself: nobody is there to click.
class TUnattendedDialogs final : public TDialogSeam {
 public:
  QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return QString();
  }
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, int*,
                       bool) override {
    return QString();
  }
  QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon, const QString& title,
                                      const QString& text,
                                      QMessageBox::StandardButtons buttons) override {
    std::fprintf(stderr, "turnel4: %s: %s\n", qPrintable(title), qPrintable(DisplayText(text)));
    if (buttons.testFlag(QMessageBox::No)) return QMessageBox::No;
    if (buttons.testFlag(QMessageBox::Cancel)) return QMessageBox::Cancel;
    return QMessageBox::Ok;
  }
  bool RunNew(TNewDlg&, const Settings&, int, int, int) override { return false; }
  void RunSetup(TSetupDlg&, Settings&) override {}
  bool RunCollada(TColladaDlg&, Settings&) override { return false; }
  void RunAbout(TAboutDlg&) override {}
};

// The window as a person sees it, the 3-D view included.
QImage WindowPicture(TMainFrm& w) {
  QImage shot = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  PreviewView* preview = w.previewView();
  if (preview && preview->isVisible() && preview->glReady()) {
    const QImage gl = preview->grabFramebuffer();
    if (!gl.isNull()) {
      QPainter p(&shot);
      const QPoint at = preview->mapTo(&w, QPoint(0, 0));
      p.drawImage(QRect(at, preview->size()), gl);
    }
  }
  return shot;
}

int Run(int argc, char** argv) {
  TApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("turnel4"));

  QString screenshot;
  QString file;
  bool haveFile = false;
  const QStringList args = QApplication::arguments();
  for (qsizetype k = 1; k < args.size(); ++k) {
    const QString& a = args[k];
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == QLatin1String("--screenshot")) {
      if (k + 1 >= args.size()) {
        std::fputs("turnel4: --screenshot needs a file name\n", stderr);
        std::fputs(kUsage, stderr);
        return 2;
      }
      screenshot = args[++k];
      continue;
    }
    if (!haveFile) {
      file = a;
      haveFile = true;
    }
  }
  const bool shooting = !screenshot.isEmpty();
  app.quiet = shooting;

  InitAppResources();
  QApplication::setWindowIcon(AppIcon());

  auto splash = std::make_unique<TSplashFrm>();
  splash->showCentred();
  QApplication::processEvents();

  TUnattendedDialogs unattended;
  TMainFrmOptions options;
  options.fileArgument = file;
  if (shooting) options.dialogs = &unattended;
  // A screenshot run edits nothing and must not offer another run's work.
  options.recovery = !shooting;
  TMainFrm window(options);
  window.CreateDialogs();

  // The splash stays up for 500 ms after the windows exist. The main window is shown under
  // it meanwhile, so that its first picture is ready when the splash goes; input is held
  // back until then.
  {
    QEventLoop wait;
    QTimer::singleShot(500, &wait, &QEventLoop::quit);
    window.show();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
  }
  splash->close();
  splash.reset();
  // The work a window that ended badly left behind, offered once the window is up.
  if (!shooting) QTimer::singleShot(0, &window, [&window] { window.offerRecovery(); });

  int exitCode = 0;
  if (shooting) {
    // Once a pass has painted the edit view and handed the mesh to the preview, take the
    // picture and close as a user would.
    auto shoot = [&] {
      const QImage shot = WindowPicture(window);
      if (shot.isNull() || !shot.save(screenshot, "PNG")) {
        std::fprintf(stderr, "turnel4: cannot write %s\n", qPrintable(screenshot));
        exitCode = 1;
      }
      window.close();
    };
    auto shootWhenPainted = [&, shoot] {
      if (window.idlePasses() > 0 && !window.idleScheduled()) {
        shoot();
        return;
      }
      QObject::connect(&window, &TMainFrm::idleDone, &window, shoot, Qt::SingleShotConnection);
    };
    QTimer::singleShot(0, &window, shootWhenPainted);
  }
  const int rc = QApplication::exec();
  return exitCode != 0 ? exitCode : rc;
}

}  // namespace
}  // namespace turnel

int main(int argc, char** argv) {
  try {
    return turnel::Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "turnel4: %s\n", turnel::kOutOfMemory);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "turnel4: %s\n", e.what());
    return 1;
  }
}
