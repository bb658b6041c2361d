// Runs the built turnel4-cli in a temporary folder that is also its home, so the
// editor's real Setup.ini is never touched.
#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

struct CliResult {
  int code = -1;
  QString out;
  QString err;
};

// A check report without its comparison of export settings, which only a shape's report
// has (a written set's says in one line that it cannot compare).
inline QString WithoutSettingsComparison(QString report) {
  return report.remove(
      QRegularExpression("\n(Optimize Mesh  Save LOD[\\s\\S]*?\nCheapest: |Cheaper settings "
                         "compared only)[^\n]*\n"));
}

class CliRunner {
 public:
  CliRunner() {
    QString bin = qEnvironmentVariable("TURNEL_TEST_BIN");
    if (bin.isEmpty()) bin = QCoreApplication::applicationDirPath();
    program_ = bin + "/turnel4-cli";
  }
  bool ready() const { return dir_.isValid() && QFileInfo(program_).isExecutable(); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  const QTemporaryDir& dir() const { return dir_; }
  const QString& program() const { return program_; }

  // extraEnv: NAME=VALUE pairs set for this run only.
  CliResult run(const QStringList& args, const QStringList& extraEnv = {}) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir_.path());
    env.insert("XDG_DATA_HOME", dir_.filePath("data"));
    for (const QString& kv : extraEnv) env.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir_.path());
    p.start(program_, args);
    CliResult r;
    if (!p.waitForFinished(120000)) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
  }

 private:
  QTemporaryDir dir_;
  QString program_;
};
