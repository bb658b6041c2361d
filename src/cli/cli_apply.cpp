// turnel4-cli texture and apply: the commands that need a whole editing session.
#include "cli/cli.h"
#include "model/selection.h"
#include "session/script.h"
#include "session/session.h"
#include "settings/settings.h"

namespace turnel::cli {

namespace {

// Turns SavePng's result into an exit status, so the caller can return it directly: 0, or 1 with
// the path and SavePng's error text.
int writePng(const QImage& image, const QString& path, const Streams& io) {
  QString error;
  if (SavePng(image, path, &error)) return kExitOk;
  PrintLine(io.err, QStringLiteral("turnel4-cli: cannot write \"%1\": %2").arg(path, error));
  return kExitFailure;
}

}  // namespace

// The .png check comes before any session starts, so a wrong output name exits with status 2
// before the input is read. Without --overlay the plain TextureImage is written.
int CmdTexture(const Options& o, const Streams& io) {
  const QString& in = o.positional[0];
  const QString& out = o.positional[1];
  if (!out.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
    PrintLine(io.err, QStringLiteral("turnel4-cli: the texture is written as .png"));
    return kExitUsage;
  }
  CliPrompt prompt(o.force, io);
  auto session = StartSession(o, prompt);
  TSession& s = *session;
  if (const int rc = LoadShape(s, in, o, io); rc != kExitOk) return rc;
  if (!o.overlay) return writePng(s.Textures().TextureImage, out, io);
  // The preview texture as the editor shows it with nothing selected.
  TCS& cs = s.CS();
  // The page is set up on the shape, with marks for the full CPMaxI x CPMaxJ grid, before the mesh
  // display is switched on; TexturePreview is read after that.
  CSLayerFill(cs, cs.SP, false);
  CSCountSelected(cs);
  s.Page().Init(cs);
  s.Page().CrIJSet(cs.CPMaxI, cs.CPMaxJ);
  s.SetDispMesh(true);
  return writePng(s.Textures().TexturePreview, out, io);
}

// Unlike StartSession, this session gets the --view size and opens the input through OpenFile
// between Idle calls. An output of "-" runs the script without saving; any other output is checked
// for a writer before the input is read.
int CmdApply(const Options& o, const Streams& io) {
  const QString& in = o.positional[0];
  const QString& out = o.positional[1];
  const bool saveOut = out != QStringLiteral("-");
  if (saveOut) {
    if (const int rc = CheckWritable(out, io); rc != kExitOk) return rc;
  }
  CliPrompt prompt(o.force, io);
  TSession s(o.settings);
  s.SetPrompt(&prompt);
  s.ResizeView(o.viewWidth, o.viewHeight);
  s.Start();
  s.Idle();
  QString error;
  if (!s.OpenFile(in, &error)) {
    PrintLine(io.err,
              error.isEmpty() ? QStringLiteral("turnel4-cli: cannot read \"%1\"").arg(in) : error);
    return kExitFailure;
  }
  s.Idle();
  TScriptRunner runner(s);
  // Lines run in order on one runner. A line's output is printed even when that line fails, and
  // the first failure stops the run; its code 2 becomes exit 2, and any other non-zero code
  // becomes 1.
  for (qsizetype k = 0; k < o.script.size(); ++k) {
    const TScriptResult r = runner.Run(o.script[k]);
    if (!r.output.isEmpty()) PrintLine(io.out, r.output);
    if (r.code != 0) {
      PrintLine(io.err,
                QStringLiteral("turnel4-cli: %1: %2").arg(o.scriptOrigins.value(k), r.message));
      return r.code == 2 ? kExitUsage : kExitFailure;
    }
  }
  if (!saveOut) return kExitOk;
  return SaveShape(s, out, o, io);  // a pending warp goes in: what is shown is saved
}

}  // namespace turnel::cli
