// The upload check's pieces: the zero-area test, the node scale limit, the face split,
// the level sizes of small grids, and the Collada reader on small and broken documents.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "file_result_check.h"
#include "files/collada.h"
#include "mesh/lod_mesh.h"
#include "model/cs_type.h"
#include "upload/collada_check.h"
#include "upload/upload_check.h"

using namespace turnel;

namespace {

// Each case pairs three corners with the answer LODZeroArea must give: heights of 1e-9 and 1e-7
// over a unit edge fall on either side of its threshold, a 1e-6 triangle of good shape still has
// area, and the 1e250 corners check that a huge but well shaped triangle is not judged by an
// overflowed product.
TEST(UploadCheckPieces, ZeroAreaTriangles) {
  struct Case {
    TDbl3D a, b, c;
    bool zero;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, true},  // collinear
      {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, true},    // two corners coincide
      {{0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, true},
      {{0, 0, 0}, {1, 0, 0}, {0.5, 1e-9, 0}, true},  // height 1e-9 of a unit edge
      {{0, 0, 0}, {1, 0, 0}, {0.5, 1e-7, 0}, false},
      {{0, 0, 0}, {1e-6, 0, 0}, {0, 1e-6, 0}, false},         // tiny but well shaped
      {{-1e250, 0, 0}, {1e250, 0, 0}, {0, 1e250, 0}, false},  // huge, no overflow
      {{-1e250, 0, 0}, {1e250, 0, 0}, {0, 0, 0}, true},
  };
  // The message prints the third corner's x and y, which differ between every case, so a failure
  // names its case.
  for (const Case& c : cases)
    EXPECT_EQ(LODZeroArea(c.a, c.b, c.c), c.zero) << c.c[0] << " " << c.c[1];
}

// The expected scales must hold exactly, and a span of 1 + 0.99219 at the largest scale must stay
// inside 64: 1.99219 × 32.12544 comes to about 63.99998.
TEST(UploadCheckPieces, NodeScaleKeepsTheCubeWithin64Metres) {
  EXPECT_DOUBLE_EQ(ColladaNodeScale(1), 0.50196);
  EXPECT_DOUBLE_EQ(ColladaNodeScale(60), 30.11765);
  EXPECT_DOUBLE_EQ(ColladaNodeScale(64), 32.12544);
  EXPECT_LE((1.0 + 0.99219) * ColladaNodeScale(64), 64.0);

  // A plane spanning the whole cube, exported at the largest "Scale", as the check sees it.
  auto cs = NewTCS();
  // A flat 5 x 5 plane is the simplest shape whose box can reach the cube's full extent on x and
  // y.
  CSNew(*cs, SCTYPE_PLANE, 5, 5, {});
  // Points step in quarters from kCoordMin at index 0 to 1 at index 4 on x and y, with z left at
  // 0.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      cs->CP[i][j] = {kCoordMin + (1 - kCoordMin) * i / 4, kCoordMin + (1 - kCoordMin) * j / 4, 0};
  ColladaCheckOptions o;
  o.scale = 64;
  UploadSet set;
  ColladaCheckBuildSet(*cs, o, set);
  const UploadReport r = UploadCheck(set);
  // The high mesh must span at least 63.9999 on x: the plane fills nearly the whole cube, yet no
  // more than 64.
  EXPECT_GT(r.mesh[kUploadHigh].size[0], 63.9999);
  EXPECT_LE(r.mesh[kUploadHigh].size[0], 64.0);
  // A shape at the cube's limit must raise no finding at all.
  EXPECT_FALSE(r.needsAttention());
}

// Each case gives a grid and the point counts expected at levels 1 to 3; no expected level has
// fewer than 5 points a side or more than the level above, and a side of 5 stays 5 throughout.
TEST(UploadCheckPieces, SmallGridsKeepFourCellsASideAndNeverGrow) {
  struct Case {
    int i, j;
    std::array<int, 2> l1, l2, l3;
  } cases[] = {
      {9, 9, {5, 5}, {5, 5}, {5, 5}},     // was 5 x 5, 2 x 5 and 2 x 5: one column
      {33, 17, {17, 9}, {9, 5}, {5, 5}},  // was 3 x 5 at the lowest level
      {129, 5, {33, 5}, {9, 5}, {5, 5}},  // was 3 x 5 at the lowest level
      {5, 5, {5, 5}, {5, 5}, {5, 5}},     // was 5 x 5, 2 x 5 and 2 x 5
      {17, 5, {5, 5}, {5, 5}, {5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.i) + "x" + std::to_string(c.j));
    EXPECT_EQ(LODGridSize(c.i, c.j, 1), c.l1);
    EXPECT_EQ(LODGridSize(c.i, c.j, 2), c.l2);
    EXPECT_EQ(LODGridSize(c.i, c.j, 3), c.l3);
  }
}

// Every corner gets its own key, so the block holds 66,000 distinct vertices, more than the 65,532
// one face takes, and it must be split into two faces.
TEST(UploadCheckPieces, FacesSplitAfter65532DistinctVertices) {
  // A strip whose every corner is a vertex of its own: 3 x 22000 = 66000 corners.
  UploadSet set;
  UploadMesh& m = set.mesh[kUploadHigh];
  m.present = true;
  UploadBlock b;
  for (int t = 0; t < 22000; ++t) {
    for (int k = 0; k < 3; ++k) {
      m.positions.push_back({t * 1e-3, k * 1e-3, k == 1 ? 1e-3 : 0.0});
      b.corners.push_back(std::int32_t(m.positions.size() - 1));
      b.keys.push_back(UploadVertexKey(m.positions.back(), {0, 0, 1}, {0, 0}));
    }
  }
  m.blocks.push_back(b);
  EXPECT_EQ(UploadCheck(set).mesh[kUploadHigh].faces, 2);
  // Repeated vertices do not count twice: the same block over again stays one face each.
  b.keys.resize(3 * 21844);
  b.corners.resize(3 * 21844);
  m.blocks = {b, b};
  EXPECT_EQ(UploadCheck(set).mesh[kUploadHigh].faces, 2);
  // Nine one-face blocks make nine faces, which must give a too-many-faces warning as the first
  // finding.
  m.blocks.assign(9, b);
  const UploadReport nine = UploadCheck(set);
  EXPECT_EQ(nine.mesh[kUploadHigh].faces, 9);
  ASSERT_FALSE(nine.findings.empty());
  EXPECT_EQ(nine.findings[0].code, "too-many-faces");
  EXPECT_EQ(nine.findings[0].severity, UploadSeverity::Warning);
}

// With lower levels and physics turned off only the high mesh is built; its 257 × 257 = 66049 grid
// points exceed the 65532 of one face, and it must come to exactly two.
TEST(UploadCheckPieces, FullGridSphereMakesTwoFaces) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 257, 257, {});
  ColladaCheckOptions o;
  o.saveLOD = false;
  o.savePhysics = false;
  UploadSet set;
  ColladaCheckBuildSet(*cs, o, set);
  EXPECT_EQ(UploadCheck(set).mesh[kUploadHigh].faces, 2);
}

// Each test gets a fresh temporary directory; write puts a document there and returns its path,
// and a file that fails to open is reported but its path is still returned.
class ColladaCheckRead : public ::testing::Test {
 protected:
  QString write(const char* name, const QByteArray& text) {
    const QString p = dir_.filePath(QString::fromLatin1(name));
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return p;
  }
  QTemporaryDir dir_;
};

// Builds a COLLADA 1.4.1 document with one geometry "g" named "Shape" around the given mesh
// content, and a scene whose default node places #g; the asset text, if any, goes before the
// geometry library.
QByteArray Doc(const QByteArray& mesh,
               const QByteArray& scene = "<node id=\"n\"><instance_geometry url=\"#g\"/></node>",
               const QByteArray& asset = "") {
  return "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
         "version=\"1.4.1\">" +
         asset + "<library_geometries><geometry id=\"g\" name=\"Shape\"><mesh>" + mesh +
         "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"s\">" +
         scene + "</visual_scene></library_visual_scenes></COLLADA>";
}

// A unit square in the z = 0 plane: four positions, four texture coordinates and the vertices
// element "v" over the positions; callers add their own triangles or polylist after it.
const QByteArray kSquare =
    "<source id=\"p\"><float_array id=\"pa\" count=\"12\">0 0 0 1 0 0 1 1 0 0 1 0</float_array>"
    "<technique_common><accessor source=\"#pa\" count=\"4\" "
    "stride=\"3\"/></technique_common></source>"
    "<source id=\"t\"><float_array id=\"ta\" count=\"8\">0 0 1 0 1 1 0 1</float_array>"
    "<technique_common><accessor source=\"#ta\" count=\"4\" "
    "stride=\"2\"/></technique_common></source>"
    "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>";

TEST_F(ColladaCheckRead, PolylistFansTransformsAndUnits) {
  // One quadrangle as a polylist: two triangles; centimetres, scaled by 3 on x and moved.
  const QByteArray mesh =
      kSquare +
      "<polylist count=\"1\" material=\"m\"><input offset=\"0\" semantic=\"VERTEX\" source=\"#v\"/>"
      "<input offset=\"1\" semantic=\"TEXCOORD\" source=\"#t\" set=\"0\"/>"
      "<vcount>4</vcount><p>0 0 1 1 2 2 3 3</p></polylist>";
  // The node scales x by 3 before moving it by 5, then centimetres turn into metres: x from 0..1
  // becomes 5..8, that is 0.05..0.08 m, giving lo 0.05 and size 0.03, while y stays 0..1, that is
  // 0.01 m.
  const QString p =
      write("quad.dae", Doc(mesh,
                            "<node id=\"n\"><translate>5 0 0</translate><scale>3 1 1</scale>"
                            "<instance_geometry url=\"#g\"/></node>",
                            "<asset><unit meter=\"0.01\"/></asset>"));
  UploadMesh m;
  QString error;
  ASSERT_TRUE(Check(ColladaCheckReadDocument(p, m), &error)) << error.toStdString();
  EXPECT_EQ(m.geometry, "Shape");
  ASSERT_EQ(m.blocks.size(), 1u);
  // The four-corner polygon 0 1 2 3 is fanned from its first corner into (0, 1, 2) and (0, 2, 3).
  EXPECT_EQ(m.blocks[0].corners, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
  UploadSet set;
  set.mesh[kUploadHigh] = m;
  const UploadReport r = UploadCheck(set);
  EXPECT_EQ(r.mesh[kUploadHigh].triangles, 2);
  // Both triangles share one block and one material, so they make a single face.
  EXPECT_EQ(r.mesh[kUploadHigh].faces, 1);
  EXPECT_NEAR(r.mesh[kUploadHigh].lo[0], 0.05, 1e-12);
  EXPECT_NEAR(r.mesh[kUploadHigh].size[0], 0.03, 1e-12);
  EXPECT_NEAR(r.mesh[kUploadHigh].size[1], 0.01, 1e-12);
}

// Each document is broken in one way, and the error must contain the given fragment; the xml case
// is cut off mid-document, and the empty case has its geometry element removed.
TEST_F(ColladaCheckRead, BrokenDocumentsAreRefusedWithTheReason) {
  const QByteArray tri =
      "<triangles count=\"1\"><input offset=\"0\" semantic=\"VERTEX\" source=\"#v\"/><p>";
  struct Case {
    const char* name;
    QByteArray text;
    const char* reason;
  } cases[] = {
      {"index", Doc(kSquare + tri + "0 1 4</p></triangles>"), "an index lies outside its source"},
      {"negative", Doc(kSquare + tri + "0 -1 2</p></triangles>"),
       "an index lies outside its source"},
      {"partial", Doc(kSquare + tri + "0 1</p></triangles>"), "whole triangles"},
      {"number", Doc(kSquare + tri + "0 1 x</p></triangles>"), "not a whole number"},
      {"vcount",
       Doc(kSquare + "<polylist count=\"1\"><input offset=\"0\" semantic=\"VERTEX\" source=\"#v\"/>"
                     "<vcount>5</vcount><p>0 1 2 3</p></polylist>"),
       "<vcount> does not match <p>"},
      {"accessor",
       Doc("<source id=\"p\"><float_array id=\"pa\" count=\"3\">0 0 "
           "0</float_array><technique_common>"
           "<accessor source=\"#pa\" count=\"2\" stride=\"3\"/></technique_common></source>"
           "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>" +
           tri + "0 1 0</p></triangles>"),
       "missing or too short"},
      {"float",
       Doc("<source id=\"p\"><float_array id=\"pa\" count=\"3\">0 nan 0</float_array></source>"),
       "<float_array>"},
      {"xml", "<COLLADA><library_geometries>", "line"},
      {"empty", Doc("").replace("<geometry id=\"g\" name=\"Shape\"><mesh></mesh></geometry>", ""),
       "no <geometry>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UploadMesh m;
    QString error;
    // Each case is written under its own name, so no document overwrites another before it is
    // read.
    EXPECT_FALSE(Check(ColladaCheckReadDocument(write(c.name, c.text), m), &error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
  }
}

// Five documents are written: three of the vase set, including its physics one, and two of the
// single set; vase.dae itself is never written.
TEST_F(ColladaCheckRead, SetsAreFoundFromAnyMember) {
  const QByteArray mesh =
      kSquare +
      "<triangles count=\"2\"><input offset=\"0\" semantic=\"VERTEX\" source=\"#v\"/>"
      "<p>0 1 2 0 2 3</p></triangles>";
  // Every document holds the same two-triangle square, so only the file names decide which members
  // a set has.
  for (const char* f :
       {"vase-high.dae", "vase-low.dae", "vase-phisics.dae", "single.dae", "single-phisics.dae"})
    write(f, Doc(mesh));
  struct Case {
    const char* path;
    std::array<bool, kUploadMeshes> present;
    const char* title;
  } cases[] = {
      {"vase-low.dae",
       {true, false, true, false, true},
       "Upload check of vase-high.dae and 2 more files"},
      {"vase.dae",
       {true, false, true, false, true},
       "Upload check of vase-high.dae and 2 more files"},
      {"single.dae",
       {true, false, false, false, true},
       "Upload check of single.dae and 1 more files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    UploadSet set;
    QString error, title;
    // Reading from any member, or from the set's bare name, must find the same members and give a
    // title naming the first one found and how many more there are.
    ASSERT_TRUE(Check(ColladaCheckReadSet(dir_.filePath(c.path), set, &title), &error))
        << error.toStdString();
    for (int k = 0; k < kUploadMeshes; ++k)
      EXPECT_EQ(set.mesh[std::size_t(k)].present, c.present[std::size_t(k)]) << k;
    EXPECT_EQ(title.toStdString(), c.title);
  }
  UploadSet set;
  QString error;
  // With no document of that name in the directory, reading must fail and pass the system's
  // message on.
  EXPECT_FALSE(Check(ColladaCheckReadSet(dir_.filePath("none.dae"), set), &error));
  EXPECT_TRUE(error.contains("No such file or directory")) << error.toStdString();
}

}  // namespace
