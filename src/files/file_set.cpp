/*
 * Checks a planned set of paths against the disk and turns the results into the overwrite
 * question, the failure text and the summary line. ChooseFileSet calls the names function again
 * for each base it tries, so every numbered base is checked with all of its files; the other
 * functions only format the lists they are given.
 */
#include "files/file_set.h"

#include <QFileInfo>

#include "files/file_naming.h"

namespace turnel {

namespace {

QStringList existingOf(const QStringList& paths) {
  QStringList existing;
  for (const QString& p : paths)
    if (QFileInfo::exists(p)) existing.append(p);
  return existing;
}

QString fileNames(const QStringList& paths, const QString& separator) {
  QStringList names;
  names.reserve(paths.size());
  for (const QString& p : paths) names.append(ExtractFileName(p));
  return names.join(separator);
}

}  // namespace

FileSetChoice ChooseFileSet(const QString& base, const FileSetNames& names, bool overwrite) {
  FileSetChoice c;
  c.base = base;
  c.paths = names(base);
  if (overwrite) {
    c.existing = existingOf(c.paths);
    return c;
  }
  // Each numbered base is checked whole: with "vase-high.dae" present, "vase_001" is tried next
  // even if its other files are free. renamed stays false when the first base fits.
  for (qint64 k = 1; !existingOf(c.paths).isEmpty(); ++k) {
    c.base = NumberedBase(base, k);
    c.paths = names(c.base);
    c.renamed = true;
  }
  return c;
}

QString OverwriteQuestion(const QStringList& existing) {
  if (existing.size() == 1)
    return ExtractFileName(existing.front()) +
           QStringLiteral(" already exists.\r\nDo you want to replace it?");
  return QStringLiteral("These files already exist:\r\n") +
         fileNames(existing, QStringLiteral("\r\n")) +
         QStringLiteral("\r\nDo you want to replace them?");
}

bool ConfirmOverwriteSet(const QStringList& existing, UserPrompt& prompt) {
  if (existing.isEmpty()) return true;
  return prompt.AskYesNo(QStringLiteral("Confirm"), OverwriteQuestion(existing));
}

QString PartialSaveMessage(const QString& error, const QStringList& planned,
                           const QStringList& written) {
  // Nothing written means the writer's error alone.
  if (written.isEmpty()) return error;
  QStringList missing;
  // Missing names follow the planned order; paths are matched as full strings.
  for (const QString& p : planned)
    if (!written.contains(p)) missing.append(p);
  QString text =
      error + QStringLiteral("\r\nWritten: ") + fileNames(written, QStringLiteral(", ")) + u'.';
  if (!missing.isEmpty())
    text += QStringLiteral(" Not written: ") + fileNames(missing, QStringLiteral(", ")) + u'.';
  return text;
}

QString SavedFilesSummary(const QStringList& planned, const QStringList& written) {
  if (written.isEmpty()) return QString();
  QString main = written.back();
  // The first planned path that was written is named; written files outside the plan only serve
  // when none matched.
  for (const QString& p : planned)
    if (written.contains(p)) {
      main = p;
      break;
    }
  QString text = QStringLiteral("Saved ") + ExtractFileName(main);
  // Counts the written files besides the one named.
  const qsizetype more = written.size() - 1;
  if (more == 1) text += QStringLiteral(" and 1 more file");
  if (more > 1) text += QStringLiteral(" and %1 more files").arg(more);
  return text;
}

}  // namespace turnel
