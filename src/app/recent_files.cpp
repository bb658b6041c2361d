#include "app/recent_files.h"

#include <QDir>
#include <QFileInfo>

#include "settings/ini_file.h"

namespace turnel {

const char* const TRecentFiles::kSection = "Recent Files";

namespace {

std::string keyOf(int k) { return "File" + std::to_string(k + 1); }

// The same file under another spelling of its name counts once.
QString canonical(const QString& path) {
  const QFileInfo info(path);
  const QString c = info.canonicalFilePath();
  return c.isEmpty() ? info.absoluteFilePath() : c;
}

}  // namespace

TRecentFiles::TRecentFiles(std::string iniPath) : iniPath_(std::move(iniPath)) { reload(); }

void TRecentFiles::reload() {
  files_.clear();
  if (iniPath_.empty()) return;
  IniFile ini;
  if (!ini.load(iniPath_)) return;
  for (int k = 0; k < kMaxFiles; ++k) {
    const auto v = ini.value(kSection, keyOf(k));
    if (!v || v->empty() || v->size() > std::size_t(kMaxPathChars)) continue;
    const QString path = QString::fromStdString(*v);
    if (!files_.contains(path)) files_.push_back(path);
  }
}

void TRecentFiles::add(const QString& path) {
  if (path.isEmpty()) return;
  reload();
  const QString name = canonical(path);
  files_.removeAll(name);
  files_.prepend(name);
  while (files_.size() > kMaxFiles) files_.removeLast();
  save();
}

void TRecentFiles::remove(const QString& path) {
  reload();
  files_.removeAll(path);
  files_.removeAll(canonical(path));
  save();
}

void TRecentFiles::save() {
  if (iniPath_.empty()) return;
  IniFile ini;
  ini.load(iniPath_);  // a missing file starts empty; every other section is kept
  QDir().mkpath(QFileInfo(QString::fromStdString(iniPath_)).absolutePath());
  for (int k = 0; k < kMaxFiles; ++k)
    ini.setValue(kSection, keyOf(k), k < files_.size() ? files_[k].toStdString() : std::string());
  // The list is a convenience: a settings file that cannot be written loses only it.
  ini.save(iniPath_);
}

}  // namespace turnel
