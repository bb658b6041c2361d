// The edit script of `turnel4-cli apply`: one command a line, run on one session exactly
// as the window would run the same menu command, gesture or control.
#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "session/session.h"

namespace turnel {

// Writes image as a PNG file, atomically; false with *error when it cannot.
bool SavePng(const QImage& image, const QString& path, QString* error);

struct TScriptResult {
  int code = 0;     // 0 done, 1 the command failed, 2 unknown command or bad argument
  QString message;  // why, when code is not 0
  QString output;   // what the command prints (status)
};

class TScriptRunner {
 public:
  explicit TScriptRunner(TSession& session) : s_(session) {}
  // Runs one line. Blank lines and lines starting with '#' do nothing.
  TScriptResult Run(const QString& line);

 private:
  TScriptResult runWords(const QStringList& w, const QString& line);
  TSession& s_;
};

}  // namespace turnel
