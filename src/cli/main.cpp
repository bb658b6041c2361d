#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <new>

#include "cli/cli.h"

namespace {

// Qt's own chatter (for example about XDG_RUNTIME_DIR on the offscreen platform) would mix
// with the tool's messages on stderr; only its critical messages are shown.
void qtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
  }
}

int run(int argc, char** argv) {
  qInstallMessageHandler(qtMessages);
  // Sculpt maps and textures need QtGui, but the tool never opens a window: run on the
  // offscreen platform unless the user chose one, so that no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt gets no arguments of ours: a file named like a Qt option must stay a file name.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication app(qtArgc, qtArgv);

  QStringList args;
  for (int k = 1; k < argc; ++k) args << QString::fromLocal8Bit(argv[k]);
  return turnel::cli::RunCli(args);
}

}  // namespace

// Every command writes through atomic saves, so a command that runs out of memory has
// written nothing: it ends with a message and status 1 instead of an abort.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs(
        "turnel4-cli: not enough memory; the command was stopped and no file was "
        "written\n",
        stderr);
    return 1;
  }
}
