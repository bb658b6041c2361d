// File > Open Recent: the last files opened or saved, newest first, kept in Setup.ini in a
// section of their own so that they outlive the window (and a crash).
#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace turnel {

class TRecentFiles {
 public:
  static constexpr int kMaxFiles = 10;
  // An entry longer than this is no path of this system (its limit is 4,096 bytes): the
  // list drops it rather than show a menu item of millions of characters.
  static constexpr int kMaxPathChars = 4096;
  // The section of Setup.ini and its keys "File1" ... "File10".
  static const char* const kSection;

  // The list of the settings file at `iniPath` (empty: none is kept).
  explicit TRecentFiles(std::string iniPath);

  const QStringList& files() const { return files_; }
  // Puts path first (once); the oldest beyond ten drop off. Written at once.
  void add(const QString& path);
  void remove(const QString& path);
  // Reads the list again from the file, which other windows may have changed.
  void reload();

 private:
  void save();

  std::string iniPath_;
  QStringList files_;
};

}  // namespace turnel
