/*
 * Runs the command-line tool. RunCli hands the arguments to parseArgs, which fills one Options
 * struct. Help is printed if it was asked for; otherwise the command name is looked up in a
 * dispatch table and its positional count is checked. Only then does applySettings layer defaults,
 * a settings file and --set pairs into the same Options, and the command runs, with an
 * out-of-memory failure mapped to a failure exit. Every message goes through PrintLine in the
 * local 8-bit encoding, flushed line by line. Usage mistakes end in kExitUsage and unreadable
 * files in kExitFailure.
 */
#include "cli/cli.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <new>

#include "session/size_text.h"
#include "settings/settings_store.h"

namespace turnel::cli {

namespace {

// minArgs and maxArgs bound the positional arguments that follow the command name. `run` receives
// the Options after applySettings has completed them, settings included.
struct Command {
  const char* name;
  int minArgs;
  int maxArgs;
  int (*run)(const Options&, const Streams&);
};

// Later commands (texture, apply) are added here.
const Command kCommands[] = {
    {"new", 3, 3, CmdNew},         {"convert", 2, 2, CmdConvert}, {"info", 1, 1, CmdInfo},
    {"texture", 2, 2, CmdTexture}, {"apply", 2, 2, CmdApply},     {"check", 1, 1, CmdCheck},
};

// Builds the "Reads" and "Writes" lines of the help from the format registry. With writers true it
// keeps formats that have a save function; with false, those that have a load function. Each
// entry's extensions are a ';'-separated list, so "A;B" adds "a b". With no matching format the
// result is "none".
QString formatList(bool writers) {
  QStringList exts;
  for (const auto& f : ShapeFileFormats()) {
    if (writers ? f.save == nullptr : f.load == nullptr) continue;
    for (const auto& e : QString::fromLatin1(f.extensions).split(u';', Qt::SkipEmptyParts))
      exts << e.toLower();
  }
  return exts.isEmpty() ? QStringLiteral("none") : exts.join(u' ');
}

// The two %1 and %2 markers are filled by one arg call with the two format lists. The text must
// hold no other %-digit marker, because arg replaces the lowest-numbered markers it finds.
QString helpText() {
  return QStringLiteral(
             "Usage: turnel4-cli COMMAND ARGUMENTS [OPTIONS]\n"
             "\n"
             "Commands:\n"
             "  new TYPE WxH OUT   Write a new shape. TYPE is sphere, torus, plane or cylinder;\n"
             "                     W and H are face counts, powers of two from 4 to 256\n"
             "                     (a grid of W+1 x H+1 points). OUT is written in the format\n"
             "                     of its extension.\n"
             "  convert IN OUT     Read IN and write OUT, each in the format of its extension.\n"
             "  info IN            Print a JSON summary of IN on standard output: type,\n"
             "                     points, selected, locked, groups, objectSize, min, max.\n"
             "  texture IN OUT.png Write the generated texture of the shape in IN\n"
             "                     (--overlay: with the mesh overlay, nothing selected).\n"
             "  apply IN OUT [--view WxH] [-c COMMAND]... [--script FILE]\n"
             "                     Open IN as the editor does, run the commands in order on\n"
             "                     one editing session (edit view W x H pixels, default\n"
             "                     640 x 640), then save OUT by its extension (- saves nothing).\n"
             "                     A command is a menu caption (\"Select All\", \"Undo\",\n"
             "                     \"Lock Reverse\", \"Grid 4\", \"Far\", ...), a gesture\n"
             "                     (press|move|release X Y [shift] [ctrl] [alt] [space],\n"
             "                     key NAME [shift] [ctrl] [alt], wheel DELTA X Y), a control\n"
             "                     (edit-mode Normal|Warp, update, edit-level Near|Middle|Far,\n"
             "                     set KEY=VALUE, new TYPE WxH, open FILE), or snapshot FILE.png,\n"
             "                     texture FILE.png, status.\n"
             "  check IN [--json]  Report what the virtual world's mesh uploader will make of\n"
             "                     an export: for a shape file, the Collada set that exporting\n"
             "                     IN with the current settings would write (nothing is\n"
             "                     written); for SET.dae or SET.glb, the documents of that\n"
             "                     set as written. Per level of detail and physics mesh:\n"
             "                     triangles, faces, materials, size, box against the high\n"
             "                     level, triangles without area; each level's upload block\n"
             "                     (welded vertices, bytes), the download weight and the\n"
             "                     estimated land impact; for a shape file also the download\n"
             "                     weight with \"Optimize Mesh\" 0, 1 and 2, each with and\n"
             "                     without the lower levels, the cheapest named; then each\n"
             "                     finding with what to do.\n"
             "                     --json prints the report as JSON.\n"
             "                     --fit-weight W (a shape file): also the smallest \"Fit\n"
             "                     Error\" whose fitted levels weigh at most W, per level\n"
             "                     its choice, triangles, bytes and error in pixels, or\n"
             "                     \"not reachable\" with the cheapest weight.\n"
             "\n"
             "Options (every command):\n"
             "  --defaults         Use the built-in settings; do not read Setup.ini.\n"
             "  --settings FILE    Read the settings from FILE instead of the editor's Setup.ini.\n"
             "  --set KEY=VALUE    Set one Setup.ini key after reading, normalised as on\n"
             "                     reading (repeatable), e.g. --set \"File OverWrite=0\";\n"
             "                     --set \"Uploader Names=1\" names a Collada set as the\n"
             "                     uploader loads it (NAME.dae, NAME_LOD2.dae, NAME_LOD1.dae,\n"
             "                     NAME_LOD0.dae, NAME_PHYS.dae), as glTF sets always are.\n"
             "  --force            Replace existing output files when \"File OverWrite\" is on.\n"
             "  --quads            Write OBJ meshes of quadrangles instead of triangles.\n"
             "  --type T           How sculpt map images are read: sphere (as the editor's\n"
             "                     Open), torus, plane, cylinder, or auto (the seams decide).\n"
             "  --help             Show this help.\n"
             "\n"
             "Without --defaults or --settings the editor's own Setup.ini is read; the tool\n"
             "never writes it. With \"File OverWrite\" on (the default) existing files of a save\n"
             "(an OBJ's .mtl and .png, every Collada document, ...) are replaced only with\n"
             "--force; with it off the whole set gets one numbered name.\n"
             "\n"
             "Reads: %1\n"
             "Writes: %2\n"
             "\n"
             "Exit status: 0 success, 1 a file could not be read or written, 2 usage error,\n"
             "3 check found errors or warnings.\n")
      .arg(formatList(false), formatList(true));
}

// Prefixes the program name and adds the help hint, both on stderr. It returns kExitUsage so that
// callers can simply return its result.
int usageError(const Streams& io, const QString& text) {
  PrintLine(io.err, QStringLiteral("turnel4-cli: ") + text);
  PrintLine(io.err, QStringLiteral("Try 'turnel4-cli --help'."));
  return kExitUsage;
}

// Splits the arguments into options and positional arguments. Options may stand
// anywhere; "--" ends them. One branch per option, each a few lines: the function reads as
// the option list, so it stays whole.
bool parseArgs(const QStringList& args, Options& o, QString& problem) {
  // After "--" every argument, even "-c" or "-h", is positional.
  bool optionsEnded = false;
  for (qsizetype k = 0; k < args.size(); ++k) {
    const QString& a = args[k];
    // "-h" and "-c" are the only short options. Any other argument that does not start with "--",
    // such as "-" for apply's "save nothing", falls through to the positional list.
    if (!optionsEnded && a == QStringLiteral("-h")) {
      o.help = true;
      continue;
    }
    // -c always takes the next argument, even one that starts with "--". Origins are numbered from
    // 1, so the first -c is reported as "-c #1".
    if (!optionsEnded && a == QStringLiteral("-c")) {
      if (k + 1 >= args.size()) {
        problem = QStringLiteral("option -c needs a command");
        return false;
      }
      o.script << args[++k];
      o.scriptOrigins << QStringLiteral("-c #%1").arg(o.script.size());
      continue;
    }
    if (optionsEnded || !a.startsWith(QStringLiteral("--"))) {
      o.positional << a;
      continue;
    }
    // Only the exact argument "--" ends the options. A longer "--x" is treated as an option.
    if (a == QStringLiteral("--")) {
      optionsEnded = true;
      continue;
    }
    QString name = a;
    QString value;
    bool hasValue = false;
    // Splits at the first '=' only. For example, "--set=File OverWrite=0" gives the name "--set"
    // and the value "File OverWrite=0", which --set splits again into the key "File OverWrite" and
    // the value "0".
    if (const qsizetype eq = a.indexOf(u'='); eq > 0) {
      name = a.left(eq);
      value = a.mid(eq + 1);
      hasValue = true;
    }
    // A value given with '=' wins. Otherwise the next argument is consumed even if it looks like
    // an option: "--view --force" makes "--force" the view size, which the size check then
    // rejects.
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (k + 1 >= args.size()) {
        problem = QStringLiteral("option %1 needs a value").arg(name);
        return false;
      }
      value = args[++k];
      return true;
    };
    // Flag options reject an inline value, so "--force=1" is a usage error rather than being
    // silently read as set.
    auto noValue = [&]() -> bool {
      if (!hasValue) return true;
      problem = QStringLiteral("option %1 takes no value").arg(name);
      return false;
    };
    if (name == QStringLiteral("--defaults")) {
      if (!noValue()) return false;
      o.defaults = true;
    } else if (name == QStringLiteral("--force")) {
      if (!noValue()) return false;
      o.force = true;
    } else if (name == QStringLiteral("--quads")) {
      if (!noValue()) return false;
      o.quads = true;
    } else if (name == QStringLiteral("--json")) {
      if (!noValue()) return false;
      o.json = true;
    } else if (name == QStringLiteral("--overlay")) {
      if (!noValue()) return false;
      o.overlay = true;
    } else if (name == QStringLiteral("--type")) {
      if (!takeValue()) return false;
      TScType type;
      // "auto" is matched case-insensitively here. Other type names go to ScTypeFromName, and a
      // name it does not know is an error.
      if (value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
        o.requestedType = kDetectType;
      } else if (ScTypeFromName(value.toStdString(), type)) {
        o.requestedType = type;
      } else {
        problem = QStringLiteral("--type is auto, sphere, torus, plane or cylinder, not \"%1\"")
                      .arg(value);
        return false;
      }
    } else if (name == QStringLiteral("--fit-weight")) {
      if (!takeValue()) return false;
      bool ok = false;
      o.fitWeight = value.toDouble(&ok);
      // !(fitWeight > 0) also rejects NaN, and isfinite rejects infinity. Only a finite weight
      // above zero passes.
      if (!ok || !(o.fitWeight > 0) || !std::isfinite(o.fitWeight)) {
        problem = QStringLiteral("--fit-weight needs a download weight above 0, got \"%1\"").arg(value);
        return false;
      }
    } else if (name == QStringLiteral("--view")) {
      if (!takeValue()) return false;
      // Each side must lie in 16..8192 inclusive: "640x640" passes, while "8x640" and "640x9000"
      // fail.
      if (!ParseSizeText(value, o.viewWidth, o.viewHeight) || o.viewWidth < 16 ||
          o.viewHeight < 16 || o.viewWidth > 8192 || o.viewHeight > 8192) {
        problem = QStringLiteral("--view needs WxH between 16 and 8192, got \"%1\"").arg(value);
        return false;
      }
    } else if (name == QStringLiteral("--script")) {
      // The script file is read during parsing, so a file that cannot be read fails the run before
      // the command name is even looked at.
      if (!takeValue()) return false;
      QFile f(value);
      if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problem = QStringLiteral("cannot read the script \"%1\"").arg(value);
        return false;
      }
      int n = 0;
      // Every piece becomes a script entry with the origin "FILE:N". Empty lines count too,
      // including the piece after a final newline. -c and --script entries are kept in
      // command-line order.
      for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        ++n;
        // A stray '\r' is removed, so scripts with Windows line ends give the same commands.
        o.script << QString(line).remove(u'\r');
        o.scriptOrigins << QStringLiteral("%1:%2").arg(value).arg(n);
      }
    } else if (name == QStringLiteral("--help")) {
      if (!noValue()) return false;
      o.help = true;
    } else if (name == QStringLiteral("--settings")) {
      if (!takeValue()) return false;
      // A second --settings is rejected rather than replacing the first.
      if (!o.settingsFile.isEmpty()) {
        problem = QStringLiteral("--settings given twice");
        return false;
      }
      o.settingsFile = value;
    } else if (name == QStringLiteral("--set")) {
      if (!takeValue()) return false;
      const qsizetype eq = value.indexOf(u'=');
      // Rejects a value with no '=' or with an empty key; an empty value after '=' is accepted.
      // The pairs are only stored here; applySettings applies them later, in order.
      if (eq <= 0) {
        problem = QStringLiteral("--set needs KEY=VALUE, got \"%1\"").arg(value);
        return false;
      }
      o.sets.emplace_back(value.left(eq), value.mid(eq + 1));
    } else {
      // Reports the whole argument, including any "=value".
      problem = QStringLiteral("unknown option %1").arg(a);
      return false;
    }
  }
  // Checked after the loop because either option may come first.
  if (o.defaults && !o.settingsFile.isEmpty()) {
    problem = QStringLiteral("--defaults and --settings exclude each other");
    return false;
  }
  return true;
}

// Settings in force for the run: built-in defaults, then the settings file, then --set.
// Nothing is ever written back.
int applySettings(Options& o, const Streams& io) {
  // Each layer starts from the built-in defaults, so a file or a --set changes only the keys it
  // names.
  o.settings = SettingsDefaults();
  if (!o.settingsFile.isEmpty()) {
    const QFileInfo info(o.settingsFile);
    // An explicitly named settings file must exist and load, or the run fails with kExitFailure.
    // This differs from the editor's default file, which may be missing.
    if (!info.isFile() || !SettingsLoad(o.settings, o.settingsFile.toLocal8Bit().toStdString())) {
      PrintLine(
          io.err,
          QStringLiteral("turnel4-cli: cannot read the settings file \"%1\"").arg(o.settingsFile));
      return kExitFailure;
    }
  } else if (!o.defaults) {
    const std::string path = SettingsDefaultPath();
    if (!path.empty()) SettingsLoad(o.settings, path);  // a missing file leaves the defaults
  }
  // Pairs are applied in command-line order, so a later --set of the same key wins. An unknown key
  // or an unreadable value is reported as a usage error even though it is found after parsing.
  for (const auto& [key, value] : o.sets) {
    bool valueRead = true;
    if (!SettingsApply(o.settings, key.toStdString(), value.toStdString(), &valueRead))
      return usageError(io, QStringLiteral("unknown setting \"%1\"").arg(key));
    if (!valueRead)
      return usageError(
          io, QStringLiteral("cannot read \"%1\" as the value of \"%2\"").arg(value, key));
  }
  return kExitOk;
}

}  // namespace

// Writes the text in the local 8-bit encoding so the console shows non-ASCII paths, and flushes
// after every line so the order of stdout and stderr output is kept when they are interleaved.
void PrintLine(std::FILE* f, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), f);
  std::fputc('\n', f);
  std::fflush(f);
}

// Returns one of the exit codes that the help text lists. Settings are read only once the command
// and its argument count are known to be valid.
int RunCli(const QStringList& args, const Streams& io) {
  Options o;
  QString problem;
  if (!parseArgs(args, o, problem)) return usageError(io, problem);
  // Help wins over a missing or unknown command and over wrong counts, but not over a parse error,
  // which returns first.
  if (o.help) {
    const QByteArray text = helpText().toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), io.out);
    std::fflush(io.out);
    return kExitOk;
  }
  if (o.positional.isEmpty()) return usageError(io, QStringLiteral("no command given"));

  // takeFirst removes the command name, so only the command's own arguments remain in `positional`
  // for the count check and for `run`.
  const QString name = o.positional.takeFirst();
  for (const auto& c : kCommands) {
    if (name != QLatin1String(c.name)) continue;
    const auto n = o.positional.size();
    // The message shows minArgs only, which is the exact count for every entry of the table. For
    // example, "info takes 1 argument, got 2".
    if (n < c.minArgs || n > c.maxArgs)
      return usageError(io, QStringLiteral("%1 takes %2 argument%3, got %4")
                                .arg(name)
                                .arg(c.minArgs)
                                .arg(c.minArgs == 1 ? "" : "s")
                                .arg(n));
    // A settings failure returns its own code before the command runs.
    if (const int rc = applySettings(o, io); rc != kExitOk) return rc;
    // Only std::bad_alloc is caught here; any other exception leaves RunCli.
    try {
      return c.run(o, io);
    } catch (const std::bad_alloc&) {
      // Outputs go through atomic saves: the command stopped before any was replaced.
      PrintLine(io.err, QStringLiteral("turnel4-cli: not enough memory for %1; the command was "
                                       "stopped and no file was written")
                            .arg(name));
      return kExitFailure;
    }
  }
  // Reached only when no table entry matched the name.
  return usageError(io, QStringLiteral("unknown command \"%1\"").arg(name));
}

}  // namespace turnel::cli
