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

#include "files/user_prompt.h"
#include "session/session.h"
#include "session/shape_files.h"
#include "settings/settings_store.h"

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
  double fitWeight = -1;                          // --fit-weight W (check); < 0: not asked
  int viewWidth = 640, viewHeight = 640;          // --view WxH (apply)
  QStringList script;                             // -c COMMAND and --script FILE lines (apply)
  QStringList scriptOrigins;                      // where each script line came from
  QStringList positional;                         // command and its arguments
  // The settings in force for the run: the defaults, then the settings file, then --set.
  // RunCli fills it before the command runs; nothing is ever written back.
  Settings settings = SettingsDefaults();
};

// Where the commands write: stdout for results, stderr for messages.
struct Streams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

int RunCli(const QStringList& args, const Streams& io = Streams{});

// Shared by the commands (cli_commands.cpp).
void PrintLine(std::FILE* f, const QString& text);

// Answers the overwrite question from --force and passes notices to stderr.
class CliPrompt final : public UserPrompt {
 public:
  CliPrompt(bool force, const Streams& io) : force_(force), io_(io) {}
  bool AskYesNo(const QString&, const QString&) override { return force_; }
  void Notice(const QString& text) override;

 private:
  bool force_;
  const Streams& io_;
};

// A command's editing session: the settings in force (o.settings), the start shape as the editor
// starts with it (33 x 33 sphere, nothing selected, locked or grouped, object size 1),
// questions answered by `prompt`. Nothing is painted until something asks for it.
std::unique_ptr<TSession> StartSession(const Options& o, CliPrompt& prompt);
// Reads in by its extension (with --type) into the session, without a texture the file
// names; exit status 1 with the reader's message.
int LoadShape(TSession& s, const QString& in, const Options& o, const Streams& io);
// Exit status 2 with a message when no writer takes the extension of out.
int CheckWritable(const QString& out, const Streams& io);
// Writes the session's shape by the extension of out, answering the overwrite question
// from --force; OBJ and Collada exports save the session's texture beside the mesh.
int SaveShape(TSession& s, const QString& out, const Options& o, const Streams& io);
int CmdNew(const Options& o, const Streams& io);
int CmdConvert(const Options& o, const Streams& io);
int CmdInfo(const Options& o, const Streams& io);
int CmdTexture(const Options& o, const Streams& io);
int CmdApply(const Options& o, const Streams& io);
int CmdCheck(const Options& o, const Streams& io);

}  // namespace turnel::cli
