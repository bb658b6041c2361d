// turnel4-cli check: the pre-upload check of a shape file or a written Collada or glTF set.
#include <QFileInfo>

#include "cli/cli.h"
#include "session/upload_check_run.h"

namespace turnel::cli {

int CmdCheck(const Options& o, const Streams& io) {
  const QString& in = o.positional[0];
  UploadCheckRun run;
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
  }
  const QByteArray text = o.json ? UploadReportJson(run.report, run.title)
                                 : UploadReportText(run.report, run.title).toLocal8Bit();
  std::fwrite(text.constData(), 1, std::size_t(text.size()), io.out);
  std::fflush(io.out);
  return run.report.needsAttention() ? kExitCheckFindings : kExitOk;
}

}  // namespace turnel::cli
