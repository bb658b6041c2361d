#include "upload/upload_set_files.h"

#include <QFileInfo>

#include <initializer_list>
#include <vector>

#include "files/file_naming.h"

namespace turnel {

namespace {

// The name endings of each level under one naming, the preferred first.
using Naming = std::array<std::vector<QString>, kUploadMeshes>;

Naming UploaderNaming() {
  Naming n;
  for (int level = 0; level < kUploadMeshes; ++level)
    n[std::size_t(level)] = {UploaderSuffix(MeshSetLevel(level))};
  return n;
}

Naming LegacyNaming(bool collada) {
  Naming n;
  for (int level = 0; level < kUploadMeshes; ++level)
    n[std::size_t(level)] = {LegacySuffix(MeshSetLevel(level))};
  // A Collada document of the full grid alone is NAME.dae; the glTF high level never had
  // a suffix. Sets from elsewhere may spell the physics mesh right.
  if (collada)
    n[kUploadHigh].push_back(QString());
  else
    n[kUploadHigh] = {QString()};
  n[kUploadPhysics].push_back(QStringLiteral("-physics"));
  return n;
}

struct Place {
  QString folder;            // with its separator
  std::vector<QString> ext;  // the given extension, then the usual one
};

UploadSetFiles Members(const Place& at, const QString& base, const Naming& naming) {
  UploadSetFiles set;
  set.high = at.folder + base + naming[kUploadHigh].front() + at.ext.front();
  for (int level = 0; level < kUploadMeshes; ++level) {
    QString& file = set.files[std::size_t(level)];
    for (const QString& suffix : naming[std::size_t(level)])
      for (const QString& ext : at.ext)
        if (file.isEmpty() && QFileInfo(at.folder + base + suffix + ext).isFile())
          file = at.folder + base + suffix + ext;
    if (!file.isEmpty()) ++set.found;
  }
  if (!set.files[kUploadHigh].isEmpty()) set.high = set.files[kUploadHigh];
  return set;
}

bool SameFile(const QString& a, const QString& b) {
  return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Whether the set has a file besides path.
bool HasOther(const UploadSetFiles& set, const QString& path) {
  for (const QString& f : set.files)
    if (!f.isEmpty() && !SameFile(f, path)) return true;
  return false;
}

}  // namespace

UploadSetFiles FindUploadSetFiles(const QString& path, bool colladaLegacy) {
  const QFileInfo info(path);
  Place at;
  at.folder = info.path() + u'/';
  at.ext.push_back(u'.' + info.suffix());
  const QString usual = colladaLegacy ? QStringLiteral(".dae") : QStringLiteral(".glb");
  if (at.ext.front() != usual) at.ext.push_back(usual);
  const QString name = info.completeBaseName();
  const Naming namings[] = {UploaderNaming(), LegacyNaming(colladaLegacy)};

  // The file as what it is: the set its own name starts.
  UploadSetFiles best;
  for (const Naming& naming : namings) {
    UploadSetFiles own = Members(at, name, naming);
    if (HasOther(own, path) && own.found > best.found) best = own;
  }
  if (best.found > 0) return best;

  // A level of the set its name cuts to.
  for (const Naming& naming : namings) {
    for (int level = 0; level < kUploadMeshes; ++level) {
      for (const QString& suffix : naming[std::size_t(level)]) {
        if (suffix.isEmpty() || name.size() <= suffix.size() ||
            !name.endsWith(suffix, Qt::CaseInsensitive))
          continue;
        UploadSetFiles cut = Members(at, name.chopped(suffix.size()), naming);
        if (HasOther(cut, path) && cut.found > best.found) best = cut;
      }
    }
  }
  if (best.found > 0) return best;

  // Alone: the high level.
  best.high = path;
  if (QFileInfo(path).isFile()) {
    best.files[kUploadHigh] = path;
    best.found = 1;
  }
  return best;
}

}  // namespace turnel
