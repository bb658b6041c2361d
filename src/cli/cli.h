// turnel4-cli: shape files in batch with the editor's own code. RunCli takes the
// arguments after the program name and returns the exit status.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "session/shape_files.h"

namespace turnel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // an input could not be read or an output written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCheckFindings = 3;  // check: errors or warnings found

struct Options {
  bool defaults = false;                          // --defaults
  QString settingsFile;                           // --settings FILE
  std::vector<std::pair<QString, QString>> sets;  // --set KEY=VALUE, in order
  bool force = false;                             // --force
  bool help = false;                              // --help
  int requestedType = kDefaultType;               // --type auto|sphere|torus|plane|cylinder
  bool quads = false;                             // --quads: OBJ as quadrangles
  bool overlay = false;                           // --overlay: texture with the mesh overlay
  bool json = false;                              // --json: check prints JSON
  int viewWidth = 640, viewHeight = 640;          // --view WxH (apply)
  QStringList script;                             // -c COMMAND and --script FILE lines (apply)
  QStringList scriptOrigins;                      // where each script line came from
  QStringList positional;                         // command and its arguments
};

// Where the commands write: stdout for results, stderr for messages.
struct Streams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

int RunCli(const QStringList& args, const Streams& io = Streams{});

// Shared by the commands (cli_commands.cpp).
void PrintLine(std::FILE* f, const QString& text);
// Reads in by its extension (with --type); exit status 1 with the reader's message.
int LoadShape(TCS& cs, const QString& in, const Options& o, const Streams& io);
// Exit status 2 with a message when no writer takes the extension of out.
int CheckWritable(const QString& out, const Streams& io);
// Writes cs by the extension of out, answering the overwrite question from --force;
// texture: what OBJ and Collada exports save beside the mesh (null: the initial texture).
int SaveShape(TCS& cs, const QString& out, const Options& o, const Streams& io,
              const QImage* texture = nullptr);
int CmdNew(const Options& o, const Streams& io);
int CmdConvert(const Options& o, const Streams& io);
int CmdInfo(const Options& o, const Streams& io);
int CmdTexture(const Options& o, const Streams& io);
int CmdApply(const Options& o, const Streams& io);
int CmdCheck(const Options& o, const Streams& io);
// A fresh shape as the editor starts with: 33 x 33 sphere, nothing selected, locked or
// grouped, object size 1.
std::unique_ptr<TCS> StartShape();

}  // namespace turnel::cli
