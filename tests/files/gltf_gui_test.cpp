#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "file_result_check.h"
#include "files/collada.h"
#include "files/file_naming.h"
#include "files/gltf.h"
#include "files/gltf_read.h"
#include "gltf_check.h"
#include "mesh/lod_mesh.h"
#include "model/cs_type.h"

using namespace turnel;
using gltf_check::Json;

namespace {

class Gltf : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }
  static QByteArray Png() {
    QImage img(64, 32, QImage::Format_ARGB32);
    img.fill(0xFF3060C0u);
    img.setPixel(0, 0, 0x80FF0000u);
    QByteArray png;
    EXPECT_TRUE(GltfPngBytes(img, png));
    return png;
  }

  QTemporaryDir dir_;
};

// A 2 x 2 plane square: x from -0.5 to 0.5, y from -0.25 to 0.25, z from 0 to 1 (the
// height), two triangles.
std::unique_ptr<TCS> Square() {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 2, 2, {});
  cs->CP[0][0] = {-0.5, -0.25, 0};
  cs->CP[1][0] = {0.5, -0.25, 0};
  cs->CP[0][1] = {-0.5, 0.25, 1};
  cs->CP[1][1] = {0.5, 0.25, 1};
  return cs;
}

int UsedTriangles(const TLODMesh& m) {
  int n = 0;
  for (const auto& f : m.F) n += f.isUse;
  return n;
}

// Runs a tool; false when it is not installed.
bool RunTool(const QString& tool, const QStringList& args, QByteArray* out) {
  if (QStandardPaths::findExecutable(tool).isEmpty()) return false;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(tool, args);
  if (!p.waitForFinished(300000)) return false;
  *out = p.readAll();
  return p.exitCode() == 0;
}

// The number after "label" in assimp's summary, -1 when absent.
int AssimpCount(const QByteArray& out, const QByteArray& label) {
  const qsizetype at = out.indexOf("\n" + label);
  if (at < 0) return -1;
  return out.mid(at + label.size() + 1).trimmed().split('\n').front().split(' ').front().toInt();
}

}  // namespace

// Every field of a document, on a grid small enough to check by hand: names, the +Y up
// frame at the Collada scale, the flipped texture rows, unit normals, exact bounds,
// 16-bit indices, the material and the embedded PNG.
TEST_F(Gltf, DocumentOfASmallGrid) {
  auto cs = Square();
  TLODMesh mesh;
  LODMeshBuild(*cs, 0, LODOptions{180, 0}, mesh);
  ASSERT_EQ(UsedTriangles(mesh), 2);
  GltfWork work;
  const QByteArray png = Png();
  const QByteArray glb = GltfDocumentBytes("my_box", png, 2, mesh, work);

  ASSERT_EQ(gltf_check::U32(glb, 0), 0x46546C67u);
  EXPECT_EQ(gltf_check::U32(glb, 4), 2u);
  EXPECT_EQ(gltf_check::U32(glb, 8), std::uint32_t(glb.size()));
  EXPECT_EQ(glb.size() % 4, 0);
  const QJsonObject j = Json(glb);
  EXPECT_EQ(j["asset"]["version"].toString(), "2.0");
  EXPECT_EQ(j["nodes"][0]["name"].toString(), "my_box");
  EXPECT_FALSE(j["nodes"][0].toObject().contains("scale"));  // the scale is in the positions
  EXPECT_EQ(j["meshes"][0]["name"].toString(), "my_box-Mesh");
  const QJsonObject mat = j["materials"][0].toObject();
  EXPECT_EQ(mat["name"].toString(), "my_box-Material");
  EXPECT_EQ(mat["pbrMetallicRoughness"]["metallicFactor"].toDouble(-1), 0);
  EXPECT_EQ(mat["pbrMetallicRoughness"]["roughnessFactor"].toDouble(-1), 1);
  EXPECT_EQ(j["materials"].toArray().size(), 1);
  const QImage img = gltf_check::BaseColorImage(glb);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(64, 32));
  EXPECT_EQ(img.pixel(0, 0), 0x80FF0000u);
  EXPECT_EQ(j["accessors"][3]["componentType"].toInt(), 5123);

  GltfScene scene;
  QString error;
  ASSERT_TRUE(Check(GltfParse(glb, scene), &error)) << error.toStdString();
  ASSERT_EQ(scene.meshes.size(), 1u);
  const GltfMeshData& m = scene.meshes[0];
  EXPECT_EQ(m.nodeName, "my_box");
  EXPECT_EQ(m.materials, QStringList{"my_box-Material"});
  ASSERT_EQ(m.primitives.size(), 1u);
  EXPECT_EQ(m.primitives[0].material, "my_box-Material");
  EXPECT_EQ(m.primitives[0].triangles, 2u);
  EXPECT_TRUE(m.textured);
  ASSERT_EQ(m.triangles.size(), 2u);
  ASSERT_EQ(m.positions.size(), 4u);  // corners shared: one normal (Hard Angle 180)
  const float s = float(ColladaNodeScale(2));
  // Grid point (q, r) at (x, y, z) is (x, z, -y)·s with texture row 1 - r.
  for (std::size_t k = 0; k < 4; ++k) {
    const auto& p = m.positions[k];
    const auto& t = m.uvs[k];
    const int q = t[0] > 0.5f, r = t[1] < 0.5f;
    EXPECT_FLOAT_EQ(p[0], float(s * (q ? 0.5 : -0.5)));
    EXPECT_FLOAT_EQ(p[1], float(s * (r ? 1.0 : 0.0)));
    EXPECT_FLOAT_EQ(p[2], float(-s * (r ? 0.25 : -0.25)));
    EXPECT_NEAR(std::hypot(m.normals[k][0], m.normals[k][1], m.normals[k][2]), 1.0, 1e-6);
  }
  // The square leans back: its normal points at -y of the shape, glTF +Z, and up.
  EXPECT_GT(m.normals[0][2], 0.5f);
  EXPECT_GT(m.normals[0][1], 0.1f);
  // The triangles keep the Collada winding: their normal agrees with the vertex normals.
  const auto& tri = m.triangles[0];
  const auto &a = m.positions[tri[0]], &b = m.positions[tri[1]], &c = m.positions[tri[2]];
  const float cy = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
  EXPECT_GT(cy * m.normals[0][1], 0);

  const QJsonArray min = j["accessors"][0]["min"].toArray(),
                   max = j["accessors"][0]["max"].toArray();
  EXPECT_EQ(min, (QJsonArray{double(-s * 0.5f), 0.0, double(-s * 0.25f)}));
  EXPECT_EQ(max, (QJsonArray{double(s * 0.5f), double(s), double(s * 0.25f)}));
}

// Corners with their own normal (a crease) or texture coordinate (a seam) are their own
// vertices; everything else is shared, and indices widen only past 65535 vertices.
TEST_F(Gltf, VerticesAndIndexWidth) {
  struct Case {
    TScType type;
    int side;
    int level;
    double hardAngle;
    int vertices;  // -1: not checked
    int componentType;
  };
  const Case cases[] = {
      // 33 x 33 torus, smooth: 1024 welded points, the seam rows and columns twice.
      {SCTYPE_TORUS, 33, 0, 180, 33 * 33, 5123},
      // A hard angle of 0 splits the corners of differently oriented triangles; each cell
      // of the torus is a flat trapezoid, so 4 vertices per cell.
      {SCTYPE_TORUS, 33, 0, 0, 4 * 1024, 5123},
      {SCTYPE_SPHERE, 257, 0, 75, -1, 5125},
      {SCTYPE_SPHERE, 257, 1, 75, -1, 5123},
      {SCTYPE_PLANE, 129, 0, 75, 129 * 129, 5123},
      {SCTYPE_PLANE, 257, 0, 75, 257 * 257, 5125},
  };
  TLODMesh mesh;
  LODWork lod;
  GltfWork work;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.side << " level " << c.level);
    auto cs = NewTCS();
    CSNew(*cs, c.type, c.side, c.side, {});
    LODMeshBuild(*cs, c.level, LODOptions{c.hardAngle, 0}, mesh, lod);
    const QByteArray glb = GltfDocumentBytes("n", QByteArray(), 1, mesh, work);
    const QJsonObject j = Json(glb);
    const int nv = j["accessors"][0]["count"].toInt();
    if (c.vertices >= 0) {
      EXPECT_EQ(nv, c.vertices);
    }
    EXPECT_EQ(j["accessors"][3]["componentType"].toInt(), c.componentType);
    EXPECT_EQ(c.componentType == 5125, nv > 65535);
    EXPECT_EQ(j["accessors"][3]["count"].toInt(), 3 * UsedTriangles(mesh));
    EXPECT_FALSE(j.contains("images"));  // no texture, no image
  }
}

// The set: the uploader's names and order, node names with the level's suffix and the same
// mesh and material names in every file, numbered names with "File OverWrite" off, and
// the triangle counts of the Collada documents.
TEST_F(Gltf, SetOfDocuments) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  const QByteArray png = Png();
  GltfOptions all;
  QStringList written;
  ASSERT_TRUE(GltfSave(*cs, path("my vase.v1.glb"), png, all, FileNaming{}, &written));
  EXPECT_EQ(written, (QStringList{path("my vase.v1_LOD0.glb"), path("my vase.v1_LOD1.glb"),
                                  path("my vase.v1_LOD2.glb"), path("my vase.v1.glb"),
                                  path("my vase.v1_PHYS.glb")}));
  // The plan names the same files, the main one first.
  EXPECT_EQ(
      GltfFileNames(path("my vase.v1.glb"), all),
      (QStringList{path("my vase.v1.glb"), path("my vase.v1_LOD2.glb"), path("my vase.v1_LOD1.glb"),
                   path("my vase.v1_LOD0.glb"), path("my vase.v1_PHYS.glb")}));
  const char* nodes[] = {"my_vase_v1_LOD0", "my_vase_v1_LOD1", "my_vase_v1_LOD2", "my_vase_v1",
                         "my_vase_v1_PHYS"};
  std::array<TLODMesh, 4> levels;  // what the Collada export writes
  LODWork lod;
  LODMeshSetBuild(*cs, all.lod, levels, lod);
  for (int k = 0; k < written.size(); ++k) {
    GltfScene scene;
    QString error;
    ASSERT_TRUE(Check(GltfRead(written[k], scene), &error)) << error.toStdString();
    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_EQ(scene.meshes[0].nodeName, nodes[k]);
    EXPECT_EQ(scene.meshes[0].meshName, "my_vase_v1-Mesh");
    EXPECT_EQ(scene.meshes[0].materials, QStringList{"my_vase_v1-Material"});
    // The uploader takes the texture from the high level: only its document embeds it,
    // every other one names the same material.
    EXPECT_EQ(scene.meshes[0].textured, k == 3) << k;
    if (k < 4) {
      EXPECT_EQ(int(scene.meshes[0].triangles.size()), UsedTriangles(levels[std::size_t(3 - k)]))
          << k;
    } else {
      EXPECT_EQ(scene.meshes[0].triangles.size(), 12u);
    }
  }

  GltfOptions one;
  one.saveLOD = false;
  one.savePhysics = false;
  EXPECT_EQ(GltfFileNames(path("solo.glb"), one), QStringList{path("solo.glb")});
  QStringList solo;
  ASSERT_TRUE(GltfSave(*cs, path("solo.glb"), png, one, FileNaming{}, &solo));
  EXPECT_EQ(solo, QStringList{path("solo.glb")});

  RenameNotice notice;
  QStringList numbered;
  QString chosen = path("solo.glb");
  ASSERT_TRUE(GltfExport(*cs, chosen, QImage(), one, FileNaming{false, &notice}, &numbered));
  EXPECT_EQ(chosen, path("solo.glb"));
  EXPECT_EQ(numbered, QStringList{path("solo_001.glb")});
  EXPECT_TRUE(notice.text().contains("solo_001.glb"));
  GltfScene scene;
  ASSERT_TRUE(GltfRead(path("solo_001.glb"), scene));
  // Names come from the set's base (the save picks one free base for the whole set).
  EXPECT_EQ(scene.meshes[0].nodeName, "solo");
  EXPECT_FALSE(scene.meshes[0].textured);
  EXPECT_EQ(files().size(), 7);
}

// Numbers are written the same under a locale with a decimal comma.
TEST_F(Gltf, BytesDoNotDependOnTheLocale) {
  auto cs = Square();
  TLODMesh mesh;
  LODMeshBuild(*cs, 0, LODOptions{}, mesh);
  GltfWork work;
  const QByteArray plain = GltfDocumentBytes("l", QByteArray(), 1.5, mesh, work);
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const char* cLocale = std::setlocale(LC_NUMERIC, nullptr);
  const std::string savedC = cLocale ? cLocale : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // when installed
  const QByteArray german = GltfDocumentBytes("l", QByteArray(), 1.5, mesh, work);
  std::setlocale(LC_NUMERIC, savedC.c_str());
  QLocale::setDefault(saved);
  EXPECT_EQ(german, plain);
  EXPECT_TRUE(Json(plain)["accessors"][0]["max"][0].toDouble() > 0.37);  // 0.5 * 1.5 * 128 / 255
}

TEST_F(Gltf, WriteErrorNamesTheFile) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 9, 9, {});
  ASSERT_TRUE(QDir(dir_.path()).mkdir("v_LOD1.glb"));
  QStringList written;
  const FileResult r =
      GltfSave(*cs, path("v.glb"), QByteArray(), GltfOptions{}, FileNaming{}, &written);
  EXPECT_FALSE(r);
  EXPECT_TRUE(r.reason().contains("v_LOD1.glb")) << r.reason().toStdString();
  EXPECT_EQ(written, QStringList{path("v_LOD0.glb")});
  EXPECT_EQ(files(), QStringList{"v_LOD0.glb"});  // written before the failure
}

// A grid whose points all coincide has no triangle: the document is a node alone.
TEST_F(Gltf, EmptyMeshIsANodeAlone) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 5, 5, {});
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) cs->CP[i][j] = {0.1, 0.1, 0.1};
  TLODMesh mesh;
  LODMeshBuild(*cs, 0, LODOptions{}, mesh);
  ASSERT_EQ(UsedTriangles(mesh), 0);
  GltfWork work;
  const QByteArray glb = GltfDocumentBytes("e", Png(), 1, mesh, work);
  const QJsonObject j = Json(glb);
  EXPECT_EQ(j["nodes"][0]["name"].toString(), "e");
  EXPECT_FALSE(j.contains("meshes"));
  EXPECT_FALSE(j.contains("buffers"));
  GltfScene scene;
  EXPECT_TRUE(GltfParse(glb, scene));
  EXPECT_TRUE(scene.meshes.empty());
}

// An export whose meshes would have no triangle says why and writes nothing at all, the
// texture included: points that all coincide (every level empty), or a shape flat on two
// axes within the physics test's limit (levels with triangles, a box without).
TEST_F(Gltf, ExportWithoutTrianglesWritesNothing) {
  auto point = NewTCS();
  CSNew(*point, SCTYPE_PLANE, 9, 9, {});
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) point->CP[i][j] = {0.1, 0.1, 0.1};
  auto needle = NewTCS();
  CSNew(*needle, SCTYPE_PLANE, 9, 9, {});
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) needle->CP[i][j] = {i / 8.0 - 0.5, j * 1.1e-5, 0};
  const QImage texture = QImage(64, 64, QImage::Format_ARGB32);
  struct Case {
    const TCS* cs;
    bool physics;
    const char* reason;  // empty: exported
  } cases[] = {
      {point.get(), true, "Nothing to export: the shape has no triangle"},
      {point.get(), false, "Nothing to export: the shape has no triangle"},
      {needle.get(), true, "Nothing to export as the physics shape: the shape is flat on two axes"},
      {needle.get(), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reason << " " << c.physics);
    for (const bool gltf : {false, true}) {
      QDir(dir_.path()).removeRecursively();
      QDir().mkpath(dir_.path());
      QString chosen = path("e.dae");
      QStringList written;
      FileResult r = FileResult::Ok();
      if (gltf) {
        GltfOptions o;
        o.savePhysics = c.physics;
        r = GltfExport(*c.cs, chosen, texture, o, FileNaming{}, &written);
      } else {
        ColladaOptions o;
        o.savePhysics = c.physics;
        r = ColladaExport(*c.cs, chosen, texture, o, FileNaming{}, &written);
      }
      if (*c.reason == 0) {
        EXPECT_TRUE(r.ok()) << r.reason().toStdString();
        continue;
      }
      EXPECT_FALSE(r.ok());
      EXPECT_TRUE(r.reason().startsWith(c.reason)) << r.reason().toStdString();
      EXPECT_TRUE(r.reason().endsWith("No file was written.")) << r.reason().toStdString();
      EXPECT_TRUE(written.isEmpty());
      EXPECT_EQ(files(), QStringList{});
    }
  }
}

// The reader trusts nothing: each damaged copy of a good document is refused with a
// reason, never read in part.
TEST_F(Gltf, ReaderRefusesDamagedDocuments) {
  auto cs = Square();
  TLODMesh mesh;
  LODMeshBuild(*cs, 0, LODOptions{}, mesh);
  GltfWork work;
  const QByteArray good = GltfDocumentBytes("d", QByteArray(), 1, mesh, work);
  const qsizetype jsonLen = gltf_check::U32(good, 12);
  const qsizetype bin = 20 + jsonLen + 8;
  auto withJson = [&](const QByteArray& from, const QByteArray& to) {
    QByteArray json = good.mid(20, jsonLen);
    EXPECT_TRUE(json.contains(from)) << from.toStdString();
    json.replace(from, to);
    while (json.size() % 4) json.append(' ');
    QByteArray b = good.left(12) + good.mid(12, 8) + json + good.mid(20 + jsonLen);
    const std::uint32_t len = std::uint32_t(json.size()), total = std::uint32_t(b.size());
    std::memcpy(b.data() + 12, &len, 4);
    std::memcpy(b.data() + 8, &total, 4);
    return b;
  };
  QByteArray badIndex = good;
  const QJsonObject j = Json(good);
  const int idxAt = j["bufferViews"][3]["byteOffset"].toInt();
  badIndex[bin + idxAt] = char(0x7F);  // vertex 127 of 4
  QByteArray badMagic = good;
  badMagic[0] = 'x';
  QByteArray longHeader = good;
  const std::uint32_t tooLong = std::uint32_t(good.size() + 4);
  std::memcpy(longHeader.data() + 8, &tooLong, 4);

  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"magic", badMagic},
      {"truncated", good.left(good.size() - 8)},
      {"length", longHeader},
      {"index past the end", badIndex},
      {"json", withJson("\"asset\"", "\"asset\"]")},
      {"version", withJson("\"2.0\"", "\"1.0\"")},
      {"view past the chunk", withJson("\"byteLength\":48,", "\"byteLength\":4800,")},
      {"accessor count", withJson("\"count\":4,", "\"count\":4000,")},
      {"component type", withJson("\"componentType\":5126", "\"componentType\":5120")},
      {"missing mesh", withJson("\"mesh\":0", "\"mesh\":7")},
      {"node cycle", withJson("\"mesh\":0", "\"mesh\":0,\"children\":[0]")},
      {"points", withJson("\"mode\":4", "\"mode\":0")},
  };
  GltfScene scene;
  QString error;
  ASSERT_TRUE(Check(GltfParse(good, scene), &error)) << error.toStdString();
  for (const auto& c : cases) {
    error.clear();
    EXPECT_FALSE(Check(GltfParse(c.bytes, scene), &error)) << c.what;
    EXPECT_FALSE(error.isEmpty()) << c.what;
    EXPECT_TRUE(scene.meshes.empty()) << c.what;
  }
}

// Every document of every type at 4 x 4, 32 x 32 and (sampled) 256 x 256 faces, with and
// without vertex optimisation: 0 errors and 0 warnings from the Khronos validator, and
// assimp reads each with the triangle count of its Collada twin.
TEST_F(Gltf, ValidatorAndAssimpAcceptEveryDocument) {
  struct Case {
    TScType type;
    int i, j;
    int optimize;
  };
  std::vector<Case> cases;
  for (TScType t : {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_PLANE, SCTYPE_CYLINDER})
    for (int side : {5, 33}) cases.push_back({t, side, side, side == 5 ? 0 : 2});
  cases.push_back({SCTYPE_PLANE, 65, 17, 1});
  cases.push_back({SCTYPE_SPHERE, 257, 257, 0});
  cases.push_back({SCTYPE_TORUS, 257, 257, 2});
  cases.push_back({SCTYPE_CYLINDER, 257, 257, 1});

  const QByteArray png = Png();
  QStringList glbs;
  QMap<QString, QString> daeOf;  // glb -> its Collada twin (small grids)
  for (const Case& c : cases) {
    auto cs = NewTCS();
    CSNew(*cs, c.type, c.i, c.j, {});
    GltfOptions gltf;
    gltf.lod.optimizeMesh = c.optimize;
    ColladaOptions collada;
    collada.lod = gltf.lod;
    const QString name =
        QString("t%1_%2x%3_o%4").arg(int(c.type)).arg(c.i).arg(c.j).arg(c.optimize);
    QStringList set;
    ASSERT_TRUE(GltfSave(*cs, path(name + ".glb"), png, gltf, FileNaming{}, &set));
    ASSERT_EQ(set.size(), 5);
    glbs += set;
    if (c.i <= 65) {
      ASSERT_TRUE(ColladaSave(*cs, path(name + ".dae"), QString(), collada, FileNaming{}));
      const char* suffix[5] = {"-lowest", "-low", "-medium", "-high", "-phisics"};
      for (int k = 0; k < 5; ++k) daeOf[set[k]] = path(name + suffix[k] + ".dae");
    }
  }

  QString failure;
  const auto verdicts = gltf_check::Validate(glbs, &failure);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  for (const QString& f : glbs) {
    SCOPED_TRACE(f.toStdString());
    const auto v = verdicts.value(f);
    EXPECT_EQ(v.errors, 0) << v.messages.toStdString();
    EXPECT_EQ(v.warnings, 0) << v.messages.toStdString();
  }

  if (QStandardPaths::findExecutable("assimp").isEmpty()) GTEST_SKIP() << "assimp not installed";
  for (const QString& f : glbs) {
    SCOPED_TRACE(f.toStdString());
    GltfScene scene;
    ASSERT_TRUE(GltfRead(f, scene));
    // A level too coarse for the grid (the 4 x 4 sphere's lower levels) has no triangle:
    // a node without mesh, which assimp refuses as an empty scene. So is its twin.
    if (scene.meshes.empty()) {
      EXPECT_TRUE(gltf_check::ReadAll(daeOf.value(f)).contains("<triangles count=\"0\""));
      continue;
    }
    const int triangles = int(scene.meshes[0].triangles.size());
    QByteArray out;
    ASSERT_TRUE(RunTool("assimp", {"info", f}, &out)) << out.toStdString();
    EXPECT_EQ(AssimpCount(out, "Meshes:"), 1);
    EXPECT_EQ(AssimpCount(out, "Faces:"), triangles);
    if (daeOf.contains(f)) {
      ASSERT_TRUE(RunTool("assimp", {"info", daeOf[f]}, &out)) << out.toStdString();
      EXPECT_EQ(AssimpCount(out, "Faces:"), triangles);
    }
  }
}

// Blender's glTF importer (when installed) turns +Y up into its Z up: the plane's height
// must come out on Z, with the document's vertex and face counts.
TEST_F(Gltf, BlenderImportsWithTheHeightOnZ) {
  const QString blender = QStandardPaths::findExecutable("blender");
  if (blender.isEmpty()) GTEST_SKIP() << "Blender not installed";
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 9, 9, {});
  GltfOptions one;
  one.saveLOD = false;
  one.savePhysics = false;
  QStringList written;
  ASSERT_TRUE(GltfSave(*cs, path("wall.glb"), Png(), one, FileNaming{}, &written));
  const QString file = written.front();
  const QJsonObject j = Json(gltf_check::ReadAll(file));
  const int vertices = j["accessors"][0]["count"].toInt();
  const double height =
      j["accessors"][0]["max"][1].toDouble() - j["accessors"][0]["min"][1].toDouble();
  const QString script =
      QString(
          "import bpy\n"
          "bpy.ops.wm.read_factory_settings(use_empty=True)\n"
          "bpy.ops.import_scene.gltf(filepath=r'%1')\n"
          "o = [o for o in bpy.context.scene.objects if o.type == 'MESH'][0]\n"
          "zs = [(o.matrix_world @ v.co).z for v in o.data.vertices]\n"
          "print('RESULT', len(o.data.vertices), len(o.data.polygons), max(zs) - min(zs))\n")
          .arg(file);
  QByteArray out;
  ASSERT_TRUE(RunTool(blender, {"-b", "--factory-startup", "--python-expr", script}, &out))
      << out.toStdString();
  const qsizetype at = out.indexOf("RESULT ");
  ASSERT_GE(at, 0) << out.toStdString();
  const QList<QByteArray> r = out.mid(at + 7).split('\n').front().split(' ');
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0].toInt(), vertices);
  EXPECT_EQ(r[1].toInt(), 128);
  EXPECT_NEAR(r[2].toDouble(), height, 1e-4);
}
