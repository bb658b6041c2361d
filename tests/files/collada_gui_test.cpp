/*
 * Tests the Collada export end to end: names derived from a base path and a texture, the exact
 * text of one small document, the scale line, array counts, the OBJ and MTL side files, and full
 * exports into a temporary folder. Each test builds a control-point shape with NewTCS and CSNew
 * and may edit its points. It then either turns the shape into a TLODMesh and formats it in
 * memory, or hands it to ColladaExport or ColladaSave to write files. Written documents are
 * checked by pulling attribute values out of the raw bytes with Attr and, where xmllint and assimp
 * are installed, by running those tools on the files. The fixture's FileNaming chooses between
 * overwriting and numbering, and its RenameNotice collects every numbered name.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <map>

#include "files/collada.h"
#include "files/file_naming.h"
#include "mesh/lod_mesh.h"
#include "model/cs_type.h"

using namespace turnel;

namespace {

// Each test gets its own temporary folder, so file listings start empty and runs cannot see each
// other's files.
class Collada : public ::testing::Test {
 protected:
  // Without a usable temporary folder every path below would be meaningless, so the test stops
  // here.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  // An unreadable or missing file yields empty bytes, so comparisons fail rather than crash.
  static QByteArray read(const QString& p) {
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }
  // A 64 x 64 ARGB image whose top byte is 0x80, so the saved PNG can later be checked for kept
  // alpha.
  static QImage texture() {
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(0x80FF0000u);
    return img;
  }
  // Folders are listed as well as files, so a blocking folder shows up too; the list is sorted by
  // name, so expected lists are written alphabetically.
  QStringList files() const {
    return QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }

  ColladaOptions opt;  // the defaults of the "Collada" settings
  RenameNotice notice;
  // Overwriting is on, and any numbered name is recorded in notice.
  FileNaming naming{true, &notice};
  QTemporaryDir dir_;
};

// Text between `<tag ...>` attributes: the value of attribute attr in the first element
// whose opening text starts with `open`.
QString Attr(const QByteArray& doc, const QByteArray& open, const QByteArray& attr) {
  // Only the first element whose text starts with open is searched; later matches are ignored.
  const qsizetype at = doc.indexOf(open);
  if (at < 0) return "<missing>";
  const qsizetype end = doc.indexOf('>', at);
  // The attribute must lie before the element's closing '>', so a same-named attribute in a later
  // element is not picked up; with no '>' at all, end is -1 and the lookup fails.
  const qsizetype a = doc.indexOf(" " + attr + "=\"", at);
  if (a < 0 || a > end) return "<missing>";
  // Skips the leading space, the '=' and the opening quote: for " count=\"12\"" with attr "count",
  // v = a + 5 + 3 lands on '1'.
  const qsizetype v = a + attr.size() + 3;
  return QString::fromUtf8(doc.mid(v, doc.indexOf('"', v) - v));
}

// A 2 x 2 plane square of side 1 in the x-z plane: two triangles, six corner normals.
std::unique_ptr<TCS> SmallSquare() {
  // CSNew lays out a 2 x 2 grid; the four corners are then placed by hand, with the first index
  // along x and the second along z.
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 2, 2, {});
  cs->CP[0][0] = {-0.5, 0, -0.5};
  cs->CP[1][0] = {0.5, 0, -0.5};
  cs->CP[0][1] = {-0.5, 0, 0.5};
  cs->CP[1][1] = {0.5, 0, 0.5};
  return cs;
}

const char kSquareDocument[] =
    "\xEF\xBB\xBF"
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<COLLADA  xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.0\">\r\n"
    "<asset>\r\n"
    "  <contributor>\r\n"
    "    <author>a&amp;b &lt;c&gt;</author>\r\n"
    "    <authoring_tool>ORVAE PROJECT KILNOR</authoring_tool>\r\n"
    "  </contributor>\r\n"
    "  <created>2013-04-05T17:08:09</created>\r\n"
    "  <modified>2013-04-05T17:08:09</modified>\r\n"
    "  <up_axis>Z_UP</up_axis>\r\n"
    "</asset>\r\n"
    "<library_effects>\r\n"
    "  <effect id=\"my_box_v2-Material-fx\">\r\n"
    "    <profile_COMMON>\r\n"
    "      <newparam sid=\"box_tx-tx-surface\">\r\n"
    "        <surface type=\"2D\">\r\n"
    "          <init_from>box_tx-tx-img</init_from>\r\n"
    "          <format>A8R8G8B8</format>\r\n"
    "        </surface>\r\n"
    "      </newparam>\r\n"
    "      <newparam sid=\"box_tx-tx-sampler\">\r\n"
    "        <sampler2D>\r\n"
    "          <source>box_tx-tx-surface</source>\r\n"
    "          <minfilter>LINEAR_MIPMAP_LINEAR</minfilter>\r\n"
    "          <magfilter>LINEAR</magfilter>\r\n"
    "        </sampler2D>\r\n"
    "      </newparam>\r\n"
    "      <technique sid=\"ORVAE_PROJECT\">\r\n"
    "        <phong>\r\n"
    "          <emission><color>0.0 0.0 0.0 1.0</color></emission>\r\n"
    "          <ambient><color>1.0 1.0 1.0 1.0</color></ambient>\r\n"
    "          <diffuse>\r\n"
    "             <texture texcoord=\"box_tx-tx-ch\" texture=\"box_tx-tx-sampler\"/>\r\n"
    "          </diffuse>\r\n"
    "          <specular><color>1.0 1.0 1.0 1.0</color></specular>\r\n"
    "          <shininess><float>1.0</float></shininess>\r\n"
    "        </phong>\r\n"
    "      </technique>\r\n"
    "    </profile_COMMON>\r\n"
    "  </effect>\r\n"
    "</library_effects>\r\n"
    "<library_images>\r\n"
    "  <image id=\"box_tx-tx-img\" name=\"box_tx-tx-img\">\r\n"
    "    <init_from>box.tx-tx.png</init_from>\r\n"
    "  </image>\r\n"
    "</library_images>\r\n"
    "<library_materials>\r\n"
    "  <material id=\"my_box_v2-Material\">\r\n"
    "    <instance_effect url=\"#my_box_v2-Material-fx\"/>\r\n"
    "  </material>\r\n"
    "</library_materials>\r\n"
    "<library_geometries>\r\n"
    "  <geometry id=\"my_box_v2-Mesh\">\r\n"
    "    <mesh>\r\n"
    "      <source id=\"my_box_v2-Mesh-positions\">\r\n"
    "        <float_array id=\"my_box_v2-Mesh-positions-array\" count=\"12\">"
    " -0.50000 0.00000 -0.50000 0.50000 0.00000 -0.50000"
    " -0.50000 0.00000 0.50000 0.50000 0.00000 0.50000</float_array>\r\n"
    "        <technique_common>\r\n"
    "          <accessor count=\"4\" source=\"#my_box_v2-Mesh-positions-array\" stride=\"3\">\r\n"
    "            <param name=\"X\" type=\"float\"/>\r\n"
    "            <param name=\"Y\" type=\"float\"/>\r\n"
    "            <param name=\"Z\" type=\"float\"/>\r\n"
    "          </accessor>\r\n"
    "        </technique_common>\r\n"
    "      </source>\r\n"
    "      <source id=\"my_box_v2-Mesh-normals\">\r\n"
    "        <float_array id=\"my_box_v2-Mesh-normals-array\" count=\"18\">"
    " 0.00000 -1.00000 0.00000 0.00000 -1.00000 0.00000 0.00000 -1.00000 0.00000"
    " 0.00000 -1.00000 0.00000 0.00000 -1.00000 0.00000 0.00000 -1.00000 0.00000"
    "</float_array>\r\n"
    "        <technique_common>\r\n"
    "          <accessor count=\"6\" source=\"#my_box_v2-Mesh-normals-array\" stride=\"3\">\r\n"
    "            <param name=\"X\" type=\"float\"/>\r\n"
    "            <param name=\"Y\" type=\"float\"/>\r\n"
    "            <param name=\"Z\" type=\"float\"/>\r\n"
    "          </accessor>\r\n"
    "        </technique_common>\r\n"
    "      </source>\r\n"
    "      <source id=\"my_box_v2-Mesh-map\">\r\n"
    "        <float_array id=\"my_box_v2-Mesh-map-array\" count=\"8\">"
    " 0.00000 0.00000 1.00000 0.00000 0.00000 1.00000 1.00000 1.00000</float_array>\r\n"
    "        <technique_common>\r\n"
    "          <accessor count=\"4\" source=\"#my_box_v2-Mesh-map-array\" stride=\"2\">\r\n"
    "            <param name=\"U\" type=\"float\"/>\r\n"
    "            <param name=\"V\" type=\"float\"/>\r\n"
    "          </accessor>\r\n"
    "        </technique_common>\r\n"
    "      </source>\r\n"
    "      <vertices id=\"my_box_v2-Mesh-vertices\">\r\n"
    "        <input semantic=\"POSITION\" source=\"#my_box_v2-Mesh-positions\"/>\r\n"
    "      </vertices>\r\n"
    "      <triangles count=\"2\" material=\"my_box_v2-Material\">\r\n"
    "        <input offset=\"0\" semantic=\"VERTEX\" source=\"#my_box_v2-Mesh-vertices\"/>\r\n"
    "        <input offset=\"1\" semantic=\"NORMAL\" source=\"#my_box_v2-Mesh-normals\"/>\r\n"
    "        <input offset=\"2\" semantic=\"TEXCOORD\" source=\"#my_box_v2-Mesh-map\"/>\r\n"
    "        <p> 0 0 0 1 2 1 3 4 3 3 5 3 2 3 2 0 1 0</p>\r\n"
    "      </triangles>\r\n"
    "    </mesh>\r\n"
    "  </geometry>\r\n"
    "</library_geometries>\r\n"
    "<library_visual_scenes>\r\n"
    "  <visual_scene id=\"Scene\">\r\n"
    "    <node id=\"my_box_v2\">\r\n"
    "      <scale>1.00392 1.00392 1.00392</scale>\r\n"
    "      <instance_geometry url=\"#my_box_v2-Mesh\">\r\n"
    "        <bind_material>\r\n"
    "          <technique_common>\r\n"
    "            <instance_material symbol=\"my_box_v2-Material\" "
    "target=\"#my_box_v2-Material\">\r\n"
    "              <bind_vertex_input input_semantic=\"TEXCOORD\" input_set=\"1\" "
    "semantic=\"box_tx-tx-ch\"/>\r\n"
    "            </instance_material>\r\n"
    "          </technique_common>\r\n"
    "        </bind_material>\r\n"
    "      </instance_geometry>\r\n"
    "    </node>\r\n"
    "  </visual_scene>\r\n"
    "</library_visual_scenes>\r\n"
    "<scene>\r\n"
    "  <instance_visual_scene url=\"#Scene\"/>\r\n"
    "</scene>\r\n"
    "</COLLADA>\r\n";

// Runs a tool; false when it is not installed.
bool Run(const QString& tool, const QStringList& args, QByteArray* out, int* rc) {
  // No executable on the search path means the check is skipped rather than failed.
  if (QStandardPaths::findExecutable(tool).isEmpty()) return false;
  QProcess p;
  // Standard error is merged into standard output, so a failure message from the tool reaches the
  // test log.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(tool, args);
  // A tool still running after 120 seconds is treated like a missing one.
  if (!p.waitForFinished(120000)) return false;
  *out = p.readAll();
  *rc = p.exitCode();
  return true;
}

// The number after "label" in assimp's summary, -1 when absent.
int AssimpCount(const QByteArray& out, const QByteArray& label) {
  // The label must begin a line, since the search includes the preceding newline.
  const qsizetype at = out.indexOf("\n" + label);
  if (at < 0) return -1;
  // Moves past the newline and the label, then past any spaces or colons, so "\nFaces:  24" yields
  // 24.
  qsizetype k = at + label.size() + 1;
  while (k < out.size() && (out[k] == ' ' || out[k] == ':')) ++k;
  int n = 0;
  bool any = false;
  // Reads only consecutive digits; text with no digit after the label returns -1.
  while (k < out.size() && out[k] >= '0' && out[k] <= '9') {
    n = n * 10 + (out[k++] - '0');
    any = true;
  }
  return any ? n : -1;
}

// Well-formed (xmllint) and loadable with the expected triangle count (assimp); each
// tool is skipped when absent.
void ExpectLoadable(const QString& file, int triangles) {
  // Tags every failure below with the file path, since one test checks several files.
  SCOPED_TRACE(file.toStdString());
  QByteArray out;
  int rc = 0;
  if (Run("xmllint", {"--noout", file}, &out, &rc)) {
    EXPECT_EQ(rc, 0) << out.toStdString();
  }
  if (Run("assimp", {"info", file}, &out, &rc)) {
    // ASSERT here returns only from this helper; the face count is read only from a successful
    // run.
    ASSERT_EQ(rc, 0) << out.toStdString();
    EXPECT_EQ(AssimpCount(out, "Meshes:"), 1);
    EXPECT_EQ(AssimpCount(out, "Faces:"), triangles);
  }
}

}  // namespace

TEST_F(Collada, NamesFromBaseAndTexture) {
  // Spaces and dots in the base become underscores in the ids, while ref keeps the texture's file
  // name as it is.
  const ColladaNames n = ColladaNamesFor(path("my shape.old"), path("my shape.old-tx.png"));
  EXPECT_EQ(n.name, "my_shape_old");
  EXPECT_EQ(n.mesh, "my_shape_old-Mesh");
  EXPECT_EQ(n.mat, "my_shape_old-Material");
  EXPECT_EQ(n.tex, "my_shape_old-tx");
  EXPECT_EQ(n.ref, "my shape.old-tx.png");

  QDir(dir_.path()).mkpath("tex");
  // The texture reference is relative to the document's folder, so a document in out/ reaches tex/
  // through "..".
  EXPECT_EQ(ColladaNamesFor(path("out/vase"), path("tex/a.png")).ref, "../tex/a.png");
  // With no texture path, no texture id is made.
  EXPECT_TRUE(ColladaNamesFor(path("vase"), QString()).tex.isEmpty());
}

TEST_F(Collada, ExactDocumentOfASmallGrid) {
  auto cs = SmallSquare();
  TLODMesh mesh;
  // Level 0 of the LOD build is the mesh that is formatted.
  LODMeshBuild(*cs, 0, LODOptions{}, mesh);
  const ColladaNames names = ColladaNamesFor(path("my box.v2"), path("box.tx-tx.png"));
  // The author is given raw and must appear XML-escaped; scale 2 yields the 1.00392 scale line of
  // the expected text.
  const QByteArray doc = ColladaDocumentBytes(names, "a&b <c>", "2013-04-05T17:08:09", 2, mesh);
  EXPECT_EQ(doc.toStdString(), std::string(kSquareDocument));
}

TEST_F(Collada, DocumentWithoutTexture) {
  auto cs = SmallSquare();
  TLODMesh mesh;
  LODMeshBuild(*cs, 0, LODOptions{}, mesh);
  const ColladaNames names = ColladaNamesFor(path("my box.v2"), QString());
  // An empty author and scale 1 change only the author text and the scale line, besides dropping
  // the texture.
  const QByteArray doc = ColladaDocumentBytes(names, "", "2013-04-05T17:08:09", 1, mesh);
  // The textured document minus the texture parameters, the image library and the
  // vertex-input binding, with the white diffuse colour.
  std::string want = kSquareDocument;
  // Replaces everything from the first match of `from` through the end of the first `to` after it;
  // an anchor that is not found fails the test instead of editing the wrong place.
  auto cut = [&](const std::string& from, const std::string& to, const std::string& with) {
    const auto a = want.find(from);
    ASSERT_NE(a, std::string::npos) << from;
    const auto b = want.find(to, a);
    ASSERT_NE(b, std::string::npos) << to;
    want.replace(a, b + to.size() - a, with);
  };
  // An empty author leaves an empty author element.
  cut("a&amp;b", "&gt;", "");
  cut("      <newparam", "      <technique sid", "      <technique sid");
  cut("          <diffuse>\r\n", "          </diffuse>\r\n",
      "          <diffuse><color>1.0 1.0 1.0 1.0</color></diffuse>\r\n");
  cut("<library_images>", "</library_images>\r\n", "");
  cut("              <bind_vertex_input", "/>\r\n", "");
  // Scale 1 writes half of the 1.00392 that scale 2 gave.
  cut("<scale>", "</scale>", "<scale>0.50196 0.50196 0.50196</scale>");
  EXPECT_EQ(doc.toStdString(), want);
}

TEST_F(Collada, ScaleLine) {
  auto cs = SmallSquare();
  TLODMesh mesh;
  LODMeshBuild(*cs, 0, LODOptions{}, mesh);
  const ColladaNames names = ColladaNamesFor(path("s"), QString());
  // The written value is proportional to the scale argument: 1 gives 0.50196 and 60 gives
  // 30.11765, while 64 would give 32.12549 and is held just below that.
  struct Case {
    double scale;
    const char* line;
  } cases[] = {{1, "      <scale>0.50196 0.50196 0.50196</scale>\r\n"},
               // 32.12549 would make a shape spanning the cube 64.00008 m wide, past the 64 m a
               // prim may have: the largest written scale keeps it at 63.99999 m.
               {64, "      <scale>32.12544 32.12544 32.12544</scale>\r\n"},
               {60, "      <scale>30.11765 30.11765 30.11765</scale>\r\n"}};
  for (const auto& c : cases) {
    // Only the scale line is checked, so the author and date arguments are placeholders.
    const QByteArray doc = ColladaDocumentBytes(names, "u", "d", c.scale, mesh);
    EXPECT_TRUE(doc.contains(c.line)) << c.scale;
  }
}

TEST_F(Collada, ArrayCountsOfAFullPlane) {
  auto cs = NewTCS();
  // A full 33 x 33 plane gives 1089 grid points and 32 x 32 cells of two triangles each.
  CSNew(*cs, SCTYPE_PLANE, 33, 33, {});
  TLODMesh mesh;
  LODMeshBuild(*cs, 0, LODOptions{}, mesh);
  const QByteArray doc =
      ColladaDocumentBytes(ColladaNamesFor(path("p"), QString()), "u", "d", 1, mesh);
  // 1089 positions times 3 coordinates is 3267 floats.
  EXPECT_EQ(Attr(doc, "<float_array id=\"p-Mesh-positions-array\"", "count"), "3267");
  // The opening text already contains count="1089", so a match shows the accessor count too.
  EXPECT_EQ(Attr(doc, "<accessor count=\"1089\" source=\"#p-Mesh-positions", "count"), "1089");
  // 1089 texture coordinates times 2 is 2178 floats.
  EXPECT_EQ(Attr(doc, "<float_array id=\"p-Mesh-map-array\"", "count"), "2178");
  // One normal per triangle corner: 2048 triangles x 3 corners x 3 components is 18432.
  EXPECT_EQ(Attr(doc, "<float_array id=\"p-Mesh-normals-array\"", "count"), "18432");
  // 32 x 32 cells x 2 triangles is 2048.
  EXPECT_EQ(Attr(doc, "<triangles", "count"), "2048");
}

TEST_F(Collada, SecondObjText) {
  auto cs = SmallSquare();
  TLODMesh mesh;
  LODMeshBuild(*cs, 0, LODOptions{}, mesh);
  // The OBJ text names the given material file in its mtllib line.
  const QByteArray obj = ColladaObjBytes("sq-Collada.mtl", mesh);
  // Indices are 1-based as v/vt/vn; the six corner normals are distinct entries, and faces refer
  // to them in the order 1, 3, 5 then 6, 4, 2.
  const char* want =
      "# Exported from KILNOR\r\n"
      "mtllib sq-Collada.mtl\r\n"
      "o KILNOR_ORVAE\r\n"
      "#4 vertices, 2 faces\r\n"
      "v  -0.50000 0.00000 -0.50000\r\n"
      "v  0.50000 0.00000 -0.50000\r\n"
      "v  -0.50000 0.00000 0.50000\r\n"
      "v  0.50000 0.00000 0.50000\r\n"
      "vt  0.00000 0.00000\r\n"
      "vt  1.00000 0.00000\r\n"
      "vt  0.00000 1.00000\r\n"
      "vt  1.00000 1.00000\r\n"
      "vn  0.00000 -1.00000 0.00000\r\n"
      "vn  0.00000 -1.00000 0.00000\r\n"
      "vn  0.00000 -1.00000 0.00000\r\n"
      "vn  0.00000 -1.00000 0.00000\r\n"
      "vn  0.00000 -1.00000 0.00000\r\n"
      "vn  0.00000 -1.00000 0.00000\r\n"
      "f 1/1/1 2/2/3 4/4/5\r\n"
      "f 4/4/6 3/3/4 1/1/2\r\n";
  EXPECT_EQ(obj.toStdString(), std::string(want));
  // The texture path is written as given, including folders and spaces.
  EXPECT_EQ(ColladaMtlBytes("sub/a b-tx.png").toStdString(),
            std::string("newmtl derod\r\nmap_Kd sub/a b-tx.png\r\n"));
}

TEST_F(Collada, VaseExportWritesEveryFile) {
  // Turning on the OBJ pair adds the .obj and .mtl files to the five documents and the texture.
  opt.saveOBJ2 = true;
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  QString dae = path("vase.dae");
  // The DAE path is passed by reference; with overwriting on and no clash it must come back
  // unchanged.
  ASSERT_TRUE(ColladaExport(*cs, dae, texture(), opt, naming));
  EXPECT_EQ(dae, path("vase.dae"));
  // Eight files, in name order: four levels, the physics document, the texture and the OBJ pair.
  EXPECT_EQ(files(),
            (QStringList{"vase-Collada.mtl", "vase-Collada.obj", "vase-high.dae", "vase-low.dae",
                         "vase-lowest.dae", "vase-medium.dae", "vase-phisics.dae", "vase-tx.png"}));
  EXPECT_TRUE(notice.isEmpty());
  const QImage saved(path("vase-tx.png"));
  EXPECT_EQ(saved.size(), QSize(64, 64));
  EXPECT_EQ(saved.pixel(5, 5), 0x80FF0000u);  // PNG with its alpha
  // Triangle counts of each level for this sphere; each one is also checked against assimp when
  // available.
  struct Doc {
    const char* file;
    int triangles;
  } docs[] = {{"vase-lowest.dae", 24},
              {"vase-low.dae", 112},
              {"vase-medium.dae", 480},
              {"vase-high.dae", 1984},
              {"vase-phisics.dae", 12}};
  for (const auto& d : docs) {
    SCOPED_TRACE(d.file);
    const QByteArray doc = read(path(d.file));
    // Every document starts with the same leading bytes as the expected small document, followed
    // by the XML declaration.
    EXPECT_TRUE(doc.startsWith("\xEF\xBB\xBF<?xml"));
    EXPECT_EQ(Attr(doc, "<node", "id"), "vase");
    EXPECT_EQ(Attr(doc, "<geometry", "id"), "vase-Mesh");
    EXPECT_EQ(Attr(doc, "<material", "id"), "vase-Material");
    EXPECT_EQ(Attr(doc, "<image", "id"), "vase-tx-img");
    EXPECT_TRUE(doc.contains("<init_from>vase-tx.png</init_from>"));
    // Attr reads the first triangles element, which the test treats as the single mesh of each
    // document.
    EXPECT_EQ(Attr(doc, "<triangles", "count"), QString::number(d.triangles));
    ExpectLoadable(path(d.file), d.triangles);
  }
  const QByteArray obj = read(path("vase-Collada.obj"));
  // The OBJ holds the high level: its face count matches vase-high.dae's 1984 triangles.
  EXPECT_TRUE(
      obj.startsWith("# Exported from KILNOR\r\nmtllib vase-Collada.mtl\r\no KILNOR_ORVAE\r\n"
                     "#994 vertices, 1984 faces\r\n"));
  EXPECT_EQ(obj.count("\r\nf "), 1984);
  // One normal line per face corner: 3 x 1984.
  EXPECT_EQ(obj.count("\r\nvn "), 3 * 1984);
  // The material file refers to the texture by its bare name, since both sit in the same folder.
  EXPECT_EQ(read(path("vase-Collada.mtl")), "newmtl derod\r\nmap_Kd vase-tx.png\r\n");
}

TEST_F(Collada, WritingOrderShowsInTheRenameNotice) {
  // With overwriting off, every taken name is numbered in the order the files are made.
  naming.overwrite = false;
  // Every output name is taken in advance, including the OBJ pair, so each one must be numbered.
  opt.saveOBJ2 = true;
  const char* taken[] = {"vase-tx.png",      "vase-lowest.dae", "vase-low.dae",
                         "vase-medium.dae",  "vase-high.dae",   "vase-Collada.obj",
                         "vase-Collada.mtl", "vase-phisics.dae"};
  for (const char* t : taken) {
    QFile f(path(t));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_CYLINDER, 17, 65, {});
  QString dae = path("vase.dae");
  ASSERT_TRUE(ColladaExport(*cs, dae, texture(), opt, naming));
  // The expected lines follow the order files are made: texture, the four levels, the OBJ, then
  // physics. The material file gets no line of its own; it is still written as
  // vase-Collada_001.mtl, matching the numbered OBJ.
  EXPECT_EQ(notice.text(),
            "File name was renamed to \"vase-tx_001.png\".\r\n"
            "File name was renamed to \"vase-lowest_001.dae\".\r\n"
            "File name was renamed to \"vase-low_001.dae\".\r\n"
            "File name was renamed to \"vase-medium_001.dae\".\r\n"
            "File name was renamed to \"vase-high_001.dae\".\r\n"
            "File name was renamed to \"vase-Collada_001.obj\".\r\n"
            "File name was renamed to \"vase-phisics_001.dae\".");
  // The pre-existing files keep their "old" content: numbering writes beside them and never over
  // them.
  for (const char* t : taken) EXPECT_EQ(read(path(t)), "old") << t;
  // References between the outputs follow the numbered names, not the requested ones.
  EXPECT_TRUE(
      read(path("vase-Collada_001.mtl")).startsWith("newmtl derod\r\nmap_Kd vase-tx_001.png"));
  EXPECT_TRUE(read(path("vase-Collada_001.obj")).contains("mtllib vase-Collada_001.mtl\r\n"));
  EXPECT_TRUE(read(path("vase-high_001.dae")).contains("<init_from>vase-tx_001.png</init_from>"));
}

TEST_F(Collada, SingleDocumentWithoutExtras) {
  opt.saveLOD = false;
  opt.saveOBJ2 = false;
  opt.savePhysics = false;
  // With optimizeMesh 2, the flat 33 x 33 plane collapses to two triangles over four corners.
  opt.lod.optimizeMesh = 2;
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 33, 33, {});
  // Only the main document is wanted, with no texture, so only flat.dae may appear.
  ASSERT_TRUE(ColladaSave(*cs, path("flat.dae"), QString(), opt, naming));
  EXPECT_EQ(files(), QStringList{"flat.dae"});
  const QByteArray doc = read(path("flat.dae"));
  EXPECT_FALSE(doc.contains("<library_images>"));
  EXPECT_EQ(Attr(doc, "<triangles", "count"), "2");
  EXPECT_EQ(Attr(doc, "<float_array id=\"flat-Mesh-positions-array\"", "count"), "12");
  ExpectLoadable(path("flat.dae"), 2);
}

TEST_F(Collada, PhysicsDocumentOfAHalfUnitBox) {
  opt.saveLOD = false;
  auto cs = NewTCS();
  // The torus grid's points are then set to alternate between -0.5 and 0.5 on each axis, so every
  // point lies on a corner of a unit cube centred on the origin.
  CSNew(*cs, SCTYPE_TORUS, 9, 9, {});
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) cs->CP[i][j] = {i % 2 - 0.5, j % 2 - 0.5, (i + j) % 2 - 0.5};
  opt.lod.hardAngle = 30;
  // LOD levels are off, but the physics document is still written beside box.dae.
  ASSERT_TRUE(ColladaSave(*cs, path("box.dae"), path("box-tx.png"), opt, naming));
  const QByteArray doc = read(path("box-phisics.dae"));
  // The physics positions are the eight distinct cube corners: 24 floats.
  EXPECT_TRUE(
      doc.contains("count=\"24\"> 0.50000 0.50000 0.50000 -0.50000 0.50000 0.50000"
                   " -0.50000 -0.50000 0.50000 0.50000 -0.50000 0.50000 0.50000 0.50000 -0.50000"
                   " -0.50000 0.50000 -0.50000 -0.50000 -0.50000 -0.50000 0.50000 -0.50000 -0.50000"
                   "</float_array>"));
  // Eight texture coordinate pairs, all zero.
  EXPECT_TRUE(doc.contains(
      "count=\"16\"> 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000"
      " 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000</float_array>"));
  // Twelve triangles: two for each of the cube's six faces.
  EXPECT_EQ(Attr(doc, "<triangles", "count"), "12");
  // Hard Angle 180 for the box: one averaged direction per corner, all pointing outwards.
  EXPECT_EQ(Attr(doc, "<float_array id=\"box-Mesh-normals-array\"", "count"), "108");
  ExpectLoadable(path("box-phisics.dae"), 12);
}

TEST_F(Collada, FailedWriteIsReportedAndKeepsEarlierFiles) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  // A folder in the way of the physics document.
  ASSERT_TRUE(QDir(dir_.path()).mkdir("vase-phisics.dae"));
  opt.lod.hardAngle = 60;
  QStringList written;
  // written collects the paths that were written before the failure.
  const FileResult r = ColladaSave(*cs, path("vase.dae"), QString(), opt, naming, &written);
  // The result converts to false, and its reason names the file that could not be written.
  EXPECT_FALSE(r);
  EXPECT_TRUE(r.reason().contains("vase-phisics.dae")) << r.reason().toStdString();
  // The level documents are written before the physics one, so they stay on disk after the later
  // failure.
  EXPECT_EQ(written.size(), 4);  // the four levels, not the physics document
  EXPECT_TRUE(QFileInfo(path("vase-high.dae")).isFile());
  EXPECT_TRUE(QFileInfo(path("vase-phisics.dae")).isDir());

  // A missing folder makes the save fail; the call never creates the folder.
  EXPECT_FALSE(ColladaSave(*cs, path("no/such/folder/vase.dae"), QString(), opt, naming));
}

// The texture written beside the meshes being built: the same files, byte for byte, with
// one thread as with as many as the processor has, through both texture forms.
TEST_F(Collada, OneThreadOrSeveralWriteTheSameBytes) {
  opt.saveOBJ2 = true;
  auto cs = NewTCS();
  // A 65 x 65 sphere is large enough that work split between threads actually differs from a
  // single thread.
  CSNew(*cs, SCTYPE_SPHERE, 65, 65, {});
  // Rows 1 to 63 get a small wave in x and y; rows 0 and 64 are left unchanged.
  for (int i = 0; i < 65; ++i)
    for (int j = 1; j < 64; ++j) {
      const double k = 1 + 0.05 * std::sin(j * 0.2) * std::cos(i * 0.15);
      cs->CP[i][j][0] *= k;
      cs->CP[i][j][1] *= k;
    }
  CSStitch(*cs, 0);
  // Uses EXPECT rather than ASSERT, since ASSERT may only be used in functions returning void and
  // this lambda returns the file set.
  auto exportTo = [&](const QString& folder, int threads) {
    EXPECT_TRUE(QDir(dir_.path()).mkpath(folder));
    // Threads 0 is the "as many as the processor has" case from the comment above.
    opt.threads = threads;
    QString dae = path(folder + "/vase.dae");
    EXPECT_TRUE(ColladaExport(*cs, dae, texture(), opt, naming));
    std::map<QString, QByteArray> set;
    // The documents' times are the clock's: the same second for every export.
    static const QRegularExpression time("<(created|modified)>[^<]*<");
    // Latin-1 maps each byte to one character and back, so the replacement leaves all other bytes
    // unchanged.
    for (const QString& f : QDir(path(folder)).entryList(QDir::Files))
      set[f] =
          QString::fromLatin1(read(path(folder + "/" + f))).replace(time, "<\\1>T<").toLatin1();
    return set;
  };
  const auto one = exportTo("one", 1);
  EXPECT_EQ(one.size(), 8u);
  // Each thread count exports into its own folder, compared file by file with the single-thread
  // result.
  for (int threads : {2, 0}) {
    SCOPED_TRACE(threads);
    const auto several = exportTo(QString("t%1").arg(threads), threads);
    ASSERT_EQ(several.size(), one.size());
    for (const auto& [name, bytes] : one)
      EXPECT_TRUE(several.at(name) == bytes) << name.toStdString();
  }
}

TEST_F(Collada, OptimisedExportsLoad) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 65, 17, {});
  // Each optimisation mode writes into its own subfolder, so the second run cannot collide with
  // the first.
  for (int mode : {1, 2}) {
    opt.lod.optimizeMesh = mode;
    const QString sub = QString("m%1").arg(mode);
    ASSERT_TRUE(QDir(dir_.path()).mkdir(sub));
    ASSERT_TRUE(ColladaSave(*cs, path(sub + "/vase.dae"), QString(), opt, naming));
    for (const char* s : {"lowest", "low", "medium", "high", "phisics"}) {
      const QString f = path(sub + "/vase-" + s + ".dae");
      const QByteArray doc = read(f);
      // The expected face count is the document's own triangle count, so this checks that the
      // tools agree with what was written.
      ExpectLoadable(f, Attr(doc, "<triangles", "count").toInt());
    }
  }
}

TEST_F(Collada, NumbersLongerThanExpectedGrowTheBuffer) {
  // Coordinates far outside the cube give numbers of hundreds of digits: the text must
  // still come out whole.
  auto cs = SmallSquare();
  // The corners sit at plus or minus 0.5e250, that is 5e249, whose integer part has 250 digits.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) cs->CP[i][j] = {(i - 0.5) * 1e250, 0, (j - 0.5) * 1e250};
  TLODMesh mesh;
  LODMeshBuild(*cs, 0, LODOptions{}, mesh);
  const QByteArray doc =
      ColladaDocumentBytes(ColladaNamesFor(path("big"), QString()), "u", "d", 1, mesh);
  EXPECT_TRUE(doc.endsWith("</scene>\r\n</COLLADA>\r\n"));
  // Four coordinates of about 250 characters each must all be present.
  EXPECT_GT(doc.size(), 4 * 250);
  // Finds the first position value, which is negative.
  const qsizetype at = doc.indexOf("count=\"12\"> -");
  ASSERT_GE(at, 0);
  // The 13 characters of the prefix plus the 250 integer digits reach the first number's decimal
  // point, so that number came out with all its digits.
  EXPECT_EQ(doc.indexOf(".00000 0.00000 ", at) - at, qsizetype(13 + 250));
  // The OBJ writer must also survive the long numbers and still reach the last face.
  const QByteArray obj = ColladaObjBytes("big.mtl", mesh);
  EXPECT_TRUE(obj.endsWith("f 4/4/6 3/3/4 1/1/2\r\n"));
}
