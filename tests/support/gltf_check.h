// Test helpers for .glb documents: the JSON chunk, the embedded image, and the Khronos
// validator run over many files in one node process.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdint>
#include <cstring>

namespace gltf_check {

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::uint32_t U32(const QByteArray& b, qsizetype at) {
  std::uint32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.constData() + at, 4);
  return v;
}

// The JSON chunk of a .glb, parsed; empty when there is none.
inline QJsonObject Json(const QByteArray& glb) {
  const qsizetype len = U32(glb, 12);
  return QJsonDocument::fromJson(glb.mid(20, len)).object();
}

// The bytes of buffer view `view` in the binary chunk.
inline QByteArray ViewBytes(const QByteArray& glb, int view) {
  const QJsonObject v = Json(glb)["bufferViews"].toArray()[view].toObject();
  const qsizetype bin = 20 + U32(glb, 12) + 8;
  return glb.mid(bin + qsizetype(v["byteOffset"].toDouble()),
                 qsizetype(v["byteLength"].toDouble()));
}

// The image of the first material's base colour texture, null when there is none.
inline QImage BaseColorImage(const QByteArray& glb) {
  const QJsonObject j = Json(glb);
  const QJsonObject tex = j["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"].toObject();
  if (!tex.contains("index")) return {};
  const int source = j["textures"][tex["index"].toInt()]["source"].toInt();
  const QJsonObject img = j["images"][source].toObject();
  if (img["mimeType"].toString() != "image/png") return {};
  return QImage::fromData(ViewBytes(glb, img["bufferView"].toInt()), "PNG");
}

struct Verdict {
  int errors = -1;  // -1: no report for the file
  int warnings = -1;
  QString messages;
};

// Runs the validator over files; *failure tells why when it could not run at all.
inline QMap<QString, Verdict> Validate(const QStringList& files, QString* failure) {
  QMap<QString, Verdict> out;
  QString node = QStandardPaths::findExecutable("node");
  if (node.isEmpty()) node = QStandardPaths::findExecutable("nodejs");
  if (node.isEmpty()) {
    *failure = "node is not installed: run scripts/install-deps";
    return out;
  }
  QProcess p;
  p.start(node, QStringList{TURNEL_GLTF_VALIDATE_JS, TURNEL_GLTF_VALIDATOR_DIR} + files);
  if (!p.waitForFinished(600000) || p.exitCode() != 0) {
    *failure = "the validator did not run: " + QString::fromUtf8(p.readAllStandardError());
    return out;
  }
  QString current;
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
    if (line.startsWith("  ")) {
      out[current].messages += line + "\n";
    } else if (!line.isEmpty()) {
      const QStringList parts = line.split(' ');
      if (parts.size() < 3) continue;
      current = line.section(' ', 2);
      out[current].errors = parts[0].toInt();
      out[current].warnings = parts[1].toInt();
    }
  }
  return out;
}

}  // namespace gltf_check
