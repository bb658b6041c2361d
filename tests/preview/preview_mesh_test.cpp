#include "preview/preview_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/object_size.h"

using namespace turnel;

namespace {

class PreviewMesh : public testing::Test {
 protected:
  void SetUp() override { options.AutoMaximize = false; }

  PreviewOptions options;
  TObjectSize size;

  // Vertex (k, t) of the mesh: sample column k, sample row t counted from the top.
  static const TPreviewVertex& at(const TPreviewMesh& m, int k, int t) {
    return m.Vertices[static_cast<size_t>(t) * m.nI + k];
  }
};

double snap128(double v) { return std::nearbyint(v * 128) / 128; }

}  // namespace

TEST_F(PreviewMesh, SampleCountsPerLevel) {
  struct Case {
    int I, J, step, nI, si, nJ, sj;
  } cases[] = {
      {33, 33, 1, 33, 1, 33, 1},
      {33, 33, 2, 17, 2, 17, 2},
      {33, 33, 4, 9, 4, 9, 4},
      {9, 129, 4, 5, 2, 33, 4},
      {5, 257, 1, 5, 1, 257, 1},
      {5, 257, 4, 5, 1, 65, 4},
      {257, 257, 1, 257, 1, 257, 1},
      // Grids the levels do not divide, or too small to sample five times: every point.
      {3, 3, 1, 3, 1, 3, 1},
      {7, 12, 4, 7, 1, 12, 1},
      {2, 17, 2, 2, 1, 9, 2},
  };
  auto cs = NewTCS();
  TPreviewMesh mesh;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.I << "x" << c.J << " step " << c.step);
    CSNew(*cs, SCTYPE_PLANE, c.I, c.J, {});
    options.ViewLevel = c.step;
    PreviewMeshBuild(*cs, options, size, mesh);
    EXPECT_EQ(mesh.nI, c.nI);
    EXPECT_EQ(mesh.nJ, c.nJ);
    ASSERT_EQ(mesh.Vertices.size(), size_t(c.nI) * c.nJ);
    ASSERT_EQ(mesh.Indices.size(), size_t(6) * (c.nI - 1) * (c.nJ - 1));
    // Corners of the mesh are the corners of the grid; inner samples follow the stride.
    for (int t = 0; t < c.nJ; ++t)
      for (int k = 0; k < c.nI; ++k) {
        const TDbl3D& p = cs->CP[k * c.si][(c.nJ - 1 - t) * c.sj];
        const auto& v = at(mesh, k, t);
        ASSERT_FLOAT_EQ(v.X, float(snap128(p[0])));
        ASSERT_FLOAT_EQ(v.Y, float(-snap128(p[2])));
        ASSERT_FLOAT_EQ(v.Z, float(snap128(p[1])));
      }
    EXPECT_EQ((c.nI - 1) * c.si, c.I - 1);
    EXPECT_EQ((c.nJ - 1) * c.sj, c.J - 1);
  }
}

TEST_F(PreviewMesh, LevelCountsOf33Grid) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  TPreviewMesh mesh;
  const int expected[][2] = {{1, 1089}, {2, 289}, {4, 81}};
  for (auto [step, count] : expected) {
    options.ViewLevel = step;
    PreviewMeshBuild(*cs, options, size, mesh);
    EXPECT_EQ(int(mesh.Vertices.size()), count);
  }
  EXPECT_EQ(mesh.Indices.size(), 384u);  // 2 * 8 * 8 triangles at "Far"
}

TEST_F(PreviewMesh, TrianglesAndTextureCoordinates) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 5, 5, {});
  options.ViewLevel = 1;
  TPreviewMesh mesh;
  PreviewMeshBuild(*cs, options, size, mesh);
  // First cell: (c, c+1, e) and (c+1, e+1, e) with e one sample row further down.
  const std::uint32_t first[6] = {0, 1, 5, 1, 6, 5};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(mesh.Indices[n], first[n]);
  const std::uint32_t last[6] = {18, 19, 23, 19, 24, 23};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(mesh.Indices[mesh.Indices.size() - 6 + n], last[n]);
  // v = 0 on the top row of the shape, 1 on the bottom row; u runs with i.
  EXPECT_EQ(at(mesh, 0, 0).u, 0.0f);
  EXPECT_EQ(at(mesh, 4, 0).u, 1.0f);
  EXPECT_EQ(at(mesh, 2, 0).u, 0.5f);
  EXPECT_EQ(at(mesh, 0, 0).v, 0.0f);
  EXPECT_EQ(at(mesh, 0, 4).v, 1.0f);
  EXPECT_EQ(at(mesh, 0, 1).v, 0.25f);
  // The top sample row comes from grid row J - 1.
  EXPECT_FLOAT_EQ(at(mesh, 0, 0).Y, float(-snap128(cs->CP[0][4][2])));
}

TEST_F(PreviewMesh, SnapsToSculptMapStepsAndScalesByObjectSize) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 5, 5, {});
  cs->CP[1][4] = {0.3, -0.3, 0.5};
  options.ViewLevel = 1;
  TPreviewMesh mesh;
  PreviewMeshBuild(*cs, options, size, mesh);
  const auto& v = at(mesh, 1, 0);
  EXPECT_EQ(v.X, 0.296875f);  // 0.3 * 128 = 38.4 -> 38/128
  EXPECT_EQ(v.Y, -0.5f);      // -z
  EXPECT_EQ(v.Z, -0.296875f);

  size.ObjectSize = {1, 2, 4};
  ObjectSizeSet(size);
  PreviewMeshBuild(*cs, options, size, mesh);
  const auto& s = at(mesh, 1, 0);
  EXPECT_EQ(s.X, float(0.296875 * 0.25));
  EXPECT_EQ(s.Y, -0.5f);
  EXPECT_EQ(s.Z, float(-0.296875 * 0.5));
}

TEST_F(PreviewMesh, SnapRoundsHalvesToEven) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 5, 5, {});
  cs->CP[0][4] = {0.5 / 128, 1.5 / 128, -2.5 / 128};
  options.ViewLevel = 1;
  TPreviewMesh mesh;
  PreviewMeshBuild(*cs, options, size, mesh);
  EXPECT_EQ(at(mesh, 0, 0).X, 0.0f);
  EXPECT_EQ(at(mesh, 0, 0).Z, 2.0f / 128);
  EXPECT_EQ(at(mesh, 0, 0).Y, 2.0f / 128);
}

TEST(PreviewQuantizeTest, Cases) {
  EXPECT_EQ(PreviewQuantize(0.7, 0, 0.25), 0.25f);
  EXPECT_EQ(PreviewQuantize(-0.5, 1, -0.5), -0.5f);
  EXPECT_EQ(PreviewQuantize(0.5, 1, -0.5), 0.5f);
  // 0.5 of 255 steps is 127.5, which rounds to 128.
  EXPECT_EQ(PreviewQuantize(0, 2, -1), float(128.0 / 255 * 2 - 1));
  EXPECT_EQ(PreviewQuantize(0.1, 1, 0), float(26.0 / 255));  // 25.5 -> 26 (even)
  EXPECT_EQ(PreviewQuantize(0.3, 1, 0), float(76.0 / 255));  // 76.5 -> 76 (even)
}

TEST_F(PreviewMesh, MultiPrimSnapsEachPrimInItsOwnBox) {
  // 64 x 32 faces: two prims of 32 columns each when divided vertically.
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 65, 33, {});
  options.AutoMaximize = true;
  options.DividedHorizontal = false;
  options.ViewLevel = 1;
  // x: prim 0 spans 0..0.32, prim 1 spans 0.32..0.64 (shared column 32); y flat in
  // prim 0 (at 0.3) and 0.3 or 0.7 in prim 1; z a ramp over j.
  auto x = [](int i) { return i * 0.01; };
  auto z = [](int j) { return j * 0.02; };
  for (int i = 0; i < 65; ++i)
    for (int j = 0; j < 33; ++j) cs->CP[i][j] = {x(i), i > 40 && j == 0 ? 0.7 : 0.3, z(j)};
  TPreviewMesh mesh;
  PreviewMeshBuild(*cs, options, size, mesh);
  ASSERT_EQ(mesh.nI, 65);
  // Prim 0 box for x is [x(0), x(32)]; column 7.
  EXPECT_EQ(at(mesh, 7, 32).X, PreviewQuantize(x(7), x(32) - x(0), x(0)));
  // Column 32 belongs to prim 1 (32 div 32 = 1), whose box is [x(32), x(64)].
  EXPECT_EQ(at(mesh, 32, 32).X, PreviewQuantize(x(32), x(64) - x(32), x(32)));
  EXPECT_EQ(at(mesh, 33, 32).X, PreviewQuantize(x(33), x(64) - x(32), x(32)));
  // The last column (ii = 64) uses prim 1 as well.
  EXPECT_EQ(at(mesh, 64, 32).X, PreviewQuantize(x(64), x(64) - x(32), x(32)));
  EXPECT_FLOAT_EQ(at(mesh, 64, 32).X, 0.64f);
  // A flat coordinate shows unchanged; a spread one is snapped to its box.
  EXPECT_EQ(at(mesh, 10, 5).Z, float(0.3));
  EXPECT_EQ(at(mesh, 50, 5).Z, PreviewQuantize(0.3, 0.7 - 0.3, 0.3));
  EXPECT_EQ(at(mesh, 50, 32).Z, PreviewQuantize(0.7, 0.7 - 0.3, 0.3));
  // z spans z(0)..z(32) in both prims; sample row t shows grid row 32 - t.
  EXPECT_EQ(at(mesh, 3, 32 - 11).Y, -PreviewQuantize(z(11), z(32), 0));

  // Divided horizontally, the same 65 x 33 grid is two prims of 16 rows.
  options.DividedHorizontal = true;
  PreviewMeshBuild(*cs, options, size, mesh);
  // Row 7 lies in prim 0 with z box [z(0), z(16)]; rows 16..32 in prim 1.
  EXPECT_EQ(at(mesh, 3, 32 - 7).Y, -PreviewQuantize(z(7), z(16), 0));
  EXPECT_EQ(at(mesh, 3, 32 - 16).Y, -PreviewQuantize(z(16), z(32) - z(16), z(16)));
  EXPECT_EQ(at(mesh, 3, 0).Y, -PreviewQuantize(z(32), z(32) - z(16), z(16)));
  // Prim 0 holds the 0.7 points of row 0, prim 1 none: y is flat there.
  EXPECT_EQ(at(mesh, 50, 0).Z, float(0.3));
  EXPECT_EQ(at(mesh, 10, 32).Z, PreviewQuantize(0.3, 0.7 - 0.3, 0.3));
  // x spans the whole width in both prims.
  EXPECT_EQ(at(mesh, 7, 0).X, PreviewQuantize(x(7), x(64), 0));

  // One prim only (1024 faces): the ordinary 1/128 snapping applies.
  CSNew(*cs, SCTYPE_PLANE, 33, 33, {});
  cs->CP[0][32] = {0.3, 0, 0};
  PreviewMeshBuild(*cs, options, size, mesh);
  EXPECT_EQ(at(mesh, 0, 0).X, 0.296875f);
}

TEST_F(PreviewMesh, MultiPrimColumnsPastTheLastWholePrimFollowTheirPoints) {
  // 100 x 20 faces divided vertically: 51 columns per prim, one whole prim; the
  // columns after it are snapped on the same 255-step lattice, extended.
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 101, 21, {});
  for (int i = 0; i < 101; ++i)
    for (int j = 0; j < 21; ++j) cs->CP[i][j] = {i * 0.01, 0, j * 0.01};
  options.AutoMaximize = true;
  options.DividedHorizontal = false;
  options.ViewLevel = 1;
  TPreviewMesh mesh;
  PreviewMeshBuild(*cs, options, size, mesh);
  ASSERT_EQ(mesh.Vertices.size(), 101u * 21u);
  for (int k = 0; k <= 100; ++k) EXPECT_NEAR(at(mesh, k, 0).X, k * 0.01, 0.51 / 510 + 1e-6);
}

TEST_F(PreviewMesh, LargestGridNeedsThirtyTwoBitIndicesAndReusesBuffers) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_TORUS, 257, 257, {});
  options.ViewLevel = 1;
  TPreviewMesh mesh;
  PreviewMeshBuild(*cs, options, size, mesh);
  ASSERT_EQ(mesh.Vertices.size(), 66049u);
  ASSERT_EQ(mesh.Indices.size(), 6u * 256 * 256);
  EXPECT_EQ(mesh.Indices[mesh.Indices.size() - 2], 66048u);
  std::uint32_t mx = 0;
  for (auto i : mesh.Indices) mx = std::max(mx, i);
  EXPECT_EQ(mx, 66048u);

  const auto* vp = mesh.Vertices.data();
  const auto* ip = mesh.Indices.data();
  options.ViewLevel = 4;
  PreviewMeshBuild(*cs, options, size, mesh);
  options.ViewLevel = 1;
  PreviewMeshBuild(*cs, options, size, mesh);
  EXPECT_EQ(mesh.Vertices.data(), vp);
  EXPECT_EQ(mesh.Indices.data(), ip);
}
