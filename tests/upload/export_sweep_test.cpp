// Every shape "New ..." offers (each type, 4 .. 256 faces a side, square or not) with the
// export's mesh options: the meshes an export writes must upload cleanly. One test per
// type and "Optimize Mesh" value, so that ctest runs them side by side.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "mesh/lod_mesh.h"
#include "model/cs_type.h"
#include "model/initial_shapes.h"
#include "upload/collada_check.h"
#include "upload/upload_check.h"

using namespace turnel;

namespace {

struct SweepCase {
  TScType type;
  int optimize;
};

void PrintTo(const SweepCase& c, std::ostream* os) {
  *os << ScTypeName(c.type) << " optimize " << c.optimize;
}

std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info) {
  return std::string(ScTypeName(info.param.type)) + "_optimize" +
         std::to_string(info.param.optimize);
}

TDbl3D WrittenPoint(const TDbl3D& p) {
  return {LODWritten(p[0]), LODWritten(p[1]), LODWritten(p[2])};
}

// The invariants of one export's four levels: each has triangles, none has more than
// the level above, each spans every axis the high level spans, and no triangle is
// without area as written.
void ExpectUploadable(const std::array<TLODMesh, 4>& meshes) {
  LODMeshExtent above;
  for (int level = 0; level < 4; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const TLODMesh& m = meshes[std::size_t(level)];
    const LODMeshExtent e = LODMeshMeasure(m);
    ASSERT_GT(e.triangles, 0);
    if (level > 0) {
      EXPECT_LE(e.triangles, above.triangles);
      const LODMeshExtent high = LODMeshMeasure(meshes[0]);
      for (std::size_t a = 0; a < 3; ++a) {
        if (high.hi[a] - high.lo[a] > PointEps) {
          EXPECT_GT(e.hi[a] - e.lo[a], PointEps) << "axis " << a;
        }
      }
    }
    int flat = 0;
    for (const TFRec& f : m.F) {
      if (!f.isUse) continue;
      flat += LODZeroArea(WrittenPoint(m.V[std::size_t(f.vp[0])].v),
                          WrittenPoint(m.V[std::size_t(f.vp[1])].v),
                          WrittenPoint(m.V[std::size_t(f.vp[2])].v));
    }
    EXPECT_EQ(flat, 0);
    above = e;
  }
}

class ExportSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(ExportSweep, EverySizeUploadsCleanly) {
  const SweepCase c = GetParam();
  auto cs = NewTCS();
  std::array<TLODMesh, 4> meshes;
  TLODMesh box;
  LODWork work;
  const LODOptions lod{75, c.optimize};
  for (int w = 4; w <= 256; w *= 2) {
    for (int h = 4; h <= 256; h *= 2) {
      ASSERT_TRUE(IsOfferedFaceCount(w) && IsOfferedFaceCount(h));
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      CSNew(*cs, c.type, w + 1, h + 1, {});
      LODMeshSetBuild(*cs, lod, meshes, work);
      ExpectUploadable(meshes);

      // The check of the same export finds nothing worth a warning: on the smaller grids
      // and the edge sizes, since the invariants above already hold for every size.
      const bool edge = (w == 4 || w == 256) && (h == 4 || h == 256);
      if (w * h > 64 * 64 && !edge) continue;
      ColladaCheckOptions options;
      options.lod = lod;
      PhysicsBoxBuild(*cs, 180, box, work);
      UploadSet set;
      ColladaCheckSetFromMeshes(meshes, true, &box, options, set);
      const UploadReport report = UploadCheck(set, false);  // the findings, not the weights
      for (const UploadFinding& f : report.findings)
        EXPECT_EQ(f.severity, UploadSeverity::Note) << f.code << ": " << f.reason.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, ExportSweep,
                         ::testing::Values(SweepCase{SCTYPE_SPHERE, 0}, SweepCase{SCTYPE_SPHERE, 1},
                                           SweepCase{SCTYPE_SPHERE, 2}, SweepCase{SCTYPE_TORUS, 0},
                                           SweepCase{SCTYPE_TORUS, 1}, SweepCase{SCTYPE_TORUS, 2},
                                           SweepCase{SCTYPE_PLANE, 0}, SweepCase{SCTYPE_PLANE, 1},
                                           SweepCase{SCTYPE_PLANE, 2},
                                           SweepCase{SCTYPE_CYLINDER, 0},
                                           SweepCase{SCTYPE_CYLINDER, 1},
                                           SweepCase{SCTYPE_CYLINDER, 2}),
                         CaseName);

}  // namespace
