// Prints the MIME type the desktop's shared MIME database gives each file named on the
// command line, one per line, as Qt's file dialogs and file managers decide it (name and
// content). The database is found through XDG_DATA_HOME and XDG_DATA_DIRS.
#include <QCoreApplication>
#include <QMimeDatabase>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QMimeDatabase db;
  for (int k = 1; k < argc; ++k) {
    const QMimeType type = db.mimeTypeForFile(QString::fromLocal8Bit(argv[k]));
    std::printf("%s\n", qPrintable(type.name()));
  }
  return 0;
}
