// The commands of turnel4-cli: new, convert, info.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "files/file_format.h"
#include "files/file_naming.h"
#include "files/user_prompt.h"
#include "model/initial_shapes.h"
#include "model/object_size.h"
#include "session/size_text.h"
#include "settings/settings.h"

namespace turnel::cli {

// Windows line ends in notices become plain newlines before the text goes to stderr.
void CliPrompt::Notice(const QString& text) {
  QString line = text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  PrintLine(io_.err, line);
}

// The prompt is attached before Start, so any question asked while starting reaches CliPrompt. The
// session keeps a pointer to the prompt, so callers declare the prompt first, which makes it
// outlive the session.
std::unique_ptr<TSession> StartSession(const Options& o, CliPrompt& prompt) {
  auto s = std::make_unique<TSession>(o.settings);
  s->SetPrompt(&prompt);
  s->Start();
  return s;
}

// A missing writer is treated as a usage error: status 2 with a hint to the help text.
int CheckWritable(const QString& out, const Streams& io) {
  if (ShapeFormatForSave(out)) return kExitOk;
  PrintLine(io.err, QStringLiteral("turnel4-cli: no writer for the extension of \"%1\"").arg(out));
  PrintLine(io.err, QStringLiteral("Try 'turnel4-cli --help'."));
  return kExitUsage;
}

// The texture a file names is never loaded. When the session gives an empty reason, a generic
// message is printed instead.
int LoadShape(TSession& s, const QString& in, const Options& o, const Streams& io) {
  LoadRequest request;
  request.requestedType = o.requestedType;
  request.withTexture = false;
  if (s.LoadFile(in, nullptr, request)) return kExitOk;
  const QString& error = s.LoadReason();
  PrintLine(io.err,
            error.isEmpty() ? QStringLiteral("turnel4-cli: cannot read \"%1\"").arg(in) : error);
  return kExitFailure;
}

// Declined means the overwrite question was answered no, which CliPrompt does without --force. The
// message names out when the report lists no file and the one file when it lists one; otherwise it
// joins them, for example "a.obj", "a.png". Failed leaves the switch for the generic failure
// below.
int SaveShape(TSession& s, const QString& out, const Options& o, const Streams& io) {
  QString error;
  const SaveStatus status = s.ExportFile(out, o.quads, &error);
  const SaveReport& report = s.LastSave();
  switch (status) {
    case SaveStatus::Saved:
      return kExitOk;
    case SaveStatus::Declined:
      if (report.existing.size() <= 1) {
        PrintLine(io.err,
                  QStringLiteral("turnel4-cli: \"%1\" already exists and \"File OverWrite\" "
                                 "is on; use --force to replace it")
                      .arg(report.existing.isEmpty() ? out : report.existing.front()));
      } else {
        PrintLine(io.err, QStringLiteral("turnel4-cli: \"%1\" already exist and \"File OverWrite\" "
                                         "is on; use --force to replace them")
                              .arg(report.existing.join(QStringLiteral("\", \""))));
      }
      return kExitFailure;
    case SaveStatus::Unsupported:
      PrintLine(io.err, QStringLiteral("turnel4-cli: ") + error);
      return kExitUsage;
    case SaveStatus::Failed:
      break;
  }
  PrintLine(io.err,
            error.isEmpty() ? QStringLiteral("turnel4-cli: cannot write \"%1\"").arg(out) : error);
  return kExitFailure;
}

namespace {

// Writes a point as [x, y, z], with each coordinate formatted by appendF8.
void appendTriple(std::string& s, const TDbl3D& v) {
  s += '[';
  for (std::size_t a = 0; a < 3; ++a) {
    if (a) s += ", ";
    FileFormat::appendF8(s, v[a]);
  }
  s += ']';
}

}  // namespace

// The type name, the size text and the output extension are all checked before a session starts,
// and each failure exits with status 2.
int CmdNew(const Options& o, const Streams& io) {
  const QString& typeText = o.positional[0];
  const QString& sizeText = o.positional[1];
  const QString& out = o.positional[2];
  TScType type;
  if (!ScTypeFromName(typeText.toStdString(), type)) {
    PrintLine(io.err,
              QStringLiteral("turnel4-cli: unknown type \"%1\" (sphere, torus, plane or cylinder)")
                  .arg(typeText));
    return kExitUsage;
  }
  int w = 0, h = 0;
  if (!ParseFaceCounts(sizeText, w, h)) {
    PrintLine(io.err,
              QStringLiteral("turnel4-cli: size \"%1\" is not WxH with W and H powers of two "
                             "from 4 to 256")
                  .arg(sizeText));
    return kExitUsage;
  }
  if (const int rc = CheckWritable(out, io); rc != kExitOk) return rc;

  CliPrompt prompt(o.force, io);
  auto s = StartSession(o, prompt);
  s->NewShape(type, w, h);
  return SaveShape(*s, out, o, io);
}

// The writer is checked before the input is read, so an unknown output extension costs no load.
int CmdConvert(const Options& o, const Streams& io) {
  const QString& in = o.positional[0];
  const QString& out = o.positional[1];
  if (const int rc = CheckWritable(out, io); rc != kExitOk) return rc;
  CliPrompt prompt(o.force, io);
  auto s = StartSession(o, prompt);
  if (const int rc = LoadShape(*s, in, o, io); rc != kExitOk) return rc;
  return SaveShape(*s, out, o, io);
}

// Prints one JSON line: the type, the grid point counts, the selected and locked counts, the
// distinct groups, the object size and the bounding box of the points.
int CmdInfo(const Options& o, const Streams& io) {
  CliPrompt prompt(o.force, io);
  auto session = StartSession(o, prompt);
  if (const int rc = LoadShape(*session, o.positional[0], o, io); rc != kExitOk) return rc;

  TCS& s = session->CS();
  CSCountSelected(s);  // stitches the seams first
  std::vector<std::int32_t> groups;
  // The box starts at the first point, so the grid needs at least one point. Each coordinate is
  // then folded into min and max on its own.
  TDbl3D mn = s.CP[0][0], mx = s.CP[0][0];
  for (int i = 0; i < s.CPMaxI; ++i)
    for (int j = 0; j < s.CPMaxJ; ++j) {
      // Entries of -1 are not counted as groups.
      if (s.GP[i][j] != -1) groups.push_back(s.GP[i][j]);
      for (std::size_t a = 0; a < 3; ++a) {
        mn[a] = std::min(mn[a], s.CP[i][j][a]);
        mx[a] = std::max(mx[a], s.CP[i][j][a]);
      }
    }
  // Sorting and then unique leave one copy of each id: ids 3, 3, 5 give a count of 2.
  std::sort(groups.begin(), groups.end());
  const auto groupCount = std::unique(groups.begin(), groups.end()) - groups.begin();

  std::string json = "{\"type\": \"";
  json += ScTypeName(s.ScType);
  json += "\", \"points\": [";
  FileFormat::appendInt(json, s.CPMaxI);
  json += ", ";
  FileFormat::appendInt(json, s.CPMaxJ);
  json += "], \"selected\": ";
  FileFormat::appendInt(json, s.Count);
  json += ", \"locked\": ";
  FileFormat::appendInt(json, CSCountDistinct(s, s.RP));
  json += ", \"groups\": ";
  FileFormat::appendInt(json, groupCount);
  json += ", \"objectSize\": ";
  appendTriple(json, session->ObjectSize().ObjectSize);
  json += ", \"min\": ";
  appendTriple(json, mn);
  json += ", \"max\": ";
  appendTriple(json, mx);
  json += "}\n";
  // The text goes out as raw bytes and is flushed at once.
  std::fwrite(json.data(), 1, json.size(), io.out);
  std::fflush(io.out);
  return kExitOk;
}

}  // namespace turnel::cli
