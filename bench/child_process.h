// Runs a program as a child process and reports what it cost: wall time, the child's own
// processor time (user + system) and its peak resident memory.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  bool ok = false;  // exited with 0
  double wallMs = 0;
  double cpuMs = 0;
  double peakMB = 0;
};

// Output and errors go to /dev/null.
inline Run runChild(const QString& program, const QStringList& args) {
  std::vector<std::string> words{program.toStdString()};
  for (const QString& a : args) words.push_back(a.toStdString());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  Run r;
  QElapsedTimer t;
  t.start();
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) == pid) {
      r.wallMs = double(t.nsecsElapsed()) / 1e6;
      r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      r.cpuMs = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
      r.peakMB = double(ru.ru_maxrss) / 1024;
    }
  }
  posix_spawn_file_actions_destroy(&fa);
  return r;
}

}  // namespace
