// A small lathe template on disk for reader tests: 17 rows at radius 64, heights 100..116.
#pragma once

#include <QFile>
#include <QString>
#include <string>

inline bool WriteRingTemplate(const QString& path) {
  std::string text = "--TURNEL DATA V3\n";
  for (int k = 0; k < 17; ++k) text += "64\t" + std::to_string(100 + k) + "\n";
  text += "--END OF TURNEL DATA V3\n";
  QFile f(path);
  return f.open(QIODevice::WriteOnly) &&
         f.write(text.data(), qint64(text.size())) == qint64(text.size());
}
