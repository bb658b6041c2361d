// The uploader's physics test (needles and tiny triangles) in the check and the writers,
// and the check's findings on sets made to show them: a lower level larger than the high
// one, more than eight materials, the glTF split at 65,525 vertices, and the size column
// of the text report at sizes beyond a prim's.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

#include "file_result_check.h"
#include "files/collada.h"
#include "files/gltf.h"
#include "mesh/lod_mesh.h"
#include "model/cs_type.h"
#include "upload/collada_check.h"
#include "upload/gltf_check.h"
#include "upload/upload_check.h"

namespace turnel {
namespace {

// A box from lo to hi as one block of twelve triangles, in the given material.
void AddBox(UploadMesh& m, const TDbl3D& lo, const TDbl3D& hi, const QString& material = "M") {
  m.present = true;
  m.geometry = QStringLiteral("Box");
  const auto base = std::int32_t(m.positions.size());
  for (int k = 0; k < 8; ++k)
    m.positions.push_back({k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]});
  static constexpr int kTriangles[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                            {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                            {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  UploadBlock b;
  b.material = material;
  for (const auto& t : kTriangles)
    for (int c : t) {
      b.corners.push_back(base + c);
      b.keys.push_back(UploadVertexKey(m.positions[std::size_t(base + c)], {0, 0, 1}, {0, 0}));
      b.normals.push_back({0, 0, 1});
      b.uvs.push_back({0, 0});
    }
  m.blocks.push_back(std::move(b));
}

// One more triangle in the mesh's first block.
void AddTriangle(UploadMesh& m, const TDbl3D& a, const TDbl3D& b, const TDbl3D& c) {
  UploadBlock& block = m.blocks.front();
  for (const TDbl3D& p : {a, b, c}) {
    m.positions.push_back(p);
    block.corners.push_back(std::int32_t(m.positions.size() - 1));
    block.keys.push_back(UploadVertexKey(p, {0, 0, 1}, {0, 0}));
    block.normals.push_back({0, 0, 1});
    block.uvs.push_back({0, 0});
  }
}

// Every level a unit box: a set with nothing to find.
UploadSet BoxSet() {
  UploadSet set;
  for (int level = 0; level < kUploadMeshes; ++level)
    AddBox(set.mesh[std::size_t(level)], {0, 0, 0}, {1, 1, 1});
  return set;
}

QStringList Codes(const UploadReport& r) {
  QStringList codes;
  for (const UploadFinding& f : r.findings)
    codes << QStringLiteral("%1:%2:%3")
                 .arg(UploadSeverityName(f.severity), QString::fromStdString(f.code),
                      f.mesh < 0 ? "set" : UploadLevelName(f.mesh));
  return codes;
}

const UploadFinding* Find(const UploadReport& r, const char* code) {
  for (const UploadFinding& f : r.findings)
    if (f.code == code) return &f;
  return nullptr;
}

TEST(UploadPhysicsTest, UploadersRuleInTheModelsBox) {
  // Corners in a box 1 x 1 x 1 (the uploader halves the fitted box: each metre is 0.5).
  const LODPhysicsFrame unit = LODPhysicsFrameOf({0, 0, 0}, {1, 1, 1});
  struct Case {
    const char* what;
    TDbl3D a, b, c;
    LODPhysicsRefusal refused;
  } cases[] = {
      {"half the box", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, LODPhysicsRefusal::None},
      {"collinear", {0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, LODPhysicsRefusal::NoArea},
      // |cross| = 1e-3 m² = 2.5e-4 in the fitted box: 6.25e-8 < 1e-7, edges 1 and 1e-3.
      {"needle", {0, 0, 0}, {1, 0, 0}, {1, 1e-3, 0}, LODPhysicsRefusal::Needle},
      // Twice as thick: 2.5e-7, kept.
      {"thicker needle", {0, 0, 0}, {1, 0, 0}, {1, 2e-3, 0}, LODPhysicsRefusal::None},
      // Edges 1e-3 m, all alike: |cross|² = 6.25e-14 < 1e-11.
      {"tiny", {0.5, 0.5, 0.5}, {0.501, 0.5, 0.5}, {0.5, 0.501, 0.5}, LODPhysicsRefusal::Tiny},
      // Edges 1e-2 m: 6.25e-10, kept.
      {"small", {0.5, 0.5, 0.5}, {0.51, 0.5, 0.5}, {0.5, 0.51, 0.5}, LODPhysicsRefusal::None},
      // Edges 1e-3 and 9.9e-3 (less than ten times): tiny rule; 1e-3 and 1.01e-2: needle.
      {"just well shaped", {0, 0, 0}, {9.9e-3, 0, 0}, {0, 1e-3, 0}, LODPhysicsRefusal::Tiny},
      {"just a needle", {0, 0, 0}, {1.01e-2, 0, 0}, {0, 1e-3, 0}, LODPhysicsRefusal::Needle},
      // The viewer compares edge a-b with the other two only: here a-b is 9.5 times a-c and
      // b-c 10.4 times a-c, so the tiny rule holds though the longest edge is more than ten
      // times the shortest. |cross|² = 1.5e-9 in the fitted box: kept (a needle before).
      {"a-b within ten times of each", {0, 0, 0}, {-0.05073, 0.02599, 0}, {6e-3, 0, 0},
       LODPhysicsRefusal::None},
      // The same corners named from c: edge a-b (0.0624) is 10.4 times b-c: a needle.
      {"the same from c", {-0.05073, 0.02599, 0}, {6e-3, 0, 0}, {0, 0, 0},
       LODPhysicsRefusal::Needle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LODPhysicsRefused(unit, c.a, c.b, c.c), c.refused);
    // The model's size and place do not matter: the uploader fits it into its box.
    const auto far = [](const TDbl3D& p) {
      return TDbl3D{1000 * p[0] + 7, 1000 * p[1] - 3, 1000 * p[2]};
    };
    EXPECT_EQ(LODPhysicsRefused(LODPhysicsFrameOf({7, -3, 0}, {1007, 997, 1000}), far(c.a),
                                far(c.b), far(c.c)),
              c.refused);
  }
  // Each axis is fitted on its own: a triangle thin in a thin box is whole in the fitted
  // one, unless the axis is so thin that the uploader leaves it as it is.
  EXPECT_EQ(LODPhysicsRefused(LODPhysicsFrameOf({0, 0, 0}, {1, 1e-3, 1}), {0, 0, 0}, {1, 0, 0},
                              {1, 1e-3, 0}),
            LODPhysicsRefusal::None);
  EXPECT_EQ(LODPhysicsRefused(LODPhysicsFrameOf({0, 0, 0}, {1, 1e-5, 1}), {0, 0, 0}, {1, 0, 0},
                              {1, 1e-5, 0}),
            LODPhysicsRefusal::Needle);
}

TEST(UploadPhysicsTest, NeedlesAndTinyTrianglesInThePhysicsMeshAreFound) {
  UploadSet set = BoxSet();
  ASSERT_TRUE(UploadCheck(set).findings.empty());
  UploadMesh& phys = set.mesh[kUploadPhysics];
  // Neither is without area by the old rule (height above 1e-8 of the longest edge).
  const TDbl3D needle[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1e-3, 0}};
  const TDbl3D tiny[3] = {{0.5, 0.5, 0.5}, {0.501, 0.5, 0.5}, {0.5, 0.501, 0.5}};
  ASSERT_FALSE(LODZeroArea(needle[0], needle[1], needle[2]));
  ASSERT_FALSE(LODZeroArea(tiny[0], tiny[1], tiny[2]));
  AddTriangle(phys, needle[0], needle[1], needle[2]);
  AddTriangle(phys, tiny[0], tiny[1], tiny[2]);

  UploadReport r = UploadCheck(set);
  EXPECT_EQ(Codes(r), QStringList{"error:zero-area:physics"});
  EXPECT_EQ(r.mesh[kUploadPhysics].zeroArea, 0);
  EXPECT_EQ(r.mesh[kUploadPhysics].refusedNeedles, 1);
  EXPECT_EQ(r.mesh[kUploadPhysics].refusedTiny, 1);
  EXPECT_EQ(r.mesh[kUploadPhysics].refusedNoArea, 0);
  const UploadFinding* f = Find(r, "zero-area");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->reason,
            "The physics mesh has 2 triangles the uploader refuses as degenerate (1 "
            "long thin needle, 1 tiny triangle); they block the upload.");
  EXPECT_TRUE(f->action.contains("merge the corners of needles and tiny triangles"));
  const QString text = UploadReportText(r, "t");
  EXPECT_FALSE(text.contains("No problems found."));
  EXPECT_TRUE(text.contains("error   The physics mesh has 2 triangles"));
  const QJsonObject json = QJsonDocument::fromJson(UploadReportJson(r, "t")).object();
  const QJsonObject refused =
      json["meshes"].toArray()[kUploadPhysics].toObject()["refusedAsPhysics"].toObject();
  EXPECT_EQ(refused["needles"].toInt(), 1);
  EXPECT_EQ(refused["tiny"].toInt(), 1);

  // In a level they are counted (a level may be chosen as the physics shape) but not
  // found: the visible mesh keeps them.
  AddTriangle(set.mesh[kUploadHigh], needle[0], needle[1], needle[2]);
  r = UploadCheck(set);
  EXPECT_EQ(r.mesh[kUploadHigh].refusedNeedles, 1);
  EXPECT_EQ(Codes(r), QStringList{"error:zero-area:physics"});

  // Collinear corners are named as such; one triangle reads in the singular.
  set = BoxSet();
  AddTriangle(set.mesh[kUploadPhysics], {0, 0, 0}, {1, 0, 0}, {0.5, 0, 0});
  r = UploadCheck(set);
  ASSERT_TRUE(Find(r, "zero-area"));
  EXPECT_EQ(Find(r, "zero-area")->reason,
            "The physics mesh has 1 triangle the uploader refuses as degenerate (1 without "
            "area); they block the upload.");

  // A geometry placed twice is judged in its own frame and counted once per placement.
  set = BoxSet();
  UploadMesh& placed = set.mesh[kUploadPhysics];
  AddTriangle(placed, tiny[0], tiny[1], tiny[2]);
  UploadTransform twice{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
  UploadTransform shifted{2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0};
  placed.parts.push_back(UploadPart{0, 1, {twice, shifted}});
  EXPECT_EQ(UploadCheck(set).mesh[kUploadPhysics].refusedTiny, 2);
}

// A plane 1e-5 thick (its two layers five decimals apart): the box's sides are needles the
// uploader refuses. They passed the old check; the writers now leave them out.
TEST(UploadPhysicsTest, WrittenPhysicsDocumentsLeaveRefusedTrianglesOut) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 5, 5, {});
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      cs->CP[i][j] = {0.25 + 0.1 * i, 0.25 + 0.1 * j, i == 2 ? 0.50001 : 0.5};
  TLODMesh box;
  PhysicsBoxBuild(*cs, 180, box);
  int used = 0;
  for (const TFRec& f : box.F) {
    used += f.isUse ? 1 : 0;
    // The sides would pass the test of triangles without area.
    EXPECT_FALSE(LODZeroArea(box.V[std::size_t(f.vp[0])].v, box.V[std::size_t(f.vp[1])].v,
                             box.V[std::size_t(f.vp[2])].v));
  }
  EXPECT_EQ(used, 4);  // top and bottom

  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(
      Check(ColladaSave(*cs, dir.filePath("p.dae"), dir.filePath("p-tx.png"), {}, {}), &error))
      << error.toStdString();
  ASSERT_TRUE(Check(GltfSave(*cs, dir.filePath("g.glb"), {}, {}, {}), &error))
      << error.toStdString();
  UploadSet dae, glb, built;
  ASSERT_TRUE(Check(ColladaCheckReadSet(dir.filePath("p-high.dae"), dae), &error))
      << error.toStdString();
  ASSERT_TRUE(Check(GltfCheckReadSet(dir.filePath("g.glb"), glb), &error)) << error.toStdString();
  ColladaCheckBuildSet(*cs, {}, built);
  for (const UploadSet* set : {&dae, &glb, &built}) {
    const UploadReport r = UploadCheck(*set, false);
    ASSERT_TRUE(r.mesh[kUploadPhysics].present);
    EXPECT_EQ(r.mesh[kUploadPhysics].triangles, 4);
    EXPECT_EQ(r.mesh[kUploadPhysics].refused(), 0);
    EXPECT_FALSE(Find(r, "zero-area")) << UploadReportText(r, "t").toStdString();
  }
}

TEST(UploadPhysicsTest, LowerLevelLargerThanTheHighLevel) {
  UploadSet set = BoxSet();
  set.mesh[kUploadMedium] = {};
  AddBox(set.mesh[kUploadMedium], {0, 0, 0}, {1.1, 1, 1});
  const UploadReport r = UploadCheck(set);
  EXPECT_EQ(Codes(r), QStringList{"warning:lod-larger:medium"});
  const UploadFinding* f = Find(r, "lod-larger");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->reason,
            "The medium mesh is 10.00 % wider on x than the high level; the uploader shrinks it "
            "to 0.909 of its size.");
  EXPECT_EQ(f->action,
            "Keep this mesh within the high level's box, or let the uploader use the high level "
            "for it.");
  // Within the tolerance of the smaller box: nothing.
  set.mesh[kUploadMedium] = {};
  AddBox(set.mesh[kUploadMedium], {0, 0, 0}, {1.0005, 1, 1});
  EXPECT_TRUE(UploadCheck(set).findings.empty());
}

TEST(UploadPhysicsTest, TooManyFacesAdviceFitsTheCause) {
  // Nine materials: one face each.
  UploadSet set = BoxSet();
  set.mesh[kUploadHigh] = {};
  for (int k = 0; k < 9; ++k)
    AddBox(set.mesh[kUploadHigh], {0, 0, 0}, {1, 1, 1}, QStringLiteral("M%1").arg(k));
  const UploadReport r = UploadCheck(set);
  const UploadFinding* f = Find(r, "too-many-faces");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->reason,
            "The high mesh makes 9 faces from its 9 materials; a model holds 8, the rest spill "
            "into a further model.");
  EXPECT_TRUE(f->action.startsWith("Merge materials until 8 are left at most"));
  EXPECT_FALSE(f->action.contains("Hard Angle"));
  EXPECT_FALSE(f->action.contains("grid"));
}

// A block of 22,000 triangles, every corner a vertex of its own: 66,000 vertices.
UploadMesh Strip(int triangles, int faceVertices) {
  UploadMesh m;
  m.present = true;
  m.faceVertices = faceVertices;
  UploadBlock b;
  for (int t = 0; t < triangles; ++t)
    for (int k = 0; k < 3; ++k) {
      m.positions.push_back({t * 1e-3, k * 1e-3, k == 1 ? 1e-3 : 0.0});
      b.corners.push_back(std::int32_t(m.positions.size() - 1));
      b.keys.push_back(UploadVertexKey(m.positions.back(), {0, 0, 1}, {0, 0}));
    }
  m.blocks.push_back(std::move(b));
  return m;
}

// The viewer's split: a Collada block goes on in a new face after the triangle that brings
// its face to 65,532 vertices; a glTF primitive of fewer than 65,535 vertices stays whole.
// 21,844 triangles of three new vertices fill a face (65,532); one more triangle with two of
// them again and one new vertex (65,533 in all) starts a second face from a Collada
// document, and stays in the first from a glTF one.
TEST(UploadPhysicsTest, FacesSplitAfterTheTriangleThatFillsThem) {
  UploadSet set;
  UploadMesh strip = Strip(21844, kUploadFaceVertices);
  UploadBlock& b = strip.blocks[0];
  strip.positions.push_back({-1, -1, 0});
  b.corners.insert(b.corners.end(), {0, 1, std::int32_t(strip.positions.size() - 1)});
  for (int k : {0, 1})
    b.keys.push_back(b.keys[std::size_t(k)]);
  b.keys.push_back(UploadVertexKey(strip.positions.back(), {0, 0, 1}, {0, 0}));
  set.mesh[kUploadHigh] = strip;
  UploadReport r = UploadCheck(set, false);
  EXPECT_EQ(r.mesh[kUploadHigh].faces, 2);
  EXPECT_EQ(r.mesh[kUploadHigh].splitFaces, 1);
  const UploadFinding* f = Find(r, "face-split");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->severity, UploadSeverity::Note);
  EXPECT_EQ(f->reason,
            "The high mesh has a triangle block of more than 65532 vertices; the uploader splits "
            "it, so the mesh makes 2 faces.");
  set.mesh[kUploadHigh].splitFrom = kUploadGltfSplitFrom;
  r = UploadCheck(set, false);
  EXPECT_EQ(r.mesh[kUploadHigh].faces, 1);
  EXPECT_FALSE(Find(r, "face-split"));

  // One triangle short of filling the face: whole either way.
  set.mesh[kUploadHigh] = Strip(21843, kUploadFaceVertices);
  EXPECT_EQ(UploadCheck(set, false).mesh[kUploadHigh].faces, 1);
  // 65,535 vertices: a glTF primitive that large is split as a Collada block is.
  set.mesh[kUploadHigh] = Strip(21845, kUploadFaceVertices);
  set.mesh[kUploadHigh].splitFrom = kUploadGltfSplitFrom;
  EXPECT_EQ(UploadCheck(set, false).mesh[kUploadHigh].faces, 2);

  // The glTF reader gives its meshes the glTF split, the Collada reader keeps its own.
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 9, 9, {});
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(Check(GltfSave(*cs, dir.filePath("s.glb"), {}, {}, {}), &error))
      << error.toStdString();
  ASSERT_TRUE(
      Check(ColladaSave(*cs, dir.filePath("s.dae"), dir.filePath("s-tx.png"), {}, {}), &error))
      << error.toStdString();
  UploadSet glb, dae;
  ASSERT_TRUE(Check(GltfCheckReadSet(dir.filePath("s.glb"), glb), &error)) << error.toStdString();
  ASSERT_TRUE(Check(ColladaCheckReadSet(dir.filePath("s-high.dae"), dae), &error))
      << error.toStdString();
  for (int level = 0; level < kUploadMeshes; ++level) {
    EXPECT_EQ(glb.mesh[std::size_t(level)].splitFrom, kUploadGltfSplitFrom);
    EXPECT_EQ(dae.mesh[std::size_t(level)].splitFrom, 0);
  }
}

TEST(UploadPhysicsTest, SizeColumnHoldsAnySize) {
  for (double side : {0.5, 150.0, 1000.0, 123456.0}) {
    SCOPED_TRACE(side);
    UploadSet set;
    AddBox(set.mesh[kUploadHigh], {0, 0, 0}, {side, side, side});
    AddBox(set.mesh[kUploadMedium], {0, 0, 0}, {side, side, side});
    const QStringList lines = UploadReportText(UploadCheck(set, false), "t").split('\n');
    ASSERT_GT(lines.size(), 4);
    const qsizetype column = lines[2].indexOf("Box against high");
    ASSERT_GT(column, 0);
    const QString size = QStringLiteral("%1 x %1 x %1").arg(QString::number(side, 'f', 3));
    // The medium row: its size, at least two spaces, then its box column where the
    // header has it.
    const QString& row = lines[4];
    ASSERT_TRUE(row.startsWith("medium")) << row.toStdString();
    const qsizetype at = row.indexOf(size);
    ASSERT_GT(at, 0) << row.toStdString();
    EXPECT_GE(column - (at + size.size()), 2) << row.toStdString();
    EXPECT_EQ(row.mid(column, 6), "0.00 %") << row.toStdString();
    EXPECT_EQ(lines[2].indexOf("Size in m"), at);
  }
}

}  // namespace
}  // namespace turnel
