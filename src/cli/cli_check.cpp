// turnel4-cli check: the pre-upload check of a shape file or a written Collada or glTF set.
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli.h"
#include "session/fit_weight.h"
#include "session/upload_check_run.h"

namespace turnel::cli {

// A Collada or glTF set is checked from its written files; any other input is loaded into a
// session and checked from its points, settings and object size. Only that second path fills
// shape, so --fit-weight adds nothing for a set.
int CmdCheck(const Options& o, const Streams& io) {
  const QString& in = o.positional[0];
  UploadCheckRun run;
  std::shared_ptr<const TCS> shape;  // the shape checked, for --fit-weight
  Settings settings;
  if (UploadCheckReadsSet(in)) {
    run = UploadCheckColladaSet(in);
    if (!run.ok) {
      PrintLine(io.err, QStringLiteral("turnel4-cli: cannot check: ") + run.error);
      return kExitFailure;
    }
  } else {
    CliPrompt prompt(o.force, io);
    auto s = StartSession(o, prompt);
    if (const int rc = LoadShape(*s, in, o, io); rc != kExitOk) return rc;
    run = UploadCheckShape(s->CS(), s->SettingsRecord(), s->ObjectSize().ObjectSize,
                           QFileInfo(in).fileName());
    // The points and settings are copied out because the session is destroyed at the end of this
    // block.
    if (o.fitWeight > 0) {
      auto copy = NewTCS();
      *copy = s->CS();
      shape = std::move(copy);
      settings = s->SettingsRecord();
    }
  }
  QByteArray text = o.json ? UploadReportJson(run.report, run.title)
                           : UploadReportText(run.report, run.title).toLocal8Bit();
  // With --json the report is parsed back, given a fitWeight key and written again indented; the
  // text form just appends the fit lines.
  if (o.fitWeight > 0 && shape) {
    const FitForWeight fit = FitLevelsForWeight(*shape, settings, o.fitWeight);
    if (o.json) {
      QJsonObject root = QJsonDocument::fromJson(text).object();
      root.insert("fitWeight", FitForWeightJson(fit, o.fitWeight));
      text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    } else {
      text += FitForWeightText(fit, o.fitWeight).toLocal8Bit();
    }
  }
  std::fwrite(text.constData(), 1, std::size_t(text.size()), io.out);
  std::fflush(io.out);
  // Findings give status 3 even though the report was written in full.
  return run.report.needsAttention() ? kExitCheckFindings : kExitOk;
}

}  // namespace turnel::cli
