#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <set>

#include "mesh/lod_mesh.h"
#include "model/cs_type.h"

using namespace turnel;

namespace {

struct Counts {
  int v = 0, n = 0, t = 0, f = 0;
};

Counts CountUsed(const TLODMesh& m) {
  Counts c;
  for (const auto& x : m.V) c.v += x.isUse;
  for (const auto& x : m.N) c.n += x.isUse;
  for (const auto& x : m.T) c.t += x.isUse;
  for (const auto& x : m.F) c.f += x.isUse;
  return c;
}

// Every triangle in use refers to vertices and texture coordinates in use, and every
// corner has a normal entry of its own that belongs to that corner's vertex group.
void ExpectConsistent(const TLODMesh& m) {
  std::set<int> normals;
  for (const auto& f : m.F) {
    if (!f.isUse) continue;
    for (int k = 0; k < 3; ++k) {
      ASSERT_GE(f.vp[k], 0);
      ASSERT_LT(f.vp[k], int(m.V.size()));
      ASSERT_LT(f.tp[k], int(m.T.size()));
      ASSERT_LT(f.np[k], int(m.N.size()));
      EXPECT_TRUE(m.V[f.vp[k]].isUse);
      EXPECT_TRUE(m.T[f.tp[k]].isUse);
      EXPECT_TRUE(normals.insert(f.np[k]).second) << "normal shared by two corners";
      EXPECT_NEAR(Dbl3DLength(m.N[f.np[k]].n), 1.0, 1e-12);
    }
    EXPECT_NE(f.vp[0], f.vp[1]);
    EXPECT_NE(f.vp[1], f.vp[2]);
    EXPECT_NE(f.vp[0], f.vp[2]);
  }
  EXPECT_EQ(normals.size(), m.N.size());
}

double TotalArea(const TLODMesh& m) {
  double a = 0;
  for (const auto& f : m.F)
    if (f.isUse) a += f.area;
  return a;
}

class LODMesh : public ::testing::Test {
 protected:
  LODOptions opt;  // "Hard Angle" 75, "Optimize Mesh" 0
};

}  // namespace

TEST(LODGridSize, LevelTable) {
  struct Case {
    int i, j;
    int l1[2], l2[2], l3[2];
  } cases[] = {
      {33, 33, {17, 17}, {9, 9}, {5, 5}}, {65, 17, {33, 9}, {17, 5}, {5, 5}},
      {129, 9, {65, 5}, {17, 5}, {5, 5}}, {257, 5, {65, 5}, {17, 5}, {5, 5}},
      {17, 65, {9, 33}, {5, 17}, {5, 5}}, {9, 129, {5, 65}, {5, 17}, {5, 5}},
      {5, 257, {5, 65}, {5, 17}, {5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.i) + "x" + std::to_string(c.j));
    EXPECT_EQ(LODGridSize(c.i, c.j, 0), (std::array<int, 2>{c.i, c.j}));
    EXPECT_EQ(LODGridSize(c.i, c.j, 1), (std::array<int, 2>{c.l1[0], c.l1[1]}));
    EXPECT_EQ(LODGridSize(c.i, c.j, 2), (std::array<int, 2>{c.l2[0], c.l2[1]}));
    EXPECT_EQ(LODGridSize(c.i, c.j, 3), (std::array<int, 2>{c.l3[0], c.l3[1]}));
  }
  EXPECT_EQ(LODGridSize(257, 257, 3), (std::array<int, 2>{33, 33}));
}

TEST_F(LODMesh, TinyGridsKeepTwoPointsPerSide) {
  // A 3 x 3 grid read from a file: the level formula alone gives one column.
  for (int level = 0; level <= 3; ++level) {
    auto s = LODGridSize(3, 3, level);
    EXPECT_GE(s[0], 2);
    EXPECT_GE(s[1], 2);
  }
  opt.optimizeMesh = 2;
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 3, 2, {});
  TLODMesh m;
  for (int level = 0; level <= 3; ++level) {
    LODMeshBuild(*cs, level, opt, m);
    ExpectConsistent(m);
    for (const auto& t : m.T) {
      EXPECT_TRUE(std::isfinite(t.t[0]));
      EXPECT_TRUE(std::isfinite(t.t[1]));
    }
  }
}

TEST_F(LODMesh, SphereLowestLevel) {
  opt.optimizeMesh = 0;
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  TLODMesh m;
  LODMeshBuild(*cs, 3, opt, m);
  ASSERT_EQ(m.V.size(), 25u);
  ASSERT_EQ(m.F.size(), 32u);
  Counts c = CountUsed(m);
  EXPECT_EQ(c.f, 24);
  EXPECT_EQ(c.v, 14);
  EXPECT_EQ(c.t, 23);
  EXPECT_EQ(c.n, 72);
  EXPECT_EQ(int(m.N.size()), 72);
  // Bottom cell row keeps only second triangles, top row only first ones.
  for (int cell = 0; cell < 4; ++cell) {
    EXPECT_FALSE(m.F[2 * cell].isUse);
    EXPECT_TRUE(m.F[2 * cell + 1].isUse);
    EXPECT_TRUE(m.F[2 * (cell + 12)].isUse);
    EXPECT_FALSE(m.F[2 * (cell + 12) + 1].isUse);
  }
  // The poles are vertex 0 and vertex 20; the rings weld column 4 onto column 0.
  EXPECT_TRUE(m.V[0].isUse);
  EXPECT_TRUE(m.V[20].isUse);
  for (int q = 1; q < 5; ++q) {
    EXPECT_FALSE(m.V[q].isUse);
    EXPECT_FALSE(m.V[20 + q].isUse);
  }
  for (int r = 1; r < 4; ++r) EXPECT_FALSE(m.V[4 + 5 * r].isUse);
  // Seam texture coordinates are not welded: u = 1 survives on the last column.
  EXPECT_TRUE(m.T[4 + 5 * 2].isUse);
  EXPECT_DOUBLE_EQ(m.T[4 + 5 * 2].t[0], 1.0);
  ExpectConsistent(m);
}

TEST_F(LODMesh, WeldedCountsPerType) {
  opt.optimizeMesh = 0;
  struct Case {
    TScType type;
    int v, f;
  } cases[] = {{SCTYPE_SPHERE, 994, 1984},
               {SCTYPE_TORUS, 1024, 2048},
               {SCTYPE_CYLINDER, 1056, 2048},
               {SCTYPE_PLANE, 1089, 2048}};
  auto cs = NewTCS();
  TLODMesh m;
  LODWork work;
  for (const auto& c : cases) {
    SCOPED_TRACE(ScTypeName(c.type));
    CSNew(*cs, c.type, 33, 33, {});
    LODMeshBuild(*cs, 0, opt, m, work);
    Counts n = CountUsed(m);
    EXPECT_EQ(n.v, c.v);
    EXPECT_EQ(n.f, c.f);
    EXPECT_EQ(n.n, 3 * c.f);
    ExpectConsistent(m);
  }
}

TEST_F(LODMesh, OptimisedPlaneBecomesOneCell) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 33, 33, {});
  TLODMesh m;
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    opt.optimizeMesh = mode;
    LODMeshBuild(*cs, 0, opt, m);
    Counts c = CountUsed(m);
    EXPECT_EQ(c.f, 2);
    EXPECT_EQ(c.v, 4);
    EXPECT_EQ(c.t, 4);
    EXPECT_EQ(c.n, 6);
    const int corners[4] = {0, 32, 32 * 33, 32 * 33 + 32};
    for (int k : corners) {
      EXPECT_TRUE(m.V[k].isUse) << k;
      EXPECT_TRUE(m.T[k].isUse) << k;
    }
    EXPECT_EQ(m.F[0].vp, (std::array<std::int32_t, 3>{0, 32, 1088}));
    EXPECT_EQ(m.F[1].vp, (std::array<std::int32_t, 3>{1088, 1056, 0}));
    ExpectConsistent(m);
  }
  opt.optimizeMesh = 0;
  LODMeshBuild(*cs, 0, opt, m);
  EXPECT_EQ(CountUsed(m).f, 2048);
  EXPECT_EQ(CountUsed(m).v, 1089);
}

TEST_F(LODMesh, CollapsedCellStaysOutOfMerges) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 33, 33, {});
  const double fullArea = [&] {
    opt.optimizeMesh = 0;
    TLODMesh m;
    LODMeshBuild(*cs, 0, opt, m);
    return TotalArea(m);
  }();
  // Pull row 11 of columns 10 and 11 down onto row 10: cell (10, 10) becomes a line.
  cs->CP[10][11] = cs->CP[10][10];
  cs->CP[11][11] = cs->CP[11][10];
  TLODMesh m;
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    opt.optimizeMesh = mode;
    LODMeshBuild(*cs, 0, opt, m);
    ExpectConsistent(m);
    // The pieces still tile the square exactly once.
    EXPECT_NEAR(TotalArea(m), fullArea, 1e-9);
    for (const auto& f : m.F) {
      if (!f.isUse) continue;
      int q0 = 99, q1 = -1, r0 = 99, r1 = -1;
      for (auto v : f.vp) {
        q0 = std::min(q0, v % 33), q1 = std::max(q1, v % 33);
        r0 = std::min(r0, v / 33), r1 = std::max(r1, v / 33);
      }
      EXPECT_FALSE(q0 <= 10 && q1 >= 11 && r0 <= 10 && r1 >= 11 && (q1 - q0 > 1 || r1 - r0 > 1))
          << "a merged triangle spans the collapsed cell";
    }
    if (mode != 0) {
      EXPECT_LT(CountUsed(m).f, 100);
    }
  }
}

TEST_F(LODMesh, StraightCylinderMergesPerColumn) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_CYLINDER, 33, 33, {});
  TLODMesh m;
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    opt.optimizeMesh = mode;
    LODMeshBuild(*cs, 0, opt, m);
    Counts c = CountUsed(m);
    // The round direction is curved, so only the columns merge: one rectangle each.
    EXPECT_EQ(c.f, 64);
    EXPECT_EQ(c.v, 64);
    EXPECT_EQ(c.n, 192);
    ExpectConsistent(m);
  }
}

TEST_F(LODMesh, SphereOptimisedKeepsPolesAndSurface) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  TLODMesh m;
  opt.optimizeMesh = 0;
  LODMeshBuild(*cs, 0, opt, m);
  const double area0 = TotalArea(m);
  const int f0 = CountUsed(m).f;
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    opt.optimizeMesh = mode;
    LODMeshBuild(*cs, 0, opt, m);
    ExpectConsistent(m);
    EXPECT_LT(CountUsed(m).f, f0);
    EXPECT_NEAR(TotalArea(m), area0, 1e-9);
  }
}

TEST_F(LODMesh, HardAngle180AveragesEveryTriangleAtAVertex) {
  opt.optimizeMesh = 0;
  opt.hardAngle = 180;
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  TLODMesh m;
  LODMeshBuild(*cs, 1, opt, m);
  std::vector<TDbl3D> sum(m.V.size(), TDbl3D{0, 0, 0});
  for (const auto& f : m.F)
    if (f.isUse)
      for (auto v : f.vp) Dbl3DAddTo(sum[v], f.n);
  int checked = 0;
  for (const auto& f : m.F) {
    if (!f.isUse) continue;
    for (int k = 0; k < 3; ++k) {
      const TDbl3D want = Dbl3DNormalize(sum[f.vp[k]]);
      const TDbl3D& got = m.N[f.np[k]].n;
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(got[a], want[a], 1e-12);
      ++checked;
    }
  }
  EXPECT_EQ(checked, int(m.N.size()));
}

TEST_F(LODMesh, HardAngleSplitsNormalsAtCreases) {
  // The can's rim is a 90-degree edge: below the crease angle the rim corners keep the
  // face's own direction, above it they are averaged across the edge.
  opt.optimizeMesh = 0;
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_CYLINDER, 5, 3, {});
  // Fold the tube's top row inwards to a flat ring: a 90-degree edge along row 1.
  for (int i = 0; i < 5; ++i) {
    cs->CP[i][2] = {cs->CP[i][1][0] * 0.5, cs->CP[i][1][1] * 0.5, cs->CP[i][1][2]};
  }
  TLODMesh m;
  for (double angle : {30.0, 120.0}) {
    opt.hardAngle = angle;
    LODMeshBuild(*cs, 0, opt, m);
    ExpectConsistent(m);
    int vertical = 0, blended = 0;
    for (const auto& f : m.F) {
      if (!f.isUse) continue;
      for (int k = 0; k < 3; ++k) {
        if (f.vp[k] / 5 != 1) continue;  // rim vertices only
        const double nz = std::fabs(m.N[f.np[k]].n[2]);
        if (nz < 1e-9 || nz > 1 - 1e-9)
          ++vertical;
        else
          ++blended;
      }
    }
    if (angle < 90) {
      EXPECT_EQ(blended, 0);
      EXPECT_GT(vertical, 0);
    } else {
      EXPECT_EQ(vertical, 0);
      EXPECT_GT(blended, 0);
    }
  }
}

TEST_F(LODMesh, CoincidentGridIsEmpty) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_TORUS, 33, 33, {});
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) cs->CP[i][j] = {0.25, -0.5, 0.125};
  TLODMesh m;
  for (int mode : {0, 1, 2}) {
    opt.optimizeMesh = mode;
    for (int level = 0; level <= 3; ++level) {
      LODMeshBuild(*cs, level, opt, m);
      Counts c = CountUsed(m);
      EXPECT_EQ(c.f, 0);
      EXPECT_EQ(c.v, 0);
      EXPECT_EQ(c.t, 0);
      EXPECT_TRUE(m.N.empty());
    }
  }
}

TEST_F(LODMesh, PhysicsBoxOfUnitBox) {
  opt.hardAngle = 180;
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 9, 9, {});
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) cs->CP[i][j] = {(i % 2) - 0.5, ((i / 2) % 2) - 0.5, (j % 2) - 0.5};
  cs->CP[3][3] = {0, 0.5, -0.5};
  TLODMesh m;
  PhysicsBoxBuild(*cs, opt.hardAngle, m);
  Counts c = CountUsed(m);
  EXPECT_EQ(c.v, 8);
  EXPECT_EQ(c.f, 12);
  EXPECT_EQ(c.t, 8);
  EXPECT_EQ(c.n, 36);
  const TDbl3D want[8] = {{.5, .5, .5},  {-.5, .5, .5},  {-.5, -.5, .5},  {.5, -.5, .5},
                          {.5, .5, -.5}, {-.5, .5, -.5}, {-.5, -.5, -.5}, {.5, -.5, -.5}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(m.V[k].v, want[k]) << k;
    EXPECT_EQ(m.T[k].t, (TDbl2D{0, 0}));
  }
  ExpectConsistent(m);
  // Faces wind outwards, so every averaged corner normal points away from the centre.
  for (const auto& f : m.F) {
    for (int k = 0; k < 3; ++k) {
      const TDbl3D& n = m.N[f.np[k]].n;
      const TDbl3D& p = m.V[f.vp[k]].v;
      EXPECT_GT(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], 0.5);
    }
    EXPECT_NEAR(f.area, 0.5, 1e-15);
  }
}

TEST_F(LODMesh, PhysicsBoxOfFlatShapeDropsCollapsedTriangles) {
  opt.hardAngle = 180;
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 5, 5, {});  // the plane lies in y = 0
  TLODMesh m;
  PhysicsBoxBuild(*cs, opt.hardAngle, m);
  Counts c = CountUsed(m);
  // With y collapsed the two y-faces remain as two triangles each (facing both ways) and
  // the rest fold away; corners are not merged by position, so all eight stay.
  EXPECT_EQ(c.f, 4);
  EXPECT_EQ(c.v, 8);
  EXPECT_EQ(c.t, 8);
  EXPECT_EQ(c.n, 12);
  ExpectConsistent(m);
}

TEST_F(LODMesh, TrianglesWithCollinearCornersAreDropped) {
  // One cell whose first triangle has its corners on one line: only the second is kept.
  opt.optimizeMesh = 0;
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 2, 2, {});
  cs->CP[0][0] = {0, 0, 0};
  cs->CP[1][0] = {0.25, 0, 0};
  cs->CP[1][1] = {0.5, 0, 0};
  cs->CP[0][1] = {0, 0.5, 0};
  TLODMesh m;
  LODMeshBuild(*cs, 0, opt, m);
  ExpectConsistent(m);
  EXPECT_FALSE(m.F[0].isUse);
  EXPECT_TRUE(m.F[1].isUse);
  EXPECT_EQ(CountUsed(m).f, 1);
}

TEST_F(LODMesh, LowerLevelsSampleTheWidestPoints) {
  // A sphere pushed out at one column and one row off the lower levels' sample grid:
  // the medium and low levels move a sample onto it and keep the full box; the texture
  // coordinates follow the sampled points. The lowest level would have to give up the
  // equator row (the widest on the other axes) and keeps its grid: the check reports it.
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
  cs->CP[5][13] = {0.99, cs->CP[5][13][1], cs->CP[5][13][2]};
  LODWork work;
  std::array<TLODMesh, 4> meshes;
  LODMeshSetBuild(*cs, LODOptions{}, meshes, work);
  EXPECT_LT(LODMeshMeasure(meshes[3]).hi[0], 0.99);
  for (int level = 1; level < 3; ++level) {
    SCOPED_TRACE(level);
    EXPECT_DOUBLE_EQ(LODMeshMeasure(meshes[std::size_t(level)]).hi[0], 0.99);
    bool found = false;
    for (std::size_t v = 0; v < meshes[std::size_t(level)].V.size(); ++v) {
      if (meshes[std::size_t(level)].V[v].v[0] != 0.99) continue;
      found = true;
      EXPECT_DOUBLE_EQ(meshes[std::size_t(level)].T[v].t[0], 5.0 / 32);
      EXPECT_DOUBLE_EQ(meshes[std::size_t(level)].T[v].t[1], 13.0 / 32);
    }
    EXPECT_TRUE(found);
  }
}

// Another "Hard Angle" without merging changes only the normals: the levels made again
// from the last ones are those a fresh build makes, level for level and normal for normal.
TEST(LODMeshRefinish, GivesTheFreshBuild) {
  for (const TScType type : {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_CYLINDER, SCTYPE_PLANE}) {
    SCOPED_TRACE(type);
    auto cs = NewTCS();
    CSNew(*cs, type, 33, 17, {});
    for (int i = 0; i < 33; ++i)
      for (int j = 1; j < 16; ++j) cs->CP[i][j][2] += 0.2 * std::sin(i * 1.3) * std::cos(j * 0.7);
    CSStitch(*cs, 0);
    std::array<TLODMesh, 4> kept, fresh;
    LODWork work;
    LODMeshSetBuild(*cs, LODOptions{75, 0}, kept, work);
    for (const double angle : {10.0, 1.0, 180.0, 45.0}) {
      SCOPED_TRACE(angle);
      ASSERT_TRUE(LODSameTriangles(LODOptions{75, 0}, LODOptions{angle, 0}));
      LODMeshSetRefinish(kept, angle, work);
      LODMeshSetBuild(*cs, LODOptions{angle, 0}, fresh, work);
      for (std::size_t level = 0; level < 4; ++level) {
        const TLODMesh& a = kept[level];
        const TLODMesh& b = fresh[level];
        ASSERT_EQ(a.N.size(), b.N.size());
        for (std::size_t k = 0; k < a.N.size(); ++k) ASSERT_EQ(a.N[k].n, b.N[k].n) << k;
        ASSERT_EQ(a.F.size(), b.F.size());
        for (std::size_t k = 0; k < a.F.size(); ++k) {
          ASSERT_EQ(a.F[k].isUse, b.F[k].isUse);
          ASSERT_EQ(a.F[k].vp, b.F[k].vp);
          ASSERT_EQ(a.F[k].np, b.F[k].np);
        }
        for (std::size_t k = 0; k < a.V.size(); ++k) ASSERT_EQ(a.V[k].isUse, b.V[k].isUse);
        for (std::size_t k = 0; k < a.T.size(); ++k) ASSERT_EQ(a.T[k].isUse, b.T[k].isUse);
      }
    }
  }
  // Merging cells depends on the angle: those builds are made afresh.
  EXPECT_FALSE(LODSameTriangles(LODOptions{75, 1}, LODOptions{30, 1}));
  EXPECT_FALSE(LODSameTriangles(LODOptions{75, 0}, LODOptions{75, 2}));
  EXPECT_TRUE(LODSameTriangles(LODOptions{75, 0}, LODOptions{30, 7}));  // taken as 0
}

// The written value rounds as std::round does: halves away from zero, the sign of zero
// kept, whole numbers, infinities and NaN as they are.
TEST(LODWritten, RoundsAsTheStandardRound) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double x :
       {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, 0.49999999999999994, -0.3, 7.0, -123456.5,
        4503599627370495.5, 4503599627370496.0, -9007199254740993.0, 1e300, -1e-300, inf, -inf}) {
    SCOPED_TRACE(x);
    const double r = LODRound(x);
    EXPECT_EQ(r, std::round(x));
    EXPECT_EQ(std::signbit(r), std::signbit(std::round(x)));
  }
  EXPECT_TRUE(std::isnan(LODRound(std::nan(""))));
  for (const double v : {0.123455, -0.123455, 1.000005, -2.5e-6, 0.999996, 3.14159265})
    EXPECT_EQ(LODWritten(v), std::round(v * 1e5) / 1e5) << v;
}

// A triangle without area has a height of at most a hundred-millionth of its longest
// edge, at any size: just below the limit, just above it and well above it, from tiny
// to huge coordinates.
TEST(LODZeroArea, HeightLimitAtEveryScale) {
  for (const double size : {1e-150, 1e-70, 1e-30, 1e-5, 1.0, 1e5, 1e30, 1e70, 1e150}) {
    for (const double times : {0.0, 0.5, 0.9, 1.1, 1.5, 2.5, 1e3}) {
      SCOPED_TRACE(testing::Message() << size << " " << times);
      const double h = times * 1e-8 * 2 * size;  // the longest edge is 2 size
      const TDbl3D a{size, -size, 2 * size}, b{3 * size, -size, 2 * size},
          c{2 * size, -size + h, 2 * size};
      EXPECT_EQ(LODZeroArea(a, b, c), times < 1);
      EXPECT_EQ(LODZeroArea(c, a, b), times < 1);
    }
  }
}
