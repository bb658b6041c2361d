// turnel4-cli writing glTF binary sets, read back as a user's tools would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>

#include "cli_runner.h"
#include "file_result_check.h"
#include "files/gltf_read.h"
#include "gltf_check.h"
#include "qstring_print.h"

using namespace turnel;

namespace {

class GltfCli : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cli.ready()) << cli.program().toStdString(); }
  CliResult run(const QStringList& args) const { return cli.run(args); }
  QStringList files(const QString& pattern) const {
    return QDir(cli.dir().path()).entryList({pattern}, QDir::Files, QDir::Name);
  }
  static GltfMeshData read(const QString& file) {
    GltfScene scene;
    QString error;
    EXPECT_TRUE(Check(GltfRead(file, scene), &error))
        << file.toStdString() << ": " << error.toStdString();
    EXPECT_EQ(scene.meshes.size(), 1u) << file.toStdString();
    return scene.meshes.empty() ? GltfMeshData{} : scene.meshes[0];
  }
  // The triangle count of a Collada document.
  static int daeTriangles(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const auto m =
        QRegularExpression("<triangles count=\"(\\d+)\"").match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  }

  CliRunner cli;
};

}  // namespace

// A sphere written as a glTF set and as a Collada set: the same files, names and
// triangle counts, and the shape's own texture embedded in the high level's document (the
// uploader takes textures from there; the others name the material alone).
TEST_F(GltfCli, WritesTheSetOfTheColladaExport) {
  ASSERT_EQ(run({"new", "sphere", "32x32", "vase.xml", "--defaults"}).code, 0);
  CliResult r = run({"convert", "vase.xml", "vase.glb", "--defaults"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  ASSERT_EQ(run({"convert", "vase.xml", "vase.dae", "--defaults"}).code, 0);
  ASSERT_EQ(run({"texture", "vase.xml", "tex.png", "--defaults"}).code, 0);
  EXPECT_EQ(files("*.glb"), (QStringList{"vase.glb", "vase_LOD0.glb", "vase_LOD1.glb",
                                         "vase_LOD2.glb", "vase_PHYS.glb"}));
  const QImage texture = QImage(cli.path("tex.png")).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(texture.isNull());
  const struct {
    const char* glb;
    const char* dae;
    const char* node;
  } pairs[] = {{"vase.glb", "vase-high.dae", "vase"},
               {"vase_LOD2.glb", "vase-medium.dae", "vase_LOD2"},
               {"vase_LOD1.glb", "vase-low.dae", "vase_LOD1"},
               {"vase_LOD0.glb", "vase-lowest.dae", "vase_LOD0"},
               {"vase_PHYS.glb", "vase-phisics.dae", "vase_PHYS"}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.glb);
    const GltfMeshData m = read(cli.path(p.glb));
    EXPECT_EQ(m.nodeName, p.node);
    EXPECT_EQ(m.meshName, "vase-Mesh");
    EXPECT_EQ(m.materials, QStringList{"vase-Material"});
    EXPECT_EQ(int(m.triangles.size()), daeTriangles(cli.path(p.dae)));
    const QImage embedded = gltf_check::BaseColorImage(gltf_check::ReadAll(cli.path(p.glb)));
    if (QString(p.glb) == "vase.glb") {
      EXPECT_EQ(embedded.convertToFormat(QImage::Format_ARGB32), texture);
    } else {
      EXPECT_TRUE(embedded.isNull());
    }
  }
  // Replacing any file of an existing set needs --force, as every other output; with
  // "File OverWrite" off the whole set takes one numbered base.
  ASSERT_TRUE(QFile::remove(cli.path("vase.glb")));
  EXPECT_EQ(run({"convert", "vase.xml", "vase.glb", "--defaults"}).code, 1);
  EXPECT_FALSE(QFile::exists(cli.path("vase.glb")));
  EXPECT_EQ(run({"convert", "vase.xml", "vase.glb", "--defaults", "--force"}).code, 0);
  ASSERT_TRUE(QFile::remove(cli.path("vase_LOD1.glb")));
  r = run({"convert", "vase.xml", "vase.glb", "--defaults", "--set", "File OverWrite=0"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(files("vase_0*.glb"),
            (QStringList{"vase_001.glb", "vase_001_LOD0.glb", "vase_001_LOD1.glb",
                         "vase_001_LOD2.glb", "vase_001_PHYS.glb"}));
  EXPECT_EQ(read(cli.path("vase_001_LOD1.glb")).nodeName, "vase_001_LOD1");
}

// The plane stands in the shape's x-z plane: its height must come out on glTF +Y, its
// thickness (zero) on Z, at "Scale" x 128 / 255 metres; the settings pick the files.
TEST_F(GltfCli, UpAxisScaleAndSettings) {
  CliResult r = run({"new", "plane", "4x4", "wall.glb", "--defaults", "--set", "Save LOD=0",
                     "--set", "Save Cube Phisics=0", "--set", "Scale=2"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(files("*"), QStringList{"wall.glb"});
  const QJsonObject j = gltf_check::Json(gltf_check::ReadAll(cli.path("wall.glb")));
  const QJsonArray min = j["accessors"][0]["min"].toArray(),
                   max = j["accessors"][0]["max"].toArray();
  // The plane spans -0.9921875 .. 0.9921875 or 1 (with or without symmetric maximising).
  const double s = 2.0 * 128 / 255;
  for (int axis : {0, 1}) {  // width on X, height on Y
    EXPECT_NEAR(min[axis].toDouble(), -0.9921875 * s, 1e-5) << axis;
    EXPECT_NEAR(max[axis].toDouble(), 0.996 * s, 0.0041 * s) << axis;
  }
  EXPECT_EQ(min[2].toDouble(), 0);  // flat on Z
  EXPECT_EQ(max[2].toDouble(), 0);
  EXPECT_EQ(read(cli.path("wall.glb")).triangles.size(), 32u);

  // apply saves through the same row.
  r = run({"apply", "wall.glb", "-", "--defaults"});
  EXPECT_NE(r.code, 0);  // .glb is written, not read
  ASSERT_EQ(run({"new", "torus", "4x4", "t.xml", "--defaults"}).code, 0);
  r = run({"apply", "t.xml", "t.glb", "--defaults", "-c", "Select All", "--set", "Save LOD=0"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(files("t*.glb"), (QStringList{"t.glb", "t_PHYS.glb"}));
}

// The upload check reads a .glb set from any of its documents, with the same findings as
// the shape exported as Collada.
TEST_F(GltfCli, CheckReadsTheGlbSet) {
  ASSERT_EQ(run({"new", "sphere", "32x32", "ball.xml", "--defaults"}).code, 0);
  ASSERT_EQ(run({"convert", "ball.xml", "ball.glb", "--defaults"}).code, 0);
  const CliResult shape = run({"check", "ball.xml", "--defaults"});
  const CliResult set = run({"check", "ball_LOD1.glb", "--defaults"});
  EXPECT_EQ(set.code, 0) << set.out.toStdString() << set.err.toStdString();
  EXPECT_TRUE(set.out.startsWith("Upload check of ball.glb and 4 more files\n"))
      << set.out.toStdString();
  // The .glb holds the Collada documents' numbers: the same report, weights included;
  // only the shape compares other settings.
  EXPECT_TRUE(set.out.contains("\nLand impact "));
  EXPECT_EQ(WithoutSettingsComparison(set.out.section('\n', 1)),
            WithoutSettingsComparison(shape.out.section('\n', 1)));
  EXPECT_EQ(run({"check", "ball.glb", "--defaults"}).out, set.out);

  QFile broken(cli.path("bad.glb"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("glTF not really");
  broken.close();
  const CliResult bad = run({"check", "bad.glb", "--defaults"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_TRUE(bad.err.contains("bad.glb")) << bad.err.toStdString();
}
