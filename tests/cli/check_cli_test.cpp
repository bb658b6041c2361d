// turnel4-cli check, run as a user would: on shapes built to show each export fault, on
// written sets (ours and hand-made ones with the faults), text and JSON, exit statuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "cli_runner.h"
#include "qstring_print.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A minimal document: the given positions (x y z ...), triangles (index triples) and
// node scale.
QByteArray Document(const QByteArray& positions, const QByteArray& triangles, int count,
                    const QByteArray& scale = "1 1 1", const QByteArray& geometry = "shape-Mesh") {
  return "<?xml version=\"1.0\"?>\n"
         "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
         "<library_geometries><geometry id=\"" +
         geometry +
         "\"><mesh>\n"
         "<source id=\"p\"><float_array id=\"pa\" count=\"0\">" +
         positions +
         "</float_array>\n"
         "<technique_common><accessor source=\"#pa\" count=\"" +
         QByteArray::number(positions.simplified().split(' ').size() / 3) +
         "\" stride=\"3\"/></technique_common></source>\n"
         "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>\n"
         "<triangles count=\"" +
         QByteArray::number(count) +
         "\" material=\"m\">"
         "<input offset=\"0\" semantic=\"VERTEX\" source=\"#v\"/><p>" +
         triangles +
         "</p></triangles>\n"
         "</mesh></geometry></library_geometries>\n"
         "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\"><scale>" +
         scale +
         "</scale>"
         "<instance_geometry url=\"#" +
         geometry +
         "\"/></node></visual_scene></library_visual_scenes>\n"
         "<scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>\n";
}

// A unit cube's two top triangles and a tetrahedron-like closed part: enough for a box.
const QByteArray kBox = "0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1";
const QByteArray kBoxTriangles = "0 1 2 0 2 3 4 5 6 4 6 7 0 1 5 0 5 4 3 2 6 3 6 7";

class CheckCli : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cli.ready()) << cli.program().toStdString(); }
  CliResult run(QStringList args) {
    args << "--defaults";
    return cli.run(args);
  }
  // The finding codes of a JSON report.
  static QStringList Codes(const CliResult& r) {
    QStringList codes;
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    for (const QJsonValue& f : o["findings"].toArray())
      codes << f["severity"].toString() + ":" + f["code"].toString() + ":" + f["mesh"].toString();
    return codes;
  }
  CliRunner cli;
};

TEST_F(CheckCli, DefaultSphereIsCleanAsShapeAndAsWrittenSet) {
  ASSERT_EQ(run({"new", "sphere", "32x32", cli.path("ball.xml")}).code, 0);
  const CliResult shape = run({"check", cli.path("ball.xml")});
  EXPECT_EQ(shape.code, 0) << shape.out.toStdString() << shape.err.toStdString();
  EXPECT_TRUE(shape.out.startsWith(
      "Upload check of ball.xml as exported with Scale 1, Hard Angle 75, Optimize Mesh 0\n"));
  EXPECT_TRUE(shape.out.contains(
      QRegularExpression("\nhigh +1984 +1 +1 +0 +0\\.753 x 0\\.753 x 0\\.753 +-\n")))
      << shape.out.toStdString();
  EXPECT_TRUE(shape.out.endsWith("No problems found.\n"));

  ASSERT_EQ(run({"convert", cli.path("ball.xml"), cli.path("ball.dae")}).code, 0);
  // Any document of the set finds the whole set; the table is the same as the shape's.
  const CliResult set = run({"check", cli.path("ball-low.dae")});
  EXPECT_EQ(set.code, 0) << set.out.toStdString() << set.err.toStdString();
  EXPECT_TRUE(set.out.startsWith("Upload check of ball-high.dae and 4 more files\n"));
  // Only the shape compares other settings; a written set says it cannot.
  EXPECT_TRUE(shape.out.contains("\nCheapest: ")) << shape.out.toStdString();
  EXPECT_TRUE(set.out.contains("\nCheaper settings compared only for a shape"))
      << set.out.toStdString();
  EXPECT_EQ(WithoutSettingsComparison(set.out.section('\n', 1)),
            WithoutSettingsComparison(shape.out.section('\n', 1)));

  const CliResult json = run({"check", cli.path("ball.dae"), "--json"});
  EXPECT_EQ(json.code, 0);
  const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
  const QJsonArray meshes = o["meshes"].toArray();
  ASSERT_EQ(meshes.size(), 5);
  EXPECT_TRUE(o["alternatives"].isNull());
  EXPECT_EQ(meshes[0]["mesh"].toString(), "high");
  EXPECT_EQ(meshes[0]["triangles"].toInt(), 1984);
  EXPECT_EQ(meshes[3]["triangles"].toInt(), 24);
  EXPECT_EQ(meshes[4]["mesh"].toString(), "physics");
  EXPECT_EQ(meshes[4]["triangles"].toInt(), 12);
  EXPECT_EQ(o["errors"].toInt(), 0);
  EXPECT_EQ(o["warnings"].toInt(), 0);
}

TEST_F(CheckCli, ShapesThatShowedTheExportFaultsNowExportCleanly) {
  ASSERT_EQ(run({"new", "sphere", "32x32", cli.path("s.xml")}).code, 0);
  ASSERT_EQ(run({"apply", cli.path("s.xml"), cli.path("cushion.xml"), "-c", "Cushion"}).code, 0);
  ASSERT_EQ(run({"new", "sphere", "8x8", cli.path("small.xml")}).code, 0);
  ASSERT_EQ(run({"new", "torus", "32x16", cli.path("torus.xml")}).code, 0);
  ASSERT_EQ(run({"new", "plane", "32x32", cli.path("p.xml")}).code, 0);
  ASSERT_EQ(
      run({"apply", cli.path("p.xml"), cli.path("wide.xml"), "-c", "Select All", "-c", "Maximize"})
          .code,
      0);
  for (const char* shape : {"cushion.xml", "small.xml", "torus.xml"}) {
    const CliResult r = run({"check", cli.path(shape), "--json"});
    EXPECT_EQ(r.code, 0) << shape << r.out.toStdString();
    EXPECT_EQ(Codes(r), QStringList{}) << shape;
  }
  // A maximized plane at the largest "Scale": within 64 m, flat on z.
  const CliResult wide = run({"check", cli.path("wide.xml"), "--json", "--set", "Scale=64"});
  EXPECT_EQ(wide.code, 0) << wide.out.toStdString();
  EXPECT_EQ(Codes(wide), QStringList{"note:flat-shape:high"});
  const QJsonArray size = QJsonDocument::fromJson(wide.out.toUtf8())["meshes"][0]["size"].toArray();
  EXPECT_LE(size[0].toDouble(), 64.0);
  EXPECT_GT(size[0].toDouble(), 63);
}

TEST_F(CheckCli, TwistedBallKeepsFullBoxesWhereTheSampleAllowsAndReportsTheRest) {
  ASSERT_EQ(run({"new", "sphere", "32x32", cli.path("s.xml")}).code, 0);
  ASSERT_EQ(run({"apply", cli.path("s.xml"), cli.path("tb.xml"), "-c", "Select All", "-c", "Twist+",
                 "-c", "Ball"})
                .code,
            0);
  const CliResult r = run({"check", cli.path("tb.xml"), "--json"});
  // Before, the medium, low and lowest boxes were 0.33, 3.51 and 12.33 % narrower; the
  // medium and low levels now sample the widest points, the lowest's five columns cannot.
  const QJsonArray meshes = QJsonDocument::fromJson(r.out.toUtf8())["meshes"].toArray();
  for (int level : {1, 2})
    for (const QJsonValue& v : meshes[level]["smallerThanHighPercent"].toArray())
      EXPECT_NEAR(v.toDouble(), 0, 1e-9);
  EXPECT_EQ(Codes(r), QStringList{"warning:lod-smaller:lowest"});
  EXPECT_EQ(r.code, 3);
}

TEST_F(CheckCli, HandMadeSetsWithEachFault) {
  // Table of sets: file name -> (documents, expected findings). Each set's high level is
  // the box; the faults sit in the lower levels and the physics mesh.
  struct Doc {
    const char* suffix;
    QByteArray text;
  };
  struct Case {
    const char* name;
    std::vector<Doc> docs;
    QStringList codes;
  };
  const QByteArray box = Document(kBox, kBoxTriangles, 8);
  const std::vector<Case> cases = {
      {"empty",
       {{"high", box}, {"low", Document(kBox, "", 0)}},
       {"error:empty-lod:low", "note:missing-lod:medium", "note:missing-lod:lowest",
        "note:no-physics:physics"}},
      {"more",
       {{"high", Document(kBox, "0 1 2 0 2 3 0 1 5", 3)}, {"medium", box}},
       {"error:lod-more-triangles:medium", "note:missing-lod:low", "note:missing-lod:lowest",
        "note:no-physics:physics"}},
      // Two triangles of the physics mesh have collinear corners (0, 1 and the midpoint).
      {"flatphys",
       {{"high", box},
        {"phisics", Document(kBox + " 0.5 0 0", kBoxTriangles + " 0 1 8 1 8 0", 10)}},
       {"error:zero-area:physics", "note:missing-lod:medium", "note:missing-lod:low",
        "note:missing-lod:lowest"}},
      // The lowest level misses the top half and is named differently.
      {"narrow",
       {{"high", box},
        {"lowest", Document("0 0 0 1 0 0 1 1 0.5 0 1 0.5", "0 1 2 0 2 3", 2, "1 1 1", "other")}},
       {"warning:lod-smaller:lowest", "warning:geometry-name:lowest", "note:missing-lod:medium",
        "note:missing-lod:low", "note:no-physics:physics"}},
      // 65 m wide through the node scale.
      {"huge",
       {{"high", Document(kBox, kBoxTriangles, 8, "65 1 1")}},
       {"error:too-large:high", "note:missing-lod:medium", "note:missing-lod:low",
        "note:missing-lod:lowest", "note:no-physics:physics"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Doc& d : c.docs)
      WriteFile(cli.path(QStringLiteral("%1-%2.dae").arg(c.name, d.suffix)), d.text);
    const CliResult r =
        run({"check", cli.path(QStringLiteral("%1-high.dae").arg(c.name)), "--json"});
    EXPECT_EQ(r.code, 3) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(Codes(r), c.codes) << r.out.toStdString();
  }
  // The text report gives each finding its reason and what to do.
  const CliResult text = run({"check", cli.path("flatphys-high.dae")});
  EXPECT_TRUE(text.out.contains(
      "\nerror   The physics mesh has 2 triangles the uploader refuses as degenerate (2 without "
      "area); they block the upload.\n"
      "        Export again"))
      << text.out.toStdString();
  EXPECT_TRUE(text.out.endsWith("\n1 error, 0 warnings, 3 notes.\n"));
}

// A shape whose points the Magnet gathered into one: an export would hold no triangle.
// It says so, writes nothing and fails, for Collada and glTF alike; the check of the shape
// names what is wrong instead of asking for an option that is on.
TEST_F(CheckCli, ExportWithoutTrianglesWritesNothing) {
  ASSERT_EQ(run({"new", "plane", "64x64", cli.path("p.xml")}).code, 0);
  ASSERT_EQ(
      run({"apply", cli.path("p.xml"), cli.path("m.xml"), "-c", "Select All", "-c", "Magnet"}).code,
      0);
  for (const char* out : {"o/m.dae", "g/m.glb"}) {
    SCOPED_TRACE(out);
    QDir().mkpath(QFileInfo(cli.path(out)).path());
    const CliResult r = run({"convert", cli.path("m.xml"), cli.path(out)});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains("Nothing to export: the shape has no triangle")) << r.err.toStdString();
    EXPECT_TRUE(QDir(QFileInfo(cli.path(out)).path()).isEmpty());
  }
  const CliResult check = run({"check", cli.path("m.xml")});
  EXPECT_EQ(check.code, 3);
  EXPECT_FALSE(check.out.contains("Save Cube Phisics Shape")) << check.out.toStdString();
  EXPECT_TRUE(check.out.contains("the shape's points coincide or lie on one line"))
      << check.out.toStdString();
}

TEST_F(CheckCli, UnreadableInputsAreExitStatusOne) {
  WriteFile(cli.path("broken-high.dae"), Document(kBox, "0 1 2 0 2 99", 2));
  const CliResult broken = run({"check", cli.path("broken-high.dae")});
  EXPECT_EQ(broken.code, 1);
  EXPECT_TRUE(broken.err.contains("an index lies outside its source")) << broken.err.toStdString();
  EXPECT_EQ(run({"check", cli.path("missing.dae")}).code, 1);
  EXPECT_EQ(run({"check", cli.path("missing.xml")}).code, 1);
  EXPECT_EQ(run({"check"}).code, 2);
}

}  // namespace

namespace {

// Fitted levels from the command line: a set exported with "Fit Levels" checks clean and is
// lighter than the grid set; --fit-weight finds a budget within the weight asked for, or says
// the weight is out of reach with the cheapest one.
TEST_F(CheckCli, FittedLevelsAndTheBestLookForABudget) {
  ASSERT_EQ(run({"new", "sphere", "32x32", cli.path("cap.xml")}).code, 0);
  ASSERT_EQ(run({"convert", cli.path("cap.xml"), cli.path("fit.dae"), "--set", "Fit Levels=1"}).code,
            0);
  const CliResult fitted = run({"check", cli.path("fit-high.dae"), "--json"});
  EXPECT_EQ(fitted.code, 0) << fitted.out.toStdString();
  const CliResult grid = run({"check", cli.path("cap.xml"), "--json"});
  const QJsonObject f = QJsonDocument::fromJson(fitted.out.toUtf8()).object();
  const QJsonObject g = QJsonDocument::fromJson(grid.out.toUtf8()).object();
  EXPECT_LT(f["weight"]["download"].toDouble(), g["weight"]["download"].toDouble());
  EXPECT_EQ(f["meshes"][0]["triangles"].toInt(), g["meshes"][0]["triangles"].toInt());
  // The shape's own comparison names the fitted set.
  const QJsonArray alternatives = g["alternatives"].toArray();
  ASSERT_FALSE(alternatives.isEmpty());
  EXPECT_TRUE(alternatives.last()["fitLevels"].toBool());
  EXPECT_EQ(alternatives.last()["download"].toDouble(), f["weight"]["download"].toDouble());

  const CliResult text = run({"check", cli.path("cap.xml"), "--fit-weight", "0.12"});
  EXPECT_EQ(text.code, 0) << text.err.toStdString();
  EXPECT_TRUE(text.out.contains(
      QRegularExpression("\nFitted levels for a download weight of at most 0\\.120: \"Fit Error\" "
                         "[0-9.]+ pixels, download weight 0\\.[01][0-9]{2} \\(the grid set ")))
      << text.out.toStdString();
  EXPECT_TRUE(text.out.contains("\nLevel    Triangles  Bytes   Error (pixels)  Choice\nhigh "))
      << text.out.toStdString();

  const CliResult json = run({"check", cli.path("cap.xml"), "--json", "--fit-weight=0.12"});
  const QJsonObject w = QJsonDocument::fromJson(json.out.toUtf8()).object()["fitWeight"].toObject();
  EXPECT_TRUE(w["reachable"].toBool());
  EXPECT_LE(w["weight"].toDouble(), 0.12);
  EXPECT_GT(w["pixels"].toDouble(), 0);
  ASSERT_EQ(w["levels"].toArray().size(), 4);
  EXPECT_LE(w["levels"][3]["triangles"].toInt(), w["levels"][2]["triangles"].toInt());

  const CliResult far = run({"check", cli.path("cap.xml"), "--json", "--fit-weight", "0.001"});
  const QJsonObject n = QJsonDocument::fromJson(far.out.toUtf8()).object()["fitWeight"].toObject();
  EXPECT_FALSE(n["reachable"].toBool());
  EXPECT_TRUE(n["pixels"].isNull());
  EXPECT_GT(n["weight"].toDouble(), 0.001);
  const CliResult farText = run({"check", cli.path("cap.xml"), "--fit-weight", "0.001"});
  EXPECT_TRUE(farText.out.contains(": not reachable; the cheapest fitted set weighs "))
      << farText.out.toStdString();

  EXPECT_EQ(run({"check", cli.path("cap.xml"), "--fit-weight", "heavy"}).code, 2);
}

}  // namespace
