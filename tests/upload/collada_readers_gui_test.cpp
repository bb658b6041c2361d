// Exports read by outside programs: assimp, the OpenCOLLADA validator and pycollada must
// take every document, with our triangle counts, and our own reader of written sets must
// see what the in-memory check of the same export sees. A sample of the sizes (the edges
// of the offered range, one size per "Optimize Mesh" value) per type; the full sweep of
// sizes runs in-process in export_sweep_test. One test per type, so ctest runs them side
// by side. The tools come with scripts/install-deps.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

#include "file_result_check.h"
#include "files/collada.h"
#include "model/cs_type.h"
#include "settings/settings.h"
#include "upload/collada_check.h"
#include "upload/upload_check.h"
#include "upload/upload_level_price.h"

using namespace turnel;

namespace {

QByteArray RunTool(const QString& tool, const QStringList& args, int* rc) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(tool, args);
  if (!p.waitForFinished(300000)) {
    p.kill();
    p.waitForFinished();
    *rc = -1;
    return {};
  }
  *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  return p.readAll();
}

int AssimpFaces(const QByteArray& out) {
  const qsizetype at = out.indexOf("\nFaces:");
  if (at < 0) return -1;
  return out.mid(at + 7, 24).trimmed().split('\n').value(0).trimmed().toInt();
}

// pycollada: one process for all documents; prints "<file> <triangles>" per document.
constexpr const char* kPycollada = R"(
import sys, collada
for f in sys.argv[1:]:
    m = collada.Collada(f, ignore=[collada.DaeUnsupportedError])
    n = sum(len(p) for g in m.geometries for p in g.primitives)
    print(f, n)
)";

struct Export {
  int w, h, optimize;
  bool fit = false;  // "Fit Levels"
};

class OutsideReaders : public ::testing::TestWithParam<TScType> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* tool : {"assimp", "opencolladavalidator"})
      ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
          << tool << " missing: run scripts/install-deps";
    ASSERT_TRUE(QFileInfo("/usr/bin/python3").isExecutable());
  }
  QTemporaryDir dir_;
};

TEST_P(OutsideReaders, SampleOfExportsIsReadEverywhere) {
  const TScType type = GetParam();
  // The full 256 x 256 grid (ten-megabyte documents, the slowest for the outside tools)
  // only for the sphere; the in-process sweep covers it for every type.
  std::vector<Export> exports = {{4, 4, 0},  {4, 256, 0}, {256, 4, 0},
                                 {8, 32, 0}, {32, 8, 1},  {64, 16, 2}};
  if (type == SCTYPE_SPHERE) exports.push_back({256, 256, 0});
  exports.push_back({32, 32, 0, true});
  auto cs = NewTCS();
  QImage texture(8, 8, QImage::Format_ARGB32);
  texture.fill(0xFF808080u);
  std::map<QString, int> triangles;  // every document written, with its triangle count
  for (const Export& e : exports) {
    const std::string name = std::string(ScTypeName(type)) + std::to_string(e.w) + "x" +
                             std::to_string(e.h) + "o" + std::to_string(e.optimize) +
                             (e.fit ? "fit" : "");
    SCOPED_TRACE(name);
    CSNew(*cs, type, e.w + 1, e.h + 1, {});
    ColladaOptions exported;
    exported.lod.optimizeMesh = e.optimize;
    exported.lod.fitLevels = e.fit;
    exported.lod.blockBytes = &UploadLevelBlockBytes;
    exported.lod.priceScale = ColladaNodeScale(exported.scale);
    QString dae = dir_.filePath(QString::fromStdString(name) + ".dae");
    ASSERT_TRUE(ColladaExport(*cs, dae, texture, exported, FileNaming{}));

    // Our reader of the written set sees what the check of the shape sees.
    UploadSet written, built;
    QString error;
    ASSERT_TRUE(Check(ColladaCheckReadSet(dae, written), &error)) << error.toStdString();
    ColladaCheckOptions options;
    options.lod = exported.lod;
    ColladaCheckBuildSet(*cs, options, built);
    const UploadReport fromFiles = UploadCheck(written);
    const UploadReport fromShape = UploadCheck(built);
    EXPECT_FALSE(fromFiles.needsAttention());
    for (int level = 0; level < kUploadMeshes; ++level) {
      SCOPED_TRACE(UploadLevelName(level));
      const UploadMeshReport& a = fromFiles.mesh[std::size_t(level)];
      const UploadMeshReport& b = fromShape.mesh[std::size_t(level)];
      ASSERT_TRUE(a.present);
      EXPECT_EQ(a.triangles, b.triangles);
      EXPECT_EQ(a.faces, b.faces);
      EXPECT_EQ(a.zeroArea, 0);
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.lo[k], b.lo[k], 1e-9);
        EXPECT_NEAR(a.hi[k], b.hi[k], 1e-9);
      }
      triangles[a.file] = a.triangles;
    }
  }

  QStringList files;
  for (const auto& [file, count] : triangles) {
    SCOPED_TRACE(file.toStdString());
    files << file;
    int rc = 0;
    const QByteArray assimp = RunTool("assimp", {"info", file}, &rc);
    EXPECT_EQ(rc, 0) << assimp.toStdString();
    EXPECT_EQ(AssimpFaces(assimp), count) << assimp.toStdString();
    const QByteArray valid = RunTool("opencolladavalidator", {file}, &rc);
    EXPECT_EQ(rc, 0) << valid.toStdString();
    EXPECT_TRUE(valid.contains("is valid against the COLLADA 1.4.1 schema")) << valid.toStdString();
  }
  int rc = 0;
  const QByteArray py = RunTool("/usr/bin/python3", QStringList{"-c", kPycollada} + files, &rc);
  ASSERT_EQ(rc, 0) << py.toStdString();
  for (const QByteArray& line : py.trimmed().split('\n')) {
    const qsizetype blank = line.lastIndexOf(' ');
    const QString file = QString::fromLocal8Bit(line.left(blank));
    ASSERT_TRUE(triangles.count(file)) << line.toStdString();
    EXPECT_EQ(line.mid(blank + 1).toInt(), triangles[file]) << line.toStdString();
  }
  EXPECT_EQ(py.trimmed().count('\n') + 1, qsizetype(files.size()));
}

INSTANTIATE_TEST_SUITE_P(AllTypes, OutsideReaders,
                         ::testing::Values(SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_PLANE,
                                           SCTYPE_CYLINDER),
                         [](const ::testing::TestParamInfo<TScType>& info) {
                           return std::string(ScTypeName(info.param));
                         });

}  // namespace
