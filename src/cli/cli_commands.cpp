// The commands of turnel4-cli: new, convert, info.
#include <QRegularExpression>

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
#include "session/read_options.h"

namespace turnel::cli {

namespace {

// Answers the overwrite question from --force and passes notices to stderr.
class CliPrompt final : public UserPrompt {
 public:
  CliPrompt(bool force, const Streams& io) : force_(force), io_(io) {}
  bool AskYesNo(const QString&, const QString&) override {
    asked_ = true;
    return force_;
  }
  void Notice(const QString& text) override {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    PrintLine(io_.err, line);
  }
  bool asked() const { return asked_; }

 private:
  bool force_;
  const Streams& io_;
  bool asked_ = false;
};

}  // namespace

std::unique_ptr<TCS> StartShape() {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33);
  CSSnapshot(*cs);
  gObjectSize = TObjectSize{};
  ObjectSizeSet();
  return cs;
}

int CheckWritable(const QString& out, const Streams& io) {
  if (ShapeFormatForSave(out)) return kExitOk;
  PrintLine(io.err, QStringLiteral("turnel4-cli: no writer for the extension of \"%1\"").arg(out));
  PrintLine(io.err, QStringLiteral("Try 'turnel4-cli --help'."));
  return kExitUsage;
}

int LoadShape(TCS& cs, const QString& in, const Options& o, const Streams& io) {
  QString error;
  if (LoadShapeFile(cs, in, o.requestedType, &error, nullptr, ShapeReadOptionsFrom(gSettings)))
    return kExitOk;
  PrintLine(io.err,
            error.isEmpty() ? QStringLiteral("turnel4-cli: cannot read \"%1\"").arg(in) : error);
  return kExitFailure;
}

int SaveShape(TCS& cs, const QString& out, const Options& o, const Streams& io,
              const QImage* texture) {
  CliPrompt prompt(o.force, io);
  RenameNotice notice;
  SaveOptions options;
  options.objQuads = o.quads;
  options.texture = texture;
  options.settings = &gSettings;
  options.prompt = &prompt;
  options.notice = &notice;
  QString error;
  SaveReport report;
  const SaveStatus status = SaveShapeFile(cs, out, options, &error, nullptr, &report);
  ShowRenameNotice(notice, prompt);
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

void appendTriple(std::string& s, const TDbl3D& v) {
  s += '[';
  for (std::size_t a = 0; a < 3; ++a) {
    if (a) s += ", ";
    FileFormat::appendF8(s, v[a]);
  }
  s += ']';
}

}  // namespace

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
  static const QRegularExpression kSize(QStringLiteral("^([0-9]{1,3})[xX]([0-9]{1,3})$"));
  const auto m = kSize.match(sizeText);
  const int w = m.hasMatch() ? m.captured(1).toInt() : 0;
  const int h = m.hasMatch() ? m.captured(2).toInt() : 0;
  if (!IsOfferedFaceCount(w) || !IsOfferedFaceCount(h)) {
    PrintLine(io.err,
              QStringLiteral("turnel4-cli: size \"%1\" is not WxH with W and H powers of two "
                             "from 4 to 256")
                  .arg(sizeText));
    return kExitUsage;
  }
  if (const int rc = CheckWritable(out, io); rc != kExitOk) return rc;

  auto cs = StartShape();
  CSNew(*cs, type, w + 1, h + 1);
  CSSnapshot(*cs);
  return SaveShape(*cs, out, o, io);
}

int CmdConvert(const Options& o, const Streams& io) {
  const QString& in = o.positional[0];
  const QString& out = o.positional[1];
  if (const int rc = CheckWritable(out, io); rc != kExitOk) return rc;
  auto cs = StartShape();
  if (const int rc = LoadShape(*cs, in, o, io); rc != kExitOk) return rc;
  return SaveShape(*cs, out, o, io);
}

int CmdInfo(const Options& o, const Streams& io) {
  auto cs = StartShape();
  if (const int rc = LoadShape(*cs, o.positional[0], o, io); rc != kExitOk) return rc;

  TCS& s = *cs;
  CSCountSelected(s);  // stitches the seams first
  std::vector<std::int32_t> groups;
  TDbl3D mn = s.CP[0][0], mx = s.CP[0][0];
  for (int i = 0; i < s.CPMaxI; ++i)
    for (int j = 0; j < s.CPMaxJ; ++j) {
      if (s.GP[i][j] != -1) groups.push_back(s.GP[i][j]);
      for (std::size_t a = 0; a < 3; ++a) {
        mn[a] = std::min(mn[a], s.CP[i][j][a]);
        mx[a] = std::max(mx[a], s.CP[i][j][a]);
      }
    }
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
  appendTriple(json, gObjectSize.ObjectSize);
  json += ", \"min\": ";
  appendTriple(json, mn);
  json += ", \"max\": ";
  appendTriple(json, mx);
  json += "}\n";
  std::fwrite(json.data(), 1, json.size(), io.out);
  std::fflush(io.out);
  return kExitOk;
}

}  // namespace turnel::cli
