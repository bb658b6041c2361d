// turnel4-cli: shape files in batch with the editor's own code. RunCli takes the
// arguments after the program name and returns the exit status.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <utility>
#include <vector>

#include "session/shape_files.h"

namespace turnel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // an input could not be read or an output written
inline constexpr int kExitUsage = 2;

struct Options {
  bool defaults = false;                            // --defaults
  QString settingsFile;                             // --settings FILE
  std::vector<std::pair<QString, QString>> sets;    // --set KEY=VALUE, in order
  bool force = false;                               // --force
  bool help = false;                                // --help
  int requestedType = kDefaultType;                 // reserved for --type
  bool quads = false;                               // --quads: OBJ as quadrangles
  QStringList positional;                           // command and its arguments
};

// Where the commands write: stdout for results, stderr for messages.
struct Streams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

int RunCli(const QStringList& args, const Streams& io = Streams{});

// Shared by the commands (cli_commands.cpp).
void PrintLine(std::FILE* f, const QString& text);
int CmdNew(const Options& o, const Streams& io);
int CmdConvert(const Options& o, const Streams& io);
int CmdInfo(const Options& o, const Streams& io);

}  // namespace turnel::cli
