// The readers behind the pre-upload check on documents made to break them: elements
// inside number lists, accessors that reach past their data or overflow, transforms and
// units that overflow, deep nesting, geometry placed or reused many times, data read
// again and again, and keys chosen to collide in the face split. Each small document
// ends in a refusal that names the file and the limit, or in a report, at once.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "file_result_check.h"
#include "files/gltf_format.h"
#include "files/gltf_read.h"
#include "upload/collada_check.h"
#include "upload/gltf_check.h"
#include "upload/upload_check.h"
#include "upload/upload_weight.h"

using namespace turnel;

namespace {

class HostileFile : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString p = dir_.filePath(name);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return p;
  }
  // The Collada document text, written as name.dae, is refused with reason, naming the file.
  void expectColladaRefused(const char* name, const QByteArray& text, const char* reason) {
    SCOPED_TRACE(name);
    const QString path = write(QString::fromLatin1(name) + ".dae", text);
    UploadMesh m;
    QString error;
    EXPECT_FALSE(Check(ColladaCheckReadDocument(path, m), &error));
    EXPECT_TRUE(error.startsWith('"' + path + "\": ")) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(reason))) << error.toStdString();
    EXPECT_FALSE(m.present);
  }
  QTemporaryDir dir_;
};

// --- Collada ---------------------------------------------------------------------------

QByteArray Doc(const QByteArray& geometries, const QByteArray& scene,
               const QByteArray& asset = "") {
  return "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\">" + asset + "<library_geometries>" +
         geometries + "</library_geometries><library_visual_scenes><visual_scene id=\"s\">" +
         scene + "</visual_scene></library_visual_scenes></COLLADA>";
}

// A unit square of two triangles; accessor and <p> may be given.
QByteArray Square(const QByteArray& id = "g",
                  const QByteArray& accessor = "source=\"#pa\" count=\"4\" stride=\"3\"",
                  const QByteArray& p = "0 1 2 0 2 3", const QByteArray& array = "pa") {
  QByteArray floats;
  if (array == "pa")
    floats = "<float_array id=\"pa\" count=\"12\">0 0 0 1 0 0 1 1 0 0 1 0</float_array>";
  return "<geometry id=\"" + id + "\" name=\"Shape\"><mesh><source id=\"" + id + "p\">" + floats +
         "<technique_common><accessor " + accessor +
         "/></technique_common></source>"
         "<vertices id=\"" +
         id + "v\"><input semantic=\"POSITION\" source=\"#" + id +
         "p\"/>"
         "</vertices><triangles count=\"2\"><input offset=\"0\" semantic=\"VERTEX\" source=\"#" +
         id + "v\"/><p>" + p + "</p></triangles></mesh></geometry>";
}

const QByteArray kPlaced = "<node id=\"n\"><instance_geometry url=\"#g\"/></node>";

QByteArray Repeat(const QByteArray& s, int n) {
  QByteArray out;
  out.reserve(s.size() * n);
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

TEST_F(HostileFile, ColladaDocumentsThatAskTooMuchAreRefused) {
  const QByteArray deep =
      Repeat("<node>", 300) + "<instance_geometry url=\"#g\"/>" + Repeat("</node>", 300);
  // A geometry of 2,000 triangles placed 10,000 times: 20 million triangles.
  const QByteArray manyTriangles = Repeat("0 1 2 ", 2000);
  // 2,000 geometries that read one array of 100,000 positions, each its own copy.
  QByteArray shared = "<geometry id=\"big\"><mesh><source id=\"bigp\"><float_array id=\"pa\">" +
                      Repeat("0 ", 300000) +
                      "</float_array><technique_common><accessor source=\"#pa\" "
                      "count=\"100000\" stride=\"3\"/></technique_common></source></mesh>"
                      "</geometry>";
  for (int k = 0; k < 2000; ++k)
    shared += Square("s" + QByteArray::number(k), "source=\"#pa\" count=\"100000\" stride=\"3\"",
                     "0 1 2", "");
  struct Case {
    const char* name;
    QByteArray text;
    const char* reason;
  } cases[] = {
      {"p-child",
       Doc(Square("g", "source=\"#pa\" count=\"4\" stride=\"3\"", "0 1 <b/> 2"), kPlaced),
       "<p> holds an element <b>"},
      {"matrix-child",
       Doc(Square(),
           "<node><matrix>1 0 0 0 <x>0</x> 1 0 0 0 0 1 0 0 0 0 1</matrix>"
           "<instance_geometry url=\"#g\"/></node>"),
       "<matrix> holds an element <x>"},
      {"offset-2^63",
       Doc(Square("g", "source=\"#pa\" count=\"4\" stride=\"3\" offset=\"9223372036854775800\""),
           kPlaced),
       "offset 9223372036854775800, count 4, stride 3) reaches past the 12 values"},
      {"count-times-stride",
       Doc(Square("g", "source=\"#pa\" count=\"4611686018427387904\" stride=\"4\""), kPlaced),
       "reaches past the 12 values"},
      {"index-too-large",
       Doc(Square("g", "source=\"#pa\" count=\"4\" stride=\"3\"", "0 1 4294967298"), kPlaced),
       "an index in <p> is not a whole number within 2147483647"},
      {"unit-infinite", Doc(Square(), kPlaced, "<asset><unit meter=\"1e999\"/></asset>"),
       "<unit meter=\"1e999\"> is not a positive finite number"},
      {"unit-nan", Doc(Square(), kPlaced, "<asset><unit meter=\"nan\"/></asset>"),
       "<unit meter=\"nan\">"},
      {"unit-zero", Doc(Square(), kPlaced, "<asset><unit meter=\"0\"/></asset>"),
       "<unit meter=\"0\">"},
      {"unit-overflows", Doc(Square(), kPlaced, "<asset><unit meter=\"1e308\"/></asset>"),
       "geometry \"g\" is placed beyond 1e+300 m"},
      {"matrix-overflows",
       Doc(Square(),
           "<node><scale>1e200 1 1</scale><node><scale>1e200 1 1</scale>"
           "<instance_geometry url=\"#g\"/></node></node>"),
       "the transform of a <node> is not finite (<scale> overflows)"},
      {"instances-overflow",
       Doc(Square(),
           "<node><scale>1e200 1 1</scale><instance_geometry url=\"#g\"/></node>"
           "<node><scale>1e200 1 1</scale><instance_geometry url=\"#g\"/></node>",
           "<asset><unit meter=\"1e200\"/></asset>"),
       "geometry \"g\" is placed beyond 1e+300 m"},
      {"deep", Doc(Square(), deep), "elements nested deeper than 256"},
      {"placed-triangles",
       Doc(Square("g", "source=\"#pa\" count=\"4\" stride=\"3\"", manyTriangles),
           Repeat(kPlaced, 10000)),
       "the scene places more than 16777216 triangles (geometry \"g\" has 2000, placed 10000 "
       "times)"},
      {"shared-array", Doc(shared, ""), "more positions than its bytes hold"},
  };
  for (const Case& c : cases) expectColladaRefused(c.name, c.text, c.reason);
}

TEST_F(HostileFile, ColladaGeometryPlacedManyTimesIsReadOnce) {
  // 10,000 placements of one square: 5,000 moved along x, 5,000 turned a quarter round z
  // (which takes the square to x in [-1, 0]).
  const QByteArray scene =
      Repeat("<node><translate>2 0 0</translate><instance_geometry url=\"#g\"/></node>", 5000) +
      Repeat("<node><rotate>0 0 1 90</rotate><instance_geometry url=\"#g\"/></node>", 5000);
  const QString path = write("placed.dae", Doc(Square(), scene));
  UploadSet set;
  QString error;
  ASSERT_TRUE(Check(ColladaCheckReadDocument(path, set.mesh[kUploadHigh]), &error))
      << error.toStdString();
  const UploadMesh& m = set.mesh[kUploadHigh];
  EXPECT_EQ(m.positions.size(), 4u);
  ASSERT_EQ(m.blocks.size(), 1u);
  ASSERT_EQ(m.parts.size(), 1u);
  EXPECT_EQ(m.parts[0].placements.size(), 10000u);
  const UploadReport r = UploadCheck(set);
  const UploadMeshReport& high = r.mesh[kUploadHigh];
  EXPECT_EQ(high.triangles, 20000);
  EXPECT_EQ(high.faces, 10000);
  EXPECT_NEAR(high.lo[0], -1, 1e-12);
  EXPECT_NEAR(high.hi[0], 3, 1e-12);
  EXPECT_NEAR(high.size[1], 1, 1e-12);
}

TEST_F(HostileFile, ColladaLongListsAreReadWhole) {
  // 90,000 positions of numbers of every length, so that the pieces the text is read in
  // cut numbers in two; the triangle uses the first, a middle and the last position.
  QByteArray floats;
  const int n = 90000;
  for (int k = 0; k < n; ++k) {
    floats += QByteArray::number(k % 7 == 0 ? -1.25 : 0.5 + (k % 1000) * 1e-4, 'g', 3 + k % 12);
    floats += k % 5 == 0 ? "\n" : " ";
    floats += QByteArray::number(k % 7 == 0 ? -1.25 : 0.5) + ' ';
    floats += QByteArray::number(k == n - 1 ? 4.5 : double(k % 3)) + (k % 3 == 0 ? "\t" : " ");
  }
  const QByteArray geometry =
      "<geometry id=\"g\"><mesh><source id=\"gp\"><float_array id=\"pa\">" + floats +
      "</float_array><technique_common><accessor source=\"#pa\" count=\"" + QByteArray::number(n) +
      "\" stride=\"3\"/></technique_common></source><vertices id=\"gv\"><input "
      "semantic=\"POSITION\" source=\"#gp\"/></vertices><triangles count=\"1\"><input "
      "offset=\"0\" semantic=\"VERTEX\" source=\"#gv\"/><p>0 44444 " +
      QByteArray::number(n - 1) + "</p></triangles></mesh></geometry>";
  UploadSet set;
  QString error;
  ASSERT_TRUE(Check(
      ColladaCheckReadDocument(write("long.dae", Doc(geometry, kPlaced)), set.mesh[kUploadHigh]),
      &error))
      << error.toStdString();
  EXPECT_EQ(set.mesh[kUploadHigh].positions.size(), 3u);  // only the ones used
  const UploadReport r = UploadCheck(set);
  // Position 0 is (-1.25, -1.25, 0), 44444 is (0.5444, 0.5, 2), 89999 (-1.25, -1.25, 4.5).
  EXPECT_EQ(r.mesh[kUploadHigh].lo, (TDbl3D{-1.25, -1.25, 0}));
  EXPECT_NEAR(r.mesh[kUploadHigh].hi[0], 0.5444, 1e-12);
  EXPECT_EQ(r.mesh[kUploadHigh].hi[1], 0.5);
  EXPECT_EQ(r.mesh[kUploadHigh].hi[2], 4.5);
}

// A polylist square whose <vcount> and <input> may be given.
QByteArray Polylist(const QByteArray& vcount, const QByteArray& input = "offset=\"0\"") {
  return "<geometry id=\"g\"><mesh><source id=\"gp\"><float_array id=\"pa\">0 0 0 1 0 0 1 1 0 "
         "0 1 0</float_array><technique_common><accessor source=\"#pa\" count=\"4\" "
         "stride=\"3\"/></technique_common></source><vertices id=\"gv\"><input "
         "semantic=\"POSITION\" source=\"#gp\"/></vertices><polylist count=\"1\"><input " +
         input + " semantic=\"VERTEX\" source=\"#gv\"/><vcount>" + vcount +
         "</vcount><p>0 1 2 3</p></polylist></mesh></geometry>";
}

// What would make the XML reader slow is refused before it reaches it (many attributes,
// namespace declarations, a document type); numbers in attributes are numbers or errors;
// a <vcount> of the smallest int32 is refused without overflowing.
TEST_F(HostileFile, ColladaMarkupAndAttributesAreStrict) {
  QByteArray attributes = "<extra";
  for (int k = 0; k < 30000; ++k) attributes += " a" + QByteArray::number(k) + "=\"1\"";
  attributes += "/>";
  QByteArray namespaces;
  for (int k = 0; k < 300; ++k) namespaces += "<extra xmlns:n" + QByteArray::number(k) + "=\"u\"/>";
  struct Case {
    const char* name;
    QByteArray text;
    const char* reason;
  } cases[] = {
      {"attributes", Doc(Square() + attributes, kPlaced),
       "an element has more than 256 attributes (line 1)"},
      {"namespaces", Doc(Square(), kPlaced, namespaces), "more than 256 namespace declarations"},
      {"doctype",
       "<?xml version=\"1.0\"?><!DOCTYPE COLLADA [<!ATTLIST node a CDATA \"1\">]>" +
           Doc(Square(), kPlaced).mid(21),
       "a document type declaration"},
      {"nul", Doc(Square(), kPlaced).replace("<library_geometries>", QByteArray("<a>\0</a>", 8)),
       "the document holds a NUL byte"},
      {"vcount-min", Doc(Polylist("-2147483648"), kPlaced), "<vcount> does not match <p>"},
      {"accessor-offset-3x",
       Doc(Square("g", "source=\"#pa\" count=\"4\" stride=\"3\" offset=\"3x\""), kPlaced),
       "an <accessor> has a bad count, stride or offset (count=\"4\" stride=\"3\" offset=\"3x\")"},
      {"accessor-offset-1e9",
       Doc(Square("g", "source=\"#pa\" count=\"4\" stride=\"3\" offset=\"1e9\""), kPlaced),
       "offset=\"1e9\""},
      {"accessor-count-empty", Doc(Square("g", "source=\"#pa\" count=\"\" stride=\"3\""), kPlaced),
       "an <accessor> has a bad count"},
      {"input-offset-x", Doc(Polylist("4", "offset=\"x\""), kPlaced),
       "an <input> has a bad offset (offset=\"x\"; at most 64)"},
      {"input-set-x", Doc(Polylist("4", "offset=\"0\" set=\"0.5\""), kPlaced),
       "an <input> has a bad set (set=\"0.5\")"},
  };
  for (const Case& c : cases) expectColladaRefused(c.name, c.text, c.reason);

  // What only looks like attributes is none: "=" in values, comments, CDATA and
  // processing instructions; spaces round a number and a plus sign are allowed.
  const QByteArray many(1000, '=');
  const QByteArray quiet =
      Doc(Square("g", "source=\"#pa\" count=\" 4 \" stride=\"+3\" offset=\"0\""),
          "<!--" + many + "--><?pi " + many + "?><node name=\"" + many +
              "\"><instance_geometry url=\"#g\"/></node><extra><![CDATA[" + many +
              "]]></extra>");
  UploadMesh m;
  QString error;
  ASSERT_TRUE(Check(ColladaCheckReadDocument(write("quiet.dae", quiet), m), &error))
      << error.toStdString();
  EXPECT_EQ(m.positions.size(), 4u);
}

// --- glTF ------------------------------------------------------------------------------

QByteArray U32(std::uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

QByteArray Glb(const QJsonObject& json, const QByteArray& bin) {
  QByteArray j = QJsonDocument(json).toJson(QJsonDocument::Compact);
  while (j.size() % 4) j += ' ';
  QByteArray b = bin;
  while (b.size() % 4) b += '\0';
  const std::uint32_t total = std::uint32_t(12 + 8 + j.size() + 8 + b.size());
  return U32(kGlbMagic) + U32(2) + U32(total) + U32(std::uint32_t(j.size())) + U32(kGlbChunkJson) +
         j + U32(std::uint32_t(b.size())) + U32(kGlbChunkBin) + b;
}

// A square: 4 positions (bytes 0..47), then 6 unsigned short indices (48..59).
QByteArray SquareBin() {
  const float p[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::uint16_t i[6] = {0, 1, 2, 0, 2, 3};
  return QByteArray(reinterpret_cast<const char*>(p), sizeof p) +
         QByteArray(reinterpret_cast<const char*>(i), sizeof i);
}

// The square's document; edit changes its JSON before it is written.
template <typename Edit>
QByteArray SquareGlb(Edit edit, const QByteArray& bin = SquareBin()) {
  QJsonObject j{
      {"asset", QJsonObject{{"version", "2.0"}}},
      {"scenes", QJsonArray{QJsonObject{{"nodes", QJsonArray{0}}}}},
      {"nodes", QJsonArray{QJsonObject{{"mesh", 0}, {"name", "n"}}}},
      {"meshes",
       QJsonArray{QJsonObject{
           {"name", "m"},
           {"primitives", QJsonArray{QJsonObject{{"attributes", QJsonObject{{"POSITION", 0}}},
                                                 {"indices", 1}}}}}}},
      {"accessors",
       QJsonArray{
           QJsonObject{
               {"bufferView", 0}, {"componentType", kGlFloat}, {"count", 4}, {"type", "VEC3"}},
           QJsonObject{{"bufferView", 1},
                       {"componentType", kGlUnsignedShort},
                       {"count", 6},
                       {"type", "SCALAR"}}}},
      {"bufferViews",
       QJsonArray{QJsonObject{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 48}},
                  QJsonObject{{"buffer", 0}, {"byteOffset", 48}, {"byteLength", 12}}}},
      {"buffers", QJsonArray{QJsonObject{{"byteLength", bin.size()}}}},
  };
  edit(j);
  return Glb(j, bin);
}

// Sets j[array][k][key] = v.
void Set(QJsonObject& j, const char* array, int k, const char* key, const QJsonValue& v) {
  QJsonArray a = j[array].toArray();
  QJsonObject o = a[k].toObject();
  o[key] = v;
  a[k] = o;
  j[array] = a;
}

QJsonArray Nodes(int n, const QJsonObject& node) {
  QJsonArray a;
  for (int k = 0; k < n; ++k) a.append(node);
  return a;
}

QJsonArray Indices(int n) {
  QJsonArray a;
  for (int k = 0; k < n; ++k) a.append(k);
  return a;
}

TEST_F(HostileFile, GltfDocumentsThatAskTooMuchAreRefused) {
  // 100 meshes, each its own node, all reading one accessor of 200,000 positions.
  QByteArray big(200000 * 12, '\0');
  const QByteArray manyMeshes = SquareGlb(
      [](QJsonObject& j) {
        QJsonArray meshes, nodes;
        for (int k = 0; k < 100; ++k) {
          meshes.append(QJsonObject{
              {"primitives", QJsonArray{QJsonObject{{"attributes", QJsonObject{{"POSITION", 0}}},
                                                    {"indices", 1}}}}});
          nodes.append(QJsonObject{{"mesh", k}});
        }
        j["meshes"] = meshes;
        j["nodes"] = nodes;
        j["scenes"] = QJsonArray{QJsonObject{{"nodes", Indices(100)}}};
        Set(j, "accessors", 0, "count", 200000);
        Set(j, "bufferViews", 0, "byteLength", 200000 * 12);
        Set(j, "bufferViews", 1, "byteOffset", 200000 * 12);
      },
      big.replace(0, 60, SquareBin()).append(SquareBin().mid(48)));
  // A mesh of 1,000 triangles drawn by 20,000 nodes: 20 million triangles.
  QByteArray thousand(1000 * 6, '\0');
  const QByteArray manyNodes = SquareGlb(
      [](QJsonObject& j) {
        j["nodes"] = Nodes(20000, QJsonObject{{"mesh", 0}});
        j["scenes"] = QJsonArray{QJsonObject{{"nodes", Indices(20000)}}};
        Set(j, "accessors", 1, "count", 3000);
        Set(j, "bufferViews", 1, "byteLength", 6000);
      },
      SquareBin().left(48) + thousand);
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"stride-positions", SquareGlb([](QJsonObject& j) {
         Set(j, "bufferViews", 0, "byteStride", 1099511627776.0);
         Set(j, "accessors", 0, "count", 2147483648.0);
       }),
       "accessor 0 has a byte stride of 1099511627776 (12 to 252 bytes)"},
      {"count-positions", SquareGlb([](QJsonObject& j) {
         Set(j, "bufferViews", 0, "byteStride", 252);
         Set(j, "accessors", 0, "count", 2147483648.0);
       }),
       "accessor 0 (offset 0, count 2147483648, stride 252) reaches past the end of its buffer "
       "view of 48 bytes"},
      {"stride-indices", SquareGlb([](QJsonObject& j) {
         Set(j, "bufferViews", 1, "byteStride", 4294967296.0);
         Set(j, "accessors", 1, "count", 17179869184.0);
       }),
       "accessor 1 has a byte stride of 4294967296"},
      {"offset-indices",
       SquareGlb([](QJsonObject& j) { Set(j, "accessors", 1, "byteOffset", 9e14); }),
       "accessor 1 (offset 900000000000000, count 6, stride 2) reaches past"},
      {"node-overflows", SquareGlb([&](QJsonObject& j) {
         j["nodes"] = QJsonArray{
             QJsonObject{{"scale", QJsonArray{1e200, 1, 1}}, {"children", QJsonArray{1}}},
             QJsonObject{{"mesh", 0}, {"scale", QJsonArray{1e200, 1, 1}}}};
       }),
       "the transform of node 1 is not finite"},
      {"beyond-float", SquareGlb([](QJsonObject& j) {
         Set(j, "nodes", 0, "scale", QJsonArray{1e39, 1, 1});
       }),
       "mesh 0 is placed beyond the range of single-precision coordinates"},
      {"beyond-range", SquareGlb([&](QJsonObject& j) {
         j["nodes"] = Nodes(2, QJsonObject{{"mesh", 0}, {"scale", QJsonArray{1e301, 1, 1}}});
         j["scenes"] = QJsonArray{QJsonObject{{"nodes", Indices(2)}}};
       }),
       "mesh 0 is placed beyond 1e+300 m"},
      {"many-nodes", manyNodes,
       "the scene places more than 16777216 triangles (mesh 0 has 1000, drawn by 20000 nodes)"},
      {"many-meshes", manyMeshes, "the document reads more vertices than its binary chunk holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = write(QString::fromLatin1(c.name) + ".glb", c.bytes);
    UploadMesh m;
    QString error;
    EXPECT_FALSE(Check(GltfCheckReadDocument(path, m), &error));
    EXPECT_TRUE(error.startsWith('"' + path + "\": ")) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
    EXPECT_FALSE(m.present);
  }
}

TEST_F(HostileFile, GltfMeshesAndAccessorsReusedManyTimesAreReadOnce) {
  // 10,000 nodes draw the square, half of them turned a quarter round z; its mesh has
  // 100 primitives that all read the same accessors, in two materials.
  const QByteArray bytes = SquareGlb([](QJsonObject& j) {
    QJsonArray nodes = Nodes(5000, QJsonObject{{"mesh", 0}, {"translation", QJsonArray{2, 0, 0}}});
    const double h = std::sqrt(0.5);
    for (int k = 0; k < 5000; ++k)
      nodes.append(QJsonObject{{"mesh", 0}, {"rotation", QJsonArray{0, 0, h, h}}});
    j["nodes"] = nodes;
    j["scenes"] = QJsonArray{QJsonObject{{"nodes", Indices(10000)}}};
    QJsonArray prims;
    for (int k = 0; k < 100; ++k)
      prims.append(QJsonObject{
          {"attributes", QJsonObject{{"POSITION", 0}}}, {"indices", 1}, {"material", k % 2}});
    Set(j, "meshes", 0, "primitives", prims);
    j["materials"] = QJsonArray{QJsonObject{{"name", "a"}}, QJsonObject{{"name", "b"}}};
  });
  const QString path = write("reused.glb", bytes);
  GltfScene scene;
  QString error;
  ASSERT_TRUE(Check(GltfRead(path, scene), &error)) << error.toStdString();
  ASSERT_EQ(scene.meshes.size(), 1u);
  EXPECT_EQ(scene.meshes[0].positions.size(), 4u);
  EXPECT_EQ(scene.meshes[0].triangles.size(), 2u);
  EXPECT_EQ(scene.meshes[0].primitives.size(), 100u);
  EXPECT_EQ(scene.meshes[0].placements.size(), 10000u);

  UploadSet set;
  ASSERT_TRUE(Check(GltfCheckReadDocument(path, set.mesh[kUploadHigh]), &error))
      << error.toStdString();
  ASSERT_EQ(set.mesh[kUploadHigh].blocks.size(), 1u);
  EXPECT_EQ(set.mesh[kUploadHigh].blocks[0].repeats.size(), 99u);
  const UploadReport report = UploadCheck(set);
  const UploadMeshReport& high = report.mesh[kUploadHigh];
  EXPECT_EQ(high.triangles, 2 * 100 * 10000);
  EXPECT_EQ(high.materials, 2);
  EXPECT_NEAR(high.lo[0], -1, 1e-6);
  EXPECT_NEAR(high.hi[0], 3, 1e-6);
  EXPECT_NEAR(high.size[2], 1, 1e-6);  // the document's y, turned +Z up as the uploader does
  // A million faces are not one model: no weight, and no block built for each copy.
  EXPECT_FALSE(report.weighed);
}

// --- The face split ----------------------------------------------------------------------

TEST(HostileKeys, KeysThatShareTheirLowBitsSplitFacesAtOnce) {
  // 66,000 distinct keys whose low 47 bits are all zero: a table that takes its slot from
  // the key's own bits puts them all in one run and walks it whole for every key.
  UploadSet set;
  UploadMesh& m = set.mesh[kUploadHigh];
  m.present = true;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  UploadBlock b;
  for (std::uint64_t k = 0; k < 66000; ++k) {
    b.corners.push_back(std::int32_t(k % 3));
    b.keys.push_back((k + 1) << 47);
  }
  m.blocks.push_back(b);
  EXPECT_EQ(UploadCheck(set).mesh[kUploadHigh].faces, 2);
}

// Equal keys are one vertex only when the values are equal too: with every key the same
// (a hash that collides on everything), welding and the face split come out as they
// would with keys that never collide.
TEST(HostileKeys, EqualKeysOfDifferentVerticesAreNotWelded) {
  constexpr std::int32_t kDistinct = kUploadFaceVertices + 1;
  UploadSet set;
  UploadMesh& m = set.mesh[kUploadHigh];
  m.present = true;
  for (std::int32_t v = 0; v < kDistinct; ++v) m.positions.push_back({double(v), double(v % 7), 0});
  UploadBlock b;
  // 21,845 triangles: every position once, then the first two again.
  for (std::int32_t k = 0; k < 3 * 21845; ++k) {
    const std::int32_t at = k % kDistinct;
    b.corners.push_back(at);
    b.keys.push_back(42);
    b.normals.push_back({0, 0, 1});
    b.uvs.push_back({0, at % 2 == 0 ? 0.0 : 1.0});
  }
  m.blocks.push_back(b);
  const UploadReport r = UploadCheck(set);
  EXPECT_EQ(r.mesh[kUploadHigh].faces, 2);
  EXPECT_EQ(r.mesh[kUploadHigh].splitFaces, 1);
  ASSERT_TRUE(r.weighed);
  const std::vector<UploadFace> faces = UploadFacesBuild(m);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(r.mesh[kUploadHigh].weldedVertices,
            std::int64_t(faces[0].positions.size() + faces[1].positions.size()));
  // Each face holds each of its vertices once, with the values of its corners.
  for (const UploadFace& f : faces) {
    std::set<std::pair<double, double>> seen;
    for (const TDbl3D& p : f.positions) EXPECT_TRUE(seen.insert({p[0], p[1]}).second);
    EXPECT_LE(f.positions.size(), std::size_t(kUploadFaceVertices));
  }
  // 65,532 in the first face, the last position and the first two again in the second.
  EXPECT_EQ(r.mesh[kUploadHigh].weldedVertices, kDistinct + 2);

  // Six vertices of two triangles, one key for all: six welded vertices, and a corner that
  // repeats a vertex (the same values) is welded to it.
  UploadMesh six;
  six.present = true;
  six.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  UploadBlock c;
  c.corners = {0, 1, 2, 3, 4, 5, 0, 1, 2};
  c.keys.assign(9, 7);
  c.normals.assign(9, TDbl3D{0, 0, 1});
  c.uvs.assign(9, TDbl2D{0, 0});
  six.blocks.push_back(c);
  const std::vector<UploadFace> welded = UploadFacesBuild(six);
  ASSERT_EQ(welded.size(), 1u);
  EXPECT_EQ(welded[0].positions.size(), 6u);
  EXPECT_EQ(welded[0].indices, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 0, 1, 2}));
}

// --- Weighing -----------------------------------------------------------------------------

// A block deflated a slice at a time is the block deflated whole; a deadline that has
// passed stops it, and the level is then late.
TEST(HostileWeight, DeflatingStopsAtTheDeadline) {
  std::mt19937 random(5);
  QByteArray raw;
  for (int k = 0; k < 300000; ++k) raw += char(k % 97 == 0 ? random() % 256 : (k / 7) % 13);
  EXPECT_EQ(UploadBlockDeflatedSize(raw, UploadWeighClock::time_point::max()),
            UploadBlockDeflate(raw).size());
  EXPECT_EQ(UploadBlockDeflatedSize(raw), UploadBlockDeflate(raw).size());
  const auto past = UploadWeighClock::now() - std::chrono::seconds(1);
  EXPECT_EQ(UploadBlockDeflatedSize(raw, past), -1);
  UploadMesh m;
  m.present = true;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  UploadBlock b;
  b.corners = {0, 1, 2};
  b.keys = {1, 2, 3};
  b.normals.assign(3, TDbl3D{0, 0, 1});
  b.uvs.assign(3, TDbl2D{0, 0});
  m.blocks.push_back(b);
  EXPECT_TRUE(UploadLevelWeightMeasure(m, past).late);
  const UploadLevelWeight w = UploadLevelWeightMeasure(m, UploadWeighClock::time_point::max());
  EXPECT_FALSE(w.late);
  EXPECT_EQ(w.blockBytes, UploadLevelWeightMeasure(m).blockBytes);
}

// A set whose blocks would take more than kUploadWeighMaxBytes is not weighed, and the
// report says so: a warning (so the CLI's exit status is 3), the reason in the text.
TEST(HostileWeight, ASetTooLargeToWeighSaysSo) {
  UploadSet set;
  UploadMesh& m = set.mesh[kUploadHigh];
  m.present = true;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  UploadBlock b;
  const std::int32_t triangles = 600000;  // drawn 8 times: 4.8 million, 29 MB of indices
  for (std::int32_t t = 0; t < triangles; ++t)
    for (std::int32_t c = 0; c < 3; ++c) b.corners.push_back((t + c) % 4);
  b.keys.resize(b.corners.size());
  b.normals.assign(b.corners.size(), TDbl3D{0, 0, 1});
  b.uvs.assign(b.corners.size(), TDbl2D{0, 0});
  for (std::size_t k = 0; k < b.corners.size(); ++k)
    b.keys[k] = UploadVertexKey(m.positions[std::size_t(b.corners[k])], b.normals[k], b.uvs[k]);
  m.blocks.push_back(std::move(b));
  UploadPart part{0, 1, {}};
  for (int k = 0; k < 8; ++k) part.placements.push_back({1, 0, 0, double(k), 0, 1, 0, 0, 0, 0, 1, 0});
  m.parts.push_back(part);
  const UploadReport r = UploadCheck(set);
  EXPECT_EQ(r.mesh[kUploadHigh].faces, 8);
  EXPECT_FALSE(r.weighed);
  EXPECT_EQ(r.notWeighed, "its blocks would take 36 MB, more than the 32 MB weighed at most");
  EXPECT_TRUE(r.needsAttention());
  ASSERT_EQ(r.count(UploadSeverity::Warning), 1);
  EXPECT_EQ(r.findings[0].code, "not-weighed");
  EXPECT_TRUE(UploadReportText(r, "t").contains(
      "Download weight  not estimated: its blocks would take 36 MB"));
  EXPECT_EQ(UploadWeightScaleOf(r).reason, r.notWeighed);
}

// One face of 64 vertices and 75,000 triangles of shuffled indices (451 KB), drawn 8
// times: level 9 compares short repeats thousands of times over. Its check ends within the
// weighing bound, and either weighs the set or says it did not.
TEST_F(HostileFile, AFaceOfShuffledIndicesDrawnEightTimes) {
  std::mt19937 random(34);
  constexpr int kVertices = 64, kTriangles = 75000;
  QByteArray bin;
  for (int v = 0; v < 3 * kVertices; ++v) {
    const float c = float(random() % 1000) / 1000.0f;
    bin.append(reinterpret_cast<const char*>(&c), 4);
  }
  for (int k = 0; k < 3 * kTriangles; ++k) {
    const auto i = std::uint16_t(random() % kVertices);
    bin.append(reinterpret_cast<const char*>(&i), 2);
  }
  const QByteArray bytes = SquareGlb(
      [&](QJsonObject& j) {
        j["nodes"] = Nodes(8, QJsonObject{{"mesh", 0}});
        j["scenes"] = QJsonArray{QJsonObject{{"nodes", Indices(8)}}};
        Set(j, "accessors", 0, "count", kVertices);
        Set(j, "accessors", 1, "count", 3 * kTriangles);
        Set(j, "bufferViews", 0, "byteLength", 12 * kVertices);
        Set(j, "bufferViews", 1, "byteOffset", 12 * kVertices);
        Set(j, "bufferViews", 1, "byteLength", 6 * kTriangles);
      },
      bin);
  const QString path = write("shuffled.glb", bytes);
  UploadSet set;
  QString error;
  ASSERT_TRUE(Check(GltfCheckReadDocument(path, set.mesh[kUploadHigh]), &error))
      << error.toStdString();
  const UploadReport r = UploadCheck(set);
  EXPECT_EQ(r.mesh[kUploadHigh].faces, 8);
  if (r.weighed) {
    EXPECT_GT(r.mesh[kUploadHigh].blockBytes, 0);
  } else {
    EXPECT_EQ(r.notWeighed,
              QStringLiteral("weighing took longer than %1 s").arg(kUploadWeighSeconds));
    EXPECT_TRUE(r.needsAttention());
  }
}

}  // namespace
