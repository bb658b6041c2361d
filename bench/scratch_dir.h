// The one temporary folder a benchmark program writes its files to, removed at exit.
#pragma once

#include <QTemporaryDir>

namespace turnel::bench {

inline QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

}  // namespace turnel::bench
