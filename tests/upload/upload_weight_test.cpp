// The uploader's block of a level and the weights the check reports.
#include "upload/upload_weight.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>
#include <vector>

#include "file_result_check.h"
#include "files/collada.h"
#include "files/gltf.h"
#include "model/cs_type.h"
#include "upload/collada_check.h"
#include "upload/gltf_check.h"
#include "upload/upload_check.h"

namespace turnel {
namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
// A binary LLSD key: 'k', its 32-bit big-endian length, its bytes.
QByteArray Key(const char* k) {
  const auto n = std::uint32_t(std::strlen(k));
  QByteArray b("k");
  for (int s = 24; s >= 0; s -= 8) b.append(char((n >> s) & 0xFF));
  return b + QByteArray(k);
}

// One triangle (0,0,0), (1,0,0), (0,1,0) facing +z, texture coordinates its x and y.
UploadMesh OneTriangle() {
  UploadMesh m;
  m.present = true;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  UploadBlock b;
  b.material = QStringLiteral("M");
  b.corners = {0, 1, 2};
  b.normals.assign(3, TDbl3D{0, 0, 1});
  b.uvs = {{0, 0}, {1, 0}, {0, 1}};
  for (std::size_t c = 0; c < 3; ++c)
    b.keys.push_back(UploadVertexKey(m.positions[c], b.normals[c], b.uvs[c]));
  m.blocks.push_back(b);
  return m;
}

QByteArray Inflate(const QByteArray& z, std::size_t size) {
  QByteArray out(qsizetype(size), '\0');
  uLongf n = uLongf(size);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                       reinterpret_cast<const Bytef*>(z.constData()), uLong(z.size())),
            Z_OK);
  out.truncate(qsizetype(n));
  return out;
}

TEST(UploadWeightBlock, OneTriangleBytes) {
  const std::vector<UploadFace> faces = UploadFacesBuild(OneTriangle());
  ASSERT_EQ(faces.size(), 1u);
  const QByteArray raw = UploadBlockEncode(faces, {0, 0, 0}, {1, 1, 1});
  const QByteArray one = Hex("723ff0000000000000");   // r 1.0
  const QByteArray zero = Hex("720000000000000000");  // r 0.0
  const QByteArray expected =
      Hex("5b00000001") +                  // [ one face
      Hex("7b00000006") +                  // { six keys, sorted
      Key("Normal") + Hex("6200000012") +  // b 18 bytes: (n + 1) / 2 * 65535, little-endian
      Hex("ff7fff7fffff"
          "ff7fff7fffff"
          "ff7fff7fffff") +
      Key("Position") + Hex("6200000012") +  // over the box (0,0,0)..(1,1,1)
      Hex("000000000000"
          "ffff00000000"
          "0000ffff0000") +
      Key("PositionDomain") + Hex("7b00000002") +                        //
      Key("Max") + Hex("5b00000003") + one + one + one + "]" +           //
      Key("Min") + Hex("5b00000003") + zero + zero + zero + "]" + "}" +  //
      Key("TexCoord0") + Hex("620000000c") +  // over the face's own box (0,0)..(1,1)
      Hex("00000000"
          "ffff0000"
          "0000ffff") +  //
      Key("TexCoord0Domain") +
      Hex("7b00000002") +                                              //
      Key("Max") + Hex("5b00000002") + one + one + "]" +               //
      Key("Min") + Hex("5b00000002") + zero + zero + "]" + "}" +       //
      Key("TriangleList") + Hex("6200000006") + Hex("000001000200") +  //
      "}" + "]";
  EXPECT_EQ(raw.toHex(' '), expected.toHex(' '));

  // Deflated at level 9 with the zlib header, and back.
  const QByteArray z = UploadBlockDeflate(raw);
  ASSERT_GE(z.size(), 2);
  EXPECT_EQ(quint8(z[0]), 0x78);
  EXPECT_EQ(quint8(z[1]), 0xDA);
  EXPECT_EQ(Inflate(z, std::size_t(raw.size()) + 16), raw);

  // A level without triangles is one face without geometry.
  UploadMesh empty;
  empty.present = true;
  const QByteArray none =
      Hex("5b00000001") + Hex("7b00000001") + Key("NoGeometry") + "1" + "}" + "]";
  const UploadLevelWeight w = UploadLevelWeightMeasure(empty);
  EXPECT_EQ(w.vertices, 0);
  EXPECT_EQ(Inflate(UploadBlockDeflate(none), 64), none);
  EXPECT_EQ(w.blockBytes, UploadBlockDeflate(none).size());
}

TEST(UploadWeightBlock, WeldsEqualCornersAndSplitsFaces) {
  // Two triangles on a shared edge: four vertices when the edge's corners agree in
  // normal and texture coordinate, five when one texture coordinate differs.
  UploadMesh m = OneTriangle();
  m.positions.push_back({1, 1, 0});
  UploadBlock& b = m.blocks[0];
  const auto add = [&](std::int32_t p, const TDbl2D& uv) {
    b.corners.push_back(p);
    b.normals.push_back({0, 0, 1});
    b.uvs.push_back(uv);
    b.keys.push_back(UploadVertexKey(m.positions[std::size_t(p)], {0, 0, 1}, uv));
  };
  add(1, {1, 0});
  add(3, {1, 1});
  add(2, {0, 1});
  EXPECT_EQ(UploadLevelWeightMeasure(m).vertices, 4);
  EXPECT_EQ(UploadLevelWeightMeasure(m).triangles, 2);
  b.uvs[5] = {0, 0.5};
  b.keys[5] = UploadVertexKey(m.positions[2], {0, 0, 1}, b.uvs[5]);
  EXPECT_EQ(UploadLevelWeightMeasure(m).vertices, 5);

  // Triangles of three new vertices each: the 21,845th would pass 65,532.
  UploadMesh big;
  big.present = true;
  UploadBlock many;
  for (std::int32_t t = 0; t < 21845; ++t)
    for (std::int32_t c = 0; c < 3; ++c) {
      big.positions.push_back({double(t), double(c), 0});
      many.corners.push_back(3 * t + c);
    }
  big.blocks.push_back(many);
  const std::vector<UploadFace> faces = UploadFacesBuild(big);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].positions.size(), 65532u);
  EXPECT_EQ(faces[1].positions.size(), 3u);
  EXPECT_EQ(faces[1].indices, (std::vector<std::uint16_t>{0, 1, 2}));

  // The face is closed after a triangle, not before one: at 65,531 vertices a triangle of
  // three new ones still goes in (65,534), and the face is full only after it.
  UploadMesh crossing;
  crossing.present = true;
  UploadBlock across;
  crossing.positions = {{-1, 0, 0}, {-1, 1, 0}};
  across.corners = {0, 0, 1};  // two vertices
  for (std::int32_t t = 0; t < 21843 + 2; ++t)
    for (std::int32_t c = 0; c < 3; ++c) {
      crossing.positions.push_back({double(t), double(c), 0});
      across.corners.push_back(std::int32_t(crossing.positions.size() - 1));
    }
  crossing.blocks.push_back(across);
  const std::vector<UploadFace> two = UploadFacesBuild(crossing);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].positions.size(), 65534u);
  EXPECT_EQ(two[1].positions.size(), 3u);
  UploadSet set;
  set.mesh[kUploadHigh] = crossing;
  for (std::size_t k = 0; k < across.corners.size(); ++k)
    set.mesh[kUploadHigh].blocks[0].keys.push_back(
        UploadVertexKey(crossing.positions[std::size_t(across.corners[k])], {0, 0, 0}, {0, 0}));
  EXPECT_EQ(UploadCheck(set, false).mesh[kUploadHigh].faces, 2);
}

// The weigher welds the built levels straight from the meshes: the faces are those of
// the documents the check builds, level after level through one welder and one reused
// list of faces (a level of many faces, then one of a single face). The 129 x 129 sphere
// with a hard angle of 1 degree gives each triangle corners of their own: more vertices
// than one face holds, so its high level splits.
TEST(UploadWeightBlock, LevelWelderGivesTheDocumentsFaces) {
  struct Case {
    TScType type;
    int points;
    double hardAngle;
    int optimize;
  };
  ColladaCheckLevelWelder welder;
  std::vector<UploadFace> faces;
  bool split = false;
  for (const Case& c : {Case{SCTYPE_SPHERE, 129, 1, 0}, Case{SCTYPE_SPHERE, 33, 75, 0},
                        Case{SCTYPE_TORUS, 17, 20, 2}, Case{SCTYPE_CYLINDER, 65, 30, 1},
                        Case{SCTYPE_PLANE, 9, 75, 1}}) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.points << " " << c.hardAngle);
    auto cs = NewTCS();
    CSNew(*cs, c.type, c.points, c.points, {});
    // A ripple, so that hard angles between 1 and 75 degrees split some vertices.
    for (int i = 0; i < c.points; ++i)
      for (int j = 1; j + 1 < c.points; ++j)
        for (int a = 0; a < 2; ++a) cs->CP[i][j][a] *= 1 + 0.1 * std::sin(j * 0.9 + i * 0.4);
    CSStitch(*cs, 0);
    LODOptions lod;
    lod.hardAngle = c.hardAngle;
    lod.optimizeMesh = c.optimize;
    std::array<TLODMesh, 4> meshes;
    LODWork work;
    LODMeshSetBuild(*cs, lod, meshes, work);
    ColladaCheckOptions o;
    o.lod = lod;
    o.scale = 255.0 / 128.0;  // the node scale 1: the written positions as they are
    ASSERT_EQ(ColladaNodeScale(o.scale), 1.0);
    UploadSet set;
    ColladaCheckSetFromMeshes(meshes, true, nullptr, o, set);
    for (std::size_t level = 0; level < 4; ++level) {
      SCOPED_TRACE(level);
      const std::vector<UploadFace> expected = UploadFacesBuild(set.mesh[level]);
      welder.weld(meshes[level], faces);
      ASSERT_EQ(faces.size(), expected.size());
      split = split || faces.size() > 1;
      for (std::size_t k = 0; k < faces.size(); ++k) {
        EXPECT_EQ(faces[k].positions, expected[k].positions);
        EXPECT_EQ(faces[k].normals, expected[k].normals);
        EXPECT_EQ(faces[k].uvs, expected[k].uvs);
        EXPECT_EQ(faces[k].indices, expected[k].indices);
      }
    }
  }
  EXPECT_TRUE(split);
}

// A block of faces scaled while encoded is the block of the scaled faces.
// Several blocks at once give the sizes one after the other gives and leave the cache the
// same (the same hits then and after), with blocks met twice, known before, and pushed
// out on the way.
TEST(UploadWeightBlock, DeflatedSideBySideAsOneAfterTheOther) {
  std::vector<QByteArray> blocks;
  for (int k = 0; k < 5; ++k)
    blocks.push_back(QByteArray(3000 + 500 * k, char('a' + k)) + QByteArray::number(k * 7919));
  const std::vector<int> order = {0, 1, 0, 2, 3, 4, 1, 2};
  for (const std::size_t capacity : {std::size_t(0), std::size_t(2), std::size_t(12)}) {
    SCOPED_TRACE(capacity);
    UploadDeflateCache one(capacity), many(capacity);
    one.deflatedSize(blocks[2]);
    many.deflatedSize(blocks[2]);
    std::vector<std::int64_t> expected;
    std::vector<const QByteArray*> raws;
    for (int k : order) {
      expected.push_back(one.deflatedSize(blocks[std::size_t(k)]));
      raws.push_back(&blocks[std::size_t(k)]);
    }
    std::vector<std::int64_t> sizes(raws.size());
    many.deflatedSizes(raws, sizes, 2);
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(many.hits(), one.hits());
    for (const QByteArray& b : blocks) EXPECT_EQ(many.deflatedSize(b), one.deflatedSize(b));
    EXPECT_EQ(many.hits(), one.hits());
  }
  EXPECT_EQ(UploadDeflateCache().deflatedSize(blocks[3]), UploadBlockDeflate(blocks[3]).size());
}

TEST(UploadWeightBlock, ScaledWhileEncoded) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_TORUS, 17, 17, {});
  UploadSet set;
  ColladaCheckBuildSet(*cs, ColladaCheckOptions{}, set);
  const std::vector<UploadFace> faces = UploadFacesBuild(set.mesh[0]);
  QByteArray raw("left over from another block");
  for (const double scale : {1.0, 0.37, 3.0, 41.5}) {
    SCOPED_TRACE(scale);
    std::vector<UploadFace> scaled = faces;
    for (UploadFace& f : scaled)
      for (TDbl3D& p : f.positions)
        for (double& c : p) c *= scale;
    const UploadLevelWeight expected = UploadLevelWeightOfFaces(scaled);
    const UploadLevelWeight w = UploadLevelWeightOfFaces(faces, scale, raw);
    EXPECT_EQ(w.blockBytes, expected.blockBytes);
    EXPECT_EQ(w.vertices, expected.vertices);
    EXPECT_EQ(w.triangles, expected.triangles);
    EXPECT_EQ(w.blockBytes, UploadBlockDeflate(raw).size());
  }
}

// The download weight as the world computes it, written out again from the block sizes.
double Formula(const std::array<double, 4>& bytes, double r) {
  const double maxArea = 102944, pi = std::numbers::pi;
  const auto area = [&](double d) { return std::min(pi * d * d, maxArea); };
  const double a3 = area(std::min(r / 0.24, 512.0)), a2 = area(std::min(r / 0.06, 512.0)),
               a1 = area(std::min(r / 0.03, 512.0));
  std::array<double, 4> a{maxArea - a1, a1 - a2, a2 - a3, a3};  // lowest .. high
  double sum = 0;
  for (double& v : a) sum += (v = std::clamp(v, 1.0, maxArea));
  double w = 0;
  for (std::size_t k = 0; k < 4; ++k) w += std::max(bytes[3 - k] - 384, 16.0) / 16 * a[k] / sum;
  return w * 15000 / 250000;
}

UploadReport Sphere(int n, bool saveLOD, UploadSet& set) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, n, n, {});
  ColladaCheckOptions o;
  o.saveLOD = saveLOD;
  ColladaCheckBuildSet(*cs, o, set);
  return UploadCheck(set);
}

TEST(UploadWeightReport, FollowsTheFormulaFromTheReportedBlocks) {
  for (const bool saveLOD : {true, false}) {
    SCOPED_TRACE(saveLOD);
    UploadSet set;
    const UploadReport rep = Sphere(33, saveLOD, set);
    const QJsonObject root = QJsonDocument::fromJson(UploadReportJson(rep, "t")).object();
    const QJsonArray meshes = root["meshes"].toArray();
    std::array<double, 4> bytes{};
    for (std::size_t k = 0; k < 4; ++k) {
      const QJsonObject m = meshes[qsizetype(k)].toObject();
      // A missing level takes the size of the one above.
      bytes[k] = m["present"].toBool() ? m["blockBytes"].toDouble() : bytes[k - 1];
      EXPECT_GT(bytes[k], 0);
      if (m["present"].toBool()) {
        EXPECT_EQ(m["estimatedTriangles"].toDouble(), std::max(bytes[k] - 384, 16.0) / 16);
        EXPECT_EQ(m["blockTriangles"].toDouble(), m["triangles"].toDouble());
        EXPECT_GE(m["weldedVertices"].toDouble(), 3);
      }
    }
    // The box as the uploader measures it, in single precision.
    const QJsonArray lo = meshes[0].toObject()["min"].toArray();
    const QJsonArray hi = meshes[0].toObject()["max"].toArray();
    double side[3];
    for (int a = 0; a < 3; ++a) {
      volatile float l = float(lo[a].toDouble()), h = float(hi[a].toDouble());
      side[a] = double(h) - double(l);
    }
    const double r = 0.5 * std::hypot(side[0], side[1], side[2]);
    const QJsonObject weight = root["weight"].toObject();
    EXPECT_NEAR(weight["radius"].toDouble(), r, 1e-12);
    EXPECT_NEAR(weight["download"].toDouble(), Formula(bytes, r), 1e-9);
    EXPECT_EQ(weight["server"].toDouble(), 0.5);
    EXPECT_TRUE(weight["physics"].isNull());
    EXPECT_EQ(weight["landImpact"].toDouble(),
              std::max(weight["download"].toDouble(), weight["server"].toDouble()));
    const QString text = UploadReportText(rep, "t");
    EXPECT_TRUE(text.contains("Download weight  " + QString::number(rep.downloadWeight, 'f', 3)));
    EXPECT_TRUE(text.contains("the physics weight is not included"));
  }
}

// The shape, its written Collada set and its written glTF set are the same meshes: the
// .glb stores the numbers the documents write (five decimals), so the blocks and the
// weights agree.
TEST(UploadWeightReport, ShapeAndWrittenSetsAgree) {
  for (const int side : {33, 65}) {
    SCOPED_TRACE(side);
    auto cs = NewTCS();
    CSNew(*cs, SCTYPE_SPHERE, side, side, {});
    UploadSet built;
    ColladaCheckBuildSet(*cs, {}, built);
    const UploadReport b = UploadCheck(built);
    const double shape = b.downloadWeight;
    ASSERT_GT(shape, 0);

    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(
        Check(ColladaSave(*cs, dir.filePath("s.dae"), dir.filePath("s-tx.png"), {}, {}), &error))
        << error.toStdString();
    UploadSet dae;
    ASSERT_TRUE(Check(ColladaCheckReadSet(dir.filePath("s-high.dae"), dae), &error))
        << error.toStdString();
    EXPECT_NEAR(UploadCheck(dae).downloadWeight, shape, 0.02 * shape);

    ASSERT_TRUE(Check(GltfSave(*cs, dir.filePath("g.glb"), {}, {}, {}), &error))
        << error.toStdString();
    UploadSet glb;
    ASSERT_TRUE(Check(GltfCheckReadSet(dir.filePath("g.glb"), glb), &error)) << error.toStdString();
    const UploadReport g = UploadCheck(glb);
    EXPECT_NEAR(g.downloadWeight, shape, 0.02 * shape);
    for (std::size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(g.mesh[k].weldedVertices, b.mesh[k].weldedVertices);
      EXPECT_EQ(g.mesh[k].blockTriangles, b.mesh[k].blockTriangles);
      EXPECT_NEAR(double(g.mesh[k].blockBytes), double(b.mesh[k].blockBytes),
                  0.02 * double(b.mesh[k].blockBytes));
    }
  }
}

}  // namespace
}  // namespace turnel
