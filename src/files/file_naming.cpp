/*
 * Splits paths at the last folder separator (also "\" and ":" on Windows) and at the last dot
 * after it, and builds the numbered names, suffix rules and rename notice on those splits.
 * UniqueFileName probes the disk with NumberedBase until a name is free and reports that name to
 * the notice, while ConfirmOverwrite hands one existing path to ConfirmOverwriteSet.
 */
#include "files/file_naming.h"

#include <QFileInfo>

#include "files/file_set.h"

namespace turnel {

namespace {

bool isSeparator(QChar c) {
#ifdef Q_OS_WIN
  return c == u'/' || c == u'\\' || c == u':';
#else
  return c == u'/';
#endif
}

// Index of the extension's dot, or -1.
qsizetype extensionDot(const QString& path) {
  // The scan stops at a separator so that a dot in a folder name is never taken: "a.b/c" gives -1.
  for (qsizetype k = path.size() - 1; k >= 0; --k) {
    if (path[k] == u'.') return k;
    if (isSeparator(path[k])) break;
  }
  return -1;
}

bool fileExists(const QString& path) { return QFileInfo::exists(path); }

// Decimal n with at least `width` digits.
QString padded(qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QChar(u'0')); }

}  // namespace

QString ExtractFileExt(const QString& path) {
  const qsizetype dot = extensionDot(path);
  return dot < 0 ? QString() : path.mid(dot);
}

QString ExtractFileName(const QString& path) {
  qsizetype k = path.size();
  while (k > 0 && !isSeparator(path[k - 1])) --k;
  return path.mid(k);
}

QString ChangeFileExt(const QString& path, const QString& ext) {
  const qsizetype dot = extensionDot(path);
  return (dot < 0 ? path : path.left(dot)) + ext;
}

bool ConfirmOverwrite(const QString& path, bool overwrite, UserPrompt& prompt) {
  if (!overwrite || !fileExists(path)) return true;
  return ConfirmOverwriteSet({path}, prompt);
}

QString NumberedBase(const QString& base, qint64 k) {
  // k of zero or below is UniqueFileName's first try, the base unchanged.
  if (k <= 0) return base;
  // A base such as "shape_007" already carries a counter: continue after it.
  if (base.size() > 4 && base[base.size() - 4] == u'_') {
    bool ok = false;
    const int found = QStringView(base).right(3).toInt(&ok, 10);
    if (ok && found > 0) return base.left(base.size() - 4) + u'_' + padded(found + k, 3);
  }
  return base + u'_' + padded(k, 3);
}

QString UniqueFileName(const QString& base, const QString& ext, const FileNaming& naming) {
  QString candidate = base + ext;
  if (naming.overwrite) return candidate;
  qint64 k = 0;
  while (fileExists(candidate)) candidate = NumberedBase(base, ++k) + ext;
  if (k > 0 && naming.notice) naming.notice->add(candidate);
  return candidate;
}

QString EnsureSuffix(const QString& path, const QString& suffix, const QString& ext) {
  const QString name = ChangeFileExt(path, ext);
  const QString tail = suffix + ext;
  const qsizetype first = name.indexOf(tail);
  // "vase.dae" with suffix "-high" and ".dae" becomes "vase-high.dae"; "vase-high.x" is kept as
  // "vase-high.dae" without doubling the suffix.
  if (first >= 0 && first == name.size() - tail.size()) return name;
  return ChangeFileExt(name, QString()) + tail;
}

QString PrimFileName(const QString& path, int n) {
  // "shape.xml" with n = 3 gives "shape-03.xml".
  return ChangeFileExt(path, QString()) + u'-' + padded(n, 2) + ExtractFileExt(path);
}

void RenameNotice::add(const QString& path) {
  if (!text_.isEmpty()) text_ += QStringLiteral("\r\n");
  text_ +=
      QStringLiteral("File name was renamed to \"") + ExtractFileName(path) + QStringLiteral("\".");
}

void ShowRenameNotice(RenameNotice& notice, UserPrompt& prompt) {
  if (!notice.isEmpty()) prompt.Notice(notice.text());
  // Clearing even an empty notice leaves the next save starting fresh.
  notice.clear();
}

QString UploaderSuffix(MeshSetLevel level) {
  switch (level) {
    case MeshSetLevel::High:
      return QString();
    case MeshSetLevel::Medium:
      return QStringLiteral("_LOD2");
    case MeshSetLevel::Low:
      return QStringLiteral("_LOD1");
    case MeshSetLevel::Lowest:
      return QStringLiteral("_LOD0");
    case MeshSetLevel::Physics:
      return QStringLiteral("_PHYS");
  }
  return QString();
}

QString LegacySuffix(MeshSetLevel level) {
  switch (level) {
    case MeshSetLevel::High:
      return QStringLiteral("-high");
    case MeshSetLevel::Medium:
      return QStringLiteral("-medium");
    case MeshSetLevel::Low:
      return QStringLiteral("-low");
    case MeshSetLevel::Lowest:
      return QStringLiteral("-lowest");
    case MeshSetLevel::Physics:
      return QStringLiteral("-phisics");
  }
  return QString();
}

}  // namespace turnel
