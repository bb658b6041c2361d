/*
 * Runs the edit script one line at a time against a TSession. Run trims the line, skips blanks and
 * '#' lines, splits the rest on spaces and hands the words to runWords. runWords matches the first
 * word, ignoring case, and calls the session method for it. A malformed line gives code 2, a
 * command the session refuses or cannot carry out gives code 1. After each successful command Run
 * lets the session do its idle pass, so mesh, texture and view are current before the next line.
 */
#include "session/script.h"

#include <cmath>

#include "image/png_encode.h"
#include "image/save_file.h"
#include "model/initial_shapes.h"
#include "session/commands.h"
#include "session/size_text.h"

namespace turnel {

namespace {

TScriptResult fail(int code, const QString& message) { return {code, message, {}}; }

bool parseNumber(const QString& t, double& v) {
  bool ok = false;
  v = t.toDouble(&ok);
  return ok && std::isfinite(v);
}

// Modifier words after the arguments of a gesture.
bool parseModifiers(const QStringList& w, int from, TShiftState& shift, bool* space) {
  // Every word from `from` on must be a modifier, in any case. "space" counts only when a space
  // flag is given, so the key command rejects it; flags are only ever set, never cleared.
  for (int k = from; k < w.size(); ++k) {
    const QString m = w[k].toLower();
    if (m == QLatin1String("shift"))
      shift.Shift = true;
    else if (m == QLatin1String("ctrl"))
      shift.Ctrl = true;
    else if (m == QLatin1String("alt"))
      shift.Alt = true;
    else if (m == QLatin1String("space") && space)
      *space = true;
    else
      return false;
  }
  return true;
}

// Names are tried first, in any case; otherwise a decimal code from 0 to 65535 is taken, so "65"
// gives 65 and "70000" fails.
bool parseKey(const QString& name, int& key) {
  static const struct {
    const char* name;
    int key;
  } keys[] = {
      {"left", kKeyLeft}, {"up", kKeyUp},     {"right", kKeyRight},
      {"down", kKeyDown}, {"plus", kKeyPlus}, {"minus", kKeyMinus},
  };
  for (const auto& k : keys)
    if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
      key = k.key;
      return true;
    }
  bool ok = false;
  key = name.toInt(&ok);
  return ok && key >= 0 && key <= 0xFFFF;
}

}  // namespace

bool SavePng(const QImage& image, const QString& path, QString* error) {
  CheckedSaveFile file(path);
  if (file.open()) {
    const QByteArray png = EncodePng(image);
    // An empty encoding is recorded through file.fail instead of written. error must not be null,
    // since a failed open or commit always writes the reason through it.
    if (png.isEmpty())
      file.fail(QStringLiteral("Image is empty"));
    else
      file.write(png);
    if (file.commit()) return true;
  }
  *error = file.reason();
  return false;
}

TScriptResult TScriptRunner::Run(const QString& line) {
  const QString t = line.trimmed();
  // Blank and comment lines return code 0 without an idle pass.
  if (t.isEmpty() || t.startsWith(QLatin1Char('#'))) return {};
  const QStringList words = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  TScriptResult r = runWords(words, t);
  // What the idle handler would do before the next input.
  if (r.code == 0) s_.Idle();
  return r;
}

// One branch per word of the script language, each a few lines: the function reads as the
// language's reference, so it stays whole.
TScriptResult TScriptRunner::runWords(const QStringList& w, const QString& line) {
  // w is never empty: Run passes only non-empty trimmed lines.
  const QString cmd = w[0].toLower();
  const auto bad = [&](const QString& why) { return fail(2, why + QStringLiteral(": ") + line); };

  if (cmd == QLatin1String("press") || cmd == QLatin1String("move") ||
      cmd == QLatin1String("release")) {
    TEditMouse m;
    double x, y;
    // Coordinates are parsed as doubles and narrowed to float below.
    if (w.size() < 3 || !parseNumber(w[1], x) || !parseNumber(w[2], y)) return bad("expected X Y");
    if (!parseModifiers(w, 3, m.Shift, &m.Space)) return bad("unknown modifier");
    m.X = float(x);
    m.Y = float(y);
    if (cmd == QLatin1String("press"))
      s_.MouseDown(m);
    else if (cmd == QLatin1String("move"))
      s_.MouseMove(m);
    else
      s_.MouseUp(m);
    return {};
  }
  if (cmd == QLatin1String("key")) {
    int key;
    TShiftState shift;
    if (w.size() < 2 || !parseKey(w[1], key)) return bad("expected a key name or code");
    if (!parseModifiers(w, 2, shift, nullptr)) return bad("unknown modifier");
    // The key gesture is sent as a release only.
    s_.KeyUp(key, shift);
    return {};
  }
  if (cmd == QLatin1String("wheel")) {
    double d, x, y;
    if (w.size() != 4 || !parseNumber(w[1], d) || !parseNumber(w[2], x) || !parseNumber(w[3], y))
      return bad("expected DELTA X Y");
    // The delta is truncated toward zero: "120.7" gives 120.
    s_.Wheel(int(d), x, y);
    return {};
  }
  if (cmd == QLatin1String("edit-mode")) {
    if (w.size() != 2) return bad("expected Normal or Warp");
    if (w[1].compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0)
      s_.EditModeSet(0);
    else if (w[1].compare(QLatin1String("Warp"), Qt::CaseInsensitive) == 0)
      s_.EditModeSet(1);
    else
      return bad("expected Normal or Warp");
    return {};
  }
  // Only the bare word; "update" followed by arguments falls through to the menu lookup. RgMode 1
  // matches the 1 that "Warp" passes to EditModeSet.
  if (cmd == QLatin1String("update") && w.size() == 1) {
    if (s_.Page().RgMode != 1)
      return fail(1, QStringLiteral("disabled: update (not in Warp mode)"));
    s_.WarpUpdate();
    return {};
  }
  if (cmd == QLatin1String("edit-level")) {
    static const struct {
      const char* name;
      int level;
    } levels[] = {{"Near", 1}, {"Middle", 2}, {"Far", 4}};
    if (w.size() == 2)
      for (const auto& l : levels)
        if (w[1].compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0) {
          s_.EditLevelSet(l.level);
          return {};
        }
    return bad("expected Near, Middle or Far");
  }
  if (cmd == QLatin1String("set")) {
    // Taken from the line, not the words, so spaces inside keys and values survive: "set Fit Error
    // = 2.5" gives key "Fit Error" and value "2.5". eq <= 0 rejects both a missing '=' and an
    // empty key.
    const QString rest = line.mid(3).trimmed();
    const int eq = rest.indexOf(QLatin1Char('='));
    if (eq <= 0) return bad("expected KEY=VALUE");
    // One path for a change of settings: what the Setup dialog's OK runs.
    if (!s_.ChangeSetting(rest.left(eq).trimmed(), rest.mid(eq + 1).trimmed()))
      return bad("unknown setting");
    return {};
  }
  if (cmd == QLatin1String("new")) {
    TScType type;
    if (w.size() != 3 || !ScTypeFromName(w[1].toStdString(), type)) return bad("expected TYPE WxH");
    int width = 0, height = 0;
    if (!ParseFaceCounts(w[2], width, height)) return bad("sizes are powers of two from 4 to 256");
    // NewShape adds one to each count, so "32x32" makes a grid of 33 by 33 control points.
    s_.NewShape(type, width, height);
    return {};
  }
  if (cmd == QLatin1String("open")) {
    // The rest of the line, so a path may contain spaces.
    const QString path = line.mid(4).trimmed();
    if (path.isEmpty()) return bad("expected FILE");
    QString error;
    if (!s_.OpenFile(path, &error))
      return fail(1, error.isEmpty() ? QStringLiteral("cannot read \"%1\"").arg(path) : error);
    return {};
  }
  if (cmd == QLatin1String("snapshot") || cmd == QLatin1String("texture")) {
    const QString path = line.mid(cmd.size()).trimmed();
    if (path.isEmpty()) return bad("expected FILE.png");
    // The idle pass runs first so the view image and the texture preview are up to date before
    // they are written.
    s_.Idle();
    const QImage& image =
        cmd == QLatin1String("snapshot") ? s_.Page().Image : s_.Textures().TexturePreview;
    QString error;
    if (!SavePng(image, path, &error))
      return fail(1, QStringLiteral("cannot write \"%1\": %2").arg(path, error));
    return {};
  }
  if (cmd == QLatin1String("status") && w.size() == 1) {
    TScriptResult r;
    const auto& status = s_.Status();
    // Four status fields, then the coordinate label, separated by tabs.
    r.output = status[0] + QLatin1Char('\t') + status[1] + QLatin1Char('\t') + status[2] +
               QLatin1Char('\t') + status[3] + QLatin1Char('\t') + s_.CoordLabel();
    return r;
  }
  // A menu command by its caption.
  if (const TActionDef* a = ActionByScriptName(line)) {
    if (!ActionExecute(s_, a->id)) return fail(1, QStringLiteral("disabled: ") + line);
    return {};
  }
  // Anything else is a malformed line: code 2.
  return fail(2, QStringLiteral("unknown command: ") + line);
}

}  // namespace turnel
